// A site's files and a log's spill held in memory, so that the page
// writers are tested without a disk.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "file/FileFailure.h"
#include "html/PageFile.h"
#include "html/Spill.h"

namespace pelavoro::testing {

class MemorySpill : public Spill {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  std::uint64_t Written() const override { return bytes_.size(); }
  void EndWriting() override {}
  void Read(std::uint64_t at, char* into, std::size_t length) const override {
    if (at > bytes_.size() || length > bytes_.size() - at) {
      ThrowIoFailure(FileAction::Read, "spill", 0);
    }
    std::memcpy(into, bytes_.data() + at, length);
  }

 private:
  std::string bytes_;
};

// One folder of a site: its files go into `files` under `prefix` + name
// once they are put, whole.
class MemoryFolder : public SiteFolder {
 public:
  MemoryFolder(std::map<std::string, std::string>& files, std::string prefix = {})
      : files_(files), prefix_(std::move(prefix)) {}

  std::unique_ptr<SiteFile> Create(std::string name) override {
    return std::make_unique<File>(files_, prefix_ + name);
  }
  void Put(SiteFile& file) override { file.Commit(); }

 private:
  class File : public SiteFile {
   public:
    File(std::map<std::string, std::string>& files, std::string name)
        : files_(files), name_(std::move(name)) {}
    void Write(std::string_view bytes) override { bytes_ += bytes; }
    std::uint64_t Written() const override { return bytes_.size(); }
    const std::string& Name() const override { return name_; }
    void Commit() override { files_[name_] = bytes_; }
    FileIdentity Keep() override {
      Commit();
      return {};
    }

   private:
    std::map<std::string, std::string>& files_;
    const std::string name_;
    std::string bytes_;
  };

  std::map<std::string, std::string>& files_;
  const std::string prefix_;
};

}  // namespace pelavoro::testing
