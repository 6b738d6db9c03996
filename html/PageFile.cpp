/*
 * Writes a site's file under a hidden name or directly under its own, and ends it in two steps:
 * Close finishes the bytes and notes the file's identity, then Commit renames by it or Keep hands
 * it out.
 */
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

void PageFile::Close() {
  if (closed_) return;
  if (!writer_.IsOpen()) Open();
  closed_ = writer_.Identity();
  writer_.Close();
}

void PageFile::Commit() {
  Close();
  // Asked only after Close, whose call of Open may have turned to the hidden name.
  if (inPlace_) return;
  const FileIdentity written = *closed_;
  try {
    folder_.RenameOwn(temporary_, written, folder_, name_);
  } catch (...) {
    folder_.Remove(temporary_);  // a page that cannot go into place goes
    throw;
  }
}

FileIdentity PageFile::Keep() {
  Close();
  return *closed_;
}

}  // namespace pelavoro
