// A file of a site as its writers see it, and where such files go: on the
// disk (PageFile, put by a SiteStage) or, for tests, in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "file/FileHandle.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

// A file of a site being written, named by its name in its folder.
class SiteFile {
 public:
  virtual ~SiteFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual std::uint64_t Written() const = 0;
  virtual const std::string& Name() const = 0;
  // Ends it whole under its name.
  virtual void Commit() = 0;
  // Ends it whole under a hidden name (TemporaryName) for a rename into
  // place later; what it is, for that rename.
  virtual FileIdentity Keep() = 0;
  // Ends its bytes and lets its file go, for a Commit or Keep later: a file
  // that waits long (a search piece, for its page) holds no descriptor.
  virtual void Close() {}
};

// Where the files of one folder of a site go.
class SiteFolder {
 public:
  virtual ~SiteFolder() = default;
  virtual std::unique_ptr<SiteFile> Create(std::string name) = 0;
  // Puts `file`, written whole, in place, or keeps it waiting until the run
  // has ended.
  virtual void Put(SiteFile& file) = 0;
};

// A file of the site on the disk, written whole or not at all: its bytes go
// to a hidden name beside it, which Commit renames to `name` (replacing the
// file of an earlier run); a file never committed is removed. `inPlace` (a
// first run, where no file of a site was there) writes it under `name`
// itself, created new, which saves the rename; only a killed run can then
// leave it cut short, begun with its mark as the next run takes for ours.
// Its first bytes are held until there are many or it is committed, so that
// the file is seldom there without them; a name something took meanwhile is
// written under the hidden name after all.
class PageFile : public SiteFile {
 public:
  PageFile(const OutputFolder& folder, std::string name, bool inPlace = false);
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  void Write(std::string_view bytes) override {
    written_ += bytes.size();
    if (!writer_.IsOpen()) {
      held_ += bytes;
      if (held_.size() > kHeldBytes) Open();  // more than the writer's buffer: written at once
      return;
    }
    writer_.Write(bytes);
  }
  std::uint64_t Written() const override { return written_; }
  const std::string& Name() const override { return name_; }
  void Commit() override;
  // Not for a file written in place.
  FileIdentity Keep() override;
  void Close() override;

 private:
  static constexpr std::size_t kHeldBytes = 64 * 1024;
  // Opens the file and writes what was held.
  void Open();

  const OutputFolder& folder_;
  const std::string name_;
  const std::string temporary_;
  bool inPlace_;
  std::string held_;
  MessageWriter writer_;
  std::uint64_t written_ = 0;
  // Closed before its end: what it is.
  std::optional<FileIdentity> closed_;
};

}  // namespace pelavoro
