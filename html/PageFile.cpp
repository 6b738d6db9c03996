#include "html/PageFile.h"

#include <utility>

#include "html/SiteNames.h"

namespace pelavoro {

PageFile::PageFile(const OutputFolder& folder, std::string name, bool inPlace)
    : folder_(folder), name_(std::move(name)), temporary_(TemporaryName(name_)), inPlace_(inPlace) {
  if (!inPlace_) writer_.Open(folder_, temporary_);
}

void PageFile::Open() {
  if (!writer_.OpenIfFree(folder_, name_)) {
    inPlace_ = false;
    writer_.Open(folder_, temporary_);
  }
  writer_.Write(held_);
  held_ = std::string();
}

void PageFile::Commit() {
  if (!writer_.IsOpen()) Open();
  if (inPlace_) {
    writer_.Close();
    return;
  }
  const FileIdentity written = writer_.Identity();
  writer_.Close();
  try {
    folder_.RenameOwn(temporary_, written, folder_, name_);
  } catch (...) {
    folder_.Remove(temporary_);  // a page that cannot go into place goes
    throw;
  }
}

FileIdentity PageFile::Keep() {
  if (!writer_.IsOpen()) Open();
  const FileIdentity written = writer_.Identity();
  writer_.Close();
  return written;
}

}  // namespace pelavoro
