#include "file/FileFailure.h"

#include "file/FileHandle.h"
#include "file/PathText.h"

namespace pelavoro {

std::string_view FileActionText(FileAction action) {
  switch (action) {
    case FileAction::Open:
      return "cannot open";
    case FileAction::Read:
      return "cannot read";
    case FileAction::Create:
      return "cannot create";
    case FileAction::Write:
      return "cannot write";
    case FileAction::SetTime:
      return "cannot set the time of";
    case FileAction::Close:
      return "cannot close";
    case FileAction::Rename:
      return "cannot rename";
    case FileAction::Lock:
      return "cannot lock";
    case FileAction::OpenFolder:
      return "cannot open the folder";
    case FileAction::FolderInUse:
      return "another conversion is writing into";
    case FileAction::PlaceTaken:
      return "another file took the place of";
    case FileAction::FindDesktop:
      return "cannot find the desktop folder of";
  }
  return "cannot use";
}

IoFailureError::IoFailureError(IoFailure failure)
    : std::runtime_error(IoFailureText(failure)), failure_(std::move(failure)) {}

void ThrowIoFailure(FileAction action, const std::filesystem::path& path, int error) {
  throw IoFailureError(IoFailure{action, path, error});
}

std::string IoFailureText(const IoFailure& failure) {
  std::string text = std::string(FileActionText(failure.action)) + " " + PathText(failure.path);
  // 0: the action says it all, no error of the system is behind it.
  if (failure.error != 0) text += ": " + ErrorText(failure.error);
  return text;
}

}  // namespace pelavoro
