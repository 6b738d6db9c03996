#include "platform/FolderOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace pelavoro {

namespace {

// Whether `program` names a file that can be run: a path, or a name found
// on PATH.
bool CanRun(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (true) {
    const std::size_t end = rest.find(':');
    const std::string folder(rest.substr(0, end));
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

bool BrowserInstalled() {
  const char* chosen = std::getenv("BROWSER");
  if (chosen != nullptr && *chosen != '\0') return true;
  for (const char* browser :
       {"x-www-browser", "firefox", "firefox-esr", "chromium", "chromium-browser", "google-chrome",
        "epiphany-browser", "konqueror", "falkon"}) {
    if (CanRun(browser)) return true;
  }
  return false;
}

}  // namespace

bool XdgFolderOpener::OpenPage(const std::filesystem::path& page) const {
  if (!CanRun(program_) || !BrowserInstalled()) return false;
  OpenFolder(page);
  return true;
}

void XdgFolderOpener::OpenFolder(const std::filesystem::path& folder) const {
  // Everything the child needs is prepared before fork.
  std::string program = program_;
  std::string argument = folder.native();
  char* const argv[] = {program.data(), argument.data(), nullptr};

  // Two forks: the file manager runs on in a grandchild that init adopts, so
  // the program neither waits for it nor leaves a zombie behind.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::fork() == 0) {
      ::setsid();
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::unique_ptr<FolderOpener> SystemFolderOpener() { return std::make_unique<XdgFolderOpener>(); }

}  // namespace pelavoro
