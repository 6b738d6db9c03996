// The desktop services on Windows: the known folders of the shell, the
// program's own file and Explorer.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#include "platform/Cores.h"
#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "platform/Memory.h"
#include "platform/MessageLanguage.h"
#include "platform/ProgramFile.h"
#include "platform/UserFolders.h"

namespace pelavoro {
namespace {

struct ShellTextFree {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

// A known folder of the shell; empty when it has none.
std::filesystem::path KnownFolder(REFKNOWNFOLDERID folder) {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(folder, 0, nullptr, &path);
  const std::unique_ptr<wchar_t, ShellTextFree> owned(path);
  return result == S_OK && path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

class KnownDesktopFolder : public DesktopFolder {
 public:
  std::filesystem::path ReadDesktopPath() const override { return KnownFolder(FOLDERID_Desktop); }
};

// Explorer shows the folder; the path is handed over as it is, not as part
// of a command line, so no character of it needs quoting.
class ExplorerFolderOpener : public FolderOpener {
 public:
  ShowOutcome OpenFolder(const std::filesystem::path& folder) const override {
    // Above 32 is success; below, one of the shell's own error numbers.
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return {};
    if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE) {
      return {NotShown::NoProgram, 0, "Explorer"};
    }
    return {NotShown::NotStarted, static_cast<int>(::GetLastError()), "Explorer"};
  }
  // The program .html files are given to: the browser. A value of 32 or
  // less is a failure (no program for the type, among others).
  bool OpenPage(const std::filesystem::path& page) const override {
    const auto started = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return started > 32;
  }
};

}  // namespace

std::unique_ptr<DesktopFolder> SystemDesktopFolder() {
  return std::make_unique<KnownDesktopFolder>();
}

std::unique_ptr<FolderOpener> SystemFolderOpener() {
  return std::make_unique<ExplorerFolderOpener>();
}

Language MessageLanguage() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese
                                                                      : Language::English;
}

std::filesystem::path ConfigHome() { return KnownFolder(FOLDERID_RoamingAppData); }

std::filesystem::path ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
}

// The Windows heap keeps freed blocks for reuse of its own accord.
void KeepFreedMemoryForReuse() {}

std::size_t UsableCores() {
  const DWORD cores = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return cores > 0 ? cores : 1;
}

}  // namespace pelavoro
