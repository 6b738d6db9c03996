#include "html/Spill.h"

#include "file/FileFailure.h"

namespace pelavoro {

FileSpill::~FileSpill() {
  if (writer_.IsOpen()) writer_.Abandon();
  Remove();
}

std::filesystem::path FileSpill::Path() const { return folder_.Path() / name_; }

void FileSpill::Write(std::string_view bytes) {
  if (!made_) {
    // Never a file of the name that is not the run's own: the folder was
    // looked at before the run wrote (a killed run's spill begins with the
    // mark and went then), so one there now came since.
    if (!writer_.OpenIfFree(folder_, name_)) {
      ThrowIoFailure(FileAction::PlaceTaken, Path(), 0);
    }
    made_ = true;
    writer_.Write(kScriptMark);
  }
  writer_.Write(bytes);
  written_ += bytes.size();
}

void FileSpill::EndWriting() {
  if (!made_ || reader_.IsOpen()) return;
  const FileIdentity spilled = writer_.Identity();
  writer_.Close();
  int error = 0;
  const std::filesystem::path path = Path();
  reader_ = OpenForReading(path, error, false);
  if (!reader_.IsOpen()) ThrowIoFailure(FileAction::Open, path, error);
  if (IdentityOf(reader_) != spilled) ThrowIoFailure(FileAction::PlaceTaken, path, 0);
}

void FileSpill::Read(std::uint64_t at, char* into, std::size_t length) const {
  at += kScriptMark.size();  // the spill's bytes come after the mark
  while (length > 0) {
    std::size_t got = 0;
    if (const int error = ReadAt(reader_, at, into, length, got)) {
      ThrowIoFailure(FileAction::Read, Path(), error);
    }
    // Cut short by someone.
    if (got == 0) ThrowIoFailure(FileAction::PlaceTaken, Path(), 0);
    at += got;
    into += got;
    length -= got;
  }
}

void FileSpill::Remove() noexcept {
  if (!made_) return;
  reader_ = FileHandle();
  folder_.Remove(name_);
  made_ = false;
}

}  // namespace pelavoro
