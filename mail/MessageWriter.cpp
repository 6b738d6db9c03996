#include "mail/MessageWriter.h"

#include <cstring>
#include <utility>

#include "file/FileFailure.h"
#include "file/PathText.h"

namespace pelavoro {
namespace {

constexpr std::size_t kWriteBufferSize = 64 * 1024;

}  // namespace

MessageWriter::MessageWriter() : buffer_(kWriteBufferSize) {}

// Only reached with a file open when a run stops on a failure: the file is
// incomplete, and a mail program would show it as if it were whole.
MessageWriter::~MessageWriter() { Abandon(); }

void MessageWriter::StartFile(const OutputFolder& folder, std::string_view name) {
  if (file_.IsOpen()) Close();
  folder_ = &folder;
  name_.assign(name);
  used_ = 0;
  written_ = 0;
  mark_ = writtenMark_ = 0;
  marked_ = writtenMarked_ = 0;
  staleBytes_ = 0;
  unnamed_ = false;
}

bool MessageWriter::OpenUnnamed(const OutputFolder& folder, std::string_view name) {
  StartFile(folder, name);
  file_ = folder.CreateUnnamed();
  unnamed_ = file_.IsOpen();
  return unnamed_;
}

void MessageWriter::CloseUnnamed(std::int64_t seconds, const OutputFolder& target,
                                 const std::string& to) {
  FinishContent();
  if (const int error = SetModificationTime(file_, seconds)) Fail(FileAction::SetTime, error);
  int error = folder_->NameUnnamed(file_, target, to);
  // A name taken (by the file of a run before, mostly) is replaced as a
  // rename replaces it: the file is named in its own folder first.
  const bool taken = IsAlreadyThere(error);
  if (taken) {
    error = folder_->NameUnnamed(file_, *folder_, name_);
    if (IsAlreadyThere(error)) {
      if ((error = folder_->FreeName(name_)) != 0) Fail(FileAction::Create, error);
      error = folder_->NameUnnamed(file_, *folder_, name_);
    }
    if (error != 0) Fail(FileAction::Create, error);
  } else if (error != 0) {
    ThrowIoFailure(FileAction::Rename, target.Path() / PathFromUtf8(to), error);
  }
  unnamed_ = false;
  if (const int closeError = file_.Close()) {
    if (taken) {
      folder_->Remove(name_);
    } else {
      target.Remove(to);
    }
    Fail(FileAction::Close, closeError);
  }
  if (!taken) return;
  try {
    folder_->Rename(name_, target, to);
  } catch (const IoFailureError&) {
    folder_->Remove(name_);
    throw;
  }
}

void MessageWriter::Open(const OutputFolder& folder, std::string_view name) {
  StartFile(folder, name);
  int error = 0;
  file_ = folder.Create(name_, error, staleBytes_);
  if (!file_.IsOpen()) Fail(FileAction::Create, error);
}

bool MessageWriter::OpenIfFree(const OutputFolder& folder, std::string_view name) {
  StartFile(folder, name);
  int error = 0;
  file_ = folder.CreateIfFree(name_, error);
  if (file_.IsOpen()) return true;
  if (IsAlreadyThere(error)) return false;
  Fail(FileAction::Create, error);
}

void MessageWriter::Fail(FileAction action, int error) const {
  ThrowIoFailure(action, folder_->Path() / PathFromUtf8(name_), error);
}

void MessageWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;  // may have no data pointer at all
  if (bytes.size() > buffer_.size() - used_) {
    Flush();
    if (bytes.size() >= buffer_.size()) {
      if (const int error = WriteAll(file_, bytes)) Fail(FileAction::Write, error);
      written_ += bytes.size();
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void MessageWriter::Flush() {
  const std::size_t pending = std::exchange(used_, 0);
  if (pending > 0) {
    if (const int error = WriteAll(file_, std::string_view(buffer_.data(), pending))) {
      Fail(FileAction::Write, error);
    }
    written_ += pending;
  }
  // Not after a failed write: its bytes were dropped from the buffer.
  if (mark_ <= written_) {
    writtenMark_ = mark_;
    writtenMarked_ = marked_;
  }
}

void MessageWriter::FinishContent() {
  Flush();
  // What is left of a longer file of an earlier run goes.
  if (staleBytes_ > written_) {
    if (const int error = CutTo(file_, written_)) Fail(FileAction::Write, error);
  }
}

void MessageWriter::Close(std::int64_t seconds) {
  FinishContent();
  if (const int error = SetModificationTime(file_, seconds)) Fail(FileAction::SetTime, error);
  if (const int error = file_.Close()) Fail(FileAction::Close, error);
}

void MessageWriter::Abandon() noexcept {
  used_ = 0;
  mark_ = writtenMark_ = 0;
  marked_ = writtenMarked_ = 0;
  if (!file_.IsOpen()) return;
  file_.Close();
  // A file with no name is gone once closed.
  if (!std::exchange(unnamed_, false)) folder_->Remove(name_);
}

void MessageWriter::Sync() {
  FinishContent();
  if (const int error = SyncFile(file_)) Fail(FileAction::Write, error);
}

FileIdentity MessageWriter::Identity() const {
  const std::optional<FileIdentity> identity = IdentityOf(file_);
  if (!identity) Fail(FileAction::Write, 0);
  return *identity;
}

void MessageWriter::CutToWhole() {
  Flush();
  written_ = mark_;
  writtenMarked_ = marked_;
  if (const int error = CutTo(file_, mark_)) Fail(FileAction::Write, error);
  staleBytes_ = 0;
}

bool MessageWriter::LeaveWholeOnly() noexcept {
  if (!file_.IsOpen()) return false;
  try {
    Flush();
  } catch (const IoFailureError&) {
    // What is left in the buffer is lost; the file ends where it was surely written.
  }
  used_ = 0;
  if (writtenMark_ == 0 || CutTo(file_, writtenMark_) != 0) {
    Abandon();
    return false;
  }
  // An unnamed file holds no whole message until it is named.
  if (unnamed_) {
    Abandon();
    return false;
  }
  const bool closed = file_.Close() == 0;
  if (!closed) folder_->Remove(name_);
  return closed;
}

void MessageWriter::Close() {
  FinishContent();
  if (const int error = file_.Close()) Fail(FileAction::Close, error);
}

}  // namespace pelavoro
