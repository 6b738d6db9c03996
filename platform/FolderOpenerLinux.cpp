#include "platform/FolderOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pelavoro {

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
