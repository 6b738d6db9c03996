// Where each message's bytes wait between the reading of the log and the
// writing of its page: a hidden file beside the pages (memory for tests),
// written once in log order and then only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "file/FileHandle.h"
#include "html/SiteNames.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

class Spill {
 public:
  virtual ~Spill() = default;
  virtual void Write(std::string_view bytes) = 0;
  // The bytes written so far: where the next ones go.
  virtual std::uint64_t Written() const = 0;
  // Once the log is read: from now on only read.
  virtual void EndWriting() = 0;
  // Reads `length` bytes from `at` on; fails when they are not all there.
  virtual void Read(std::uint64_t at, char* into, std::size_t length) const = 0;
};

// The spill as the file `name` in `folder`, made new at its first bytes
// (never over a file of that name) and never outliving the run, whatever
// ended it. It begins with kScriptMark, so that the next run tells one a
// killed run left from a file of the user's.
class FileSpill : public Spill {
 public:
  explicit FileSpill(const OutputFolder& folder, std::string_view name = kSpillName)
      : folder_(folder), name_(name) {}
  ~FileSpill() override;
  FileSpill(const FileSpill&) = delete;
  FileSpill& operator=(const FileSpill&) = delete;

  void Write(std::string_view bytes) override;
  std::uint64_t Written() const override { return written_; }
  void EndWriting() override;
  void Read(std::uint64_t at, char* into, std::size_t length) const override;
  // Removes the file once its bytes are in the pages.
  void Remove() noexcept;

 private:
  std::filesystem::path Path() const;

  const OutputFolder& folder_;
  const std::string name_;
  MessageWriter writer_;
  FileHandle reader_;
  std::uint64_t written_ = 0;
  bool made_ = false;
};

}  // namespace pelavoro
