#include "platform/FolderOpener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "file/FileHandle.h"

namespace pelavoro {
namespace {

// What the watching child tells the program through the pipe.
struct Word {
  char kind = 0;  // 'E': exec failed (value: errno); 'S': ended (value: status); 'R': running
  int value = 0;
};

constexpr int kGraceMilliseconds = 1500;
// xdg-open's status for "no method available for opening".
constexpr int kNoMethodStatus = 3;

void Tell(int pipe, char kind, int value) {
  const Word word{kind, value};
  [[maybe_unused]] const ssize_t written = ::write(pipe, &word, sizeof word);
}

// The part of the watching child after fork: only calls that are safe there.
[[noreturn]] void Watch(char* const argv[], int pipe) {
  const pid_t program = ::fork();
  if (program == 0) {
    ::setsid();
    ::execvp(argv[0], argv);
    Tell(pipe, 'E', errno);
    ::_exit(127);
  }
  if (program < 0) {
    Tell(pipe, 'E', errno);
    ::_exit(0);
  }
  constexpr timespec kStep{0, 20'000'000};
  for (int waited = 0; waited < kGraceMilliseconds; waited += 20) {
    int status = 0;
    const pid_t ended = ::waitpid(program, &status, WNOHANG);
    if (ended == program) {
      Tell(pipe, 'S', WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      ::_exit(0);
    }
    ::nanosleep(&kStep, nullptr);
  }
  // Still running: init adopts it when this child ends.
  Tell(pipe, 'R', 0);
  ::_exit(0);
}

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

// The browser to start directly: the one $BROWSER names, or the system's
// x-www-browser, or a well-known one on PATH; empty when there is none.
std::string InstalledBrowser() {
  const char* chosen = std::getenv("BROWSER");
  if (chosen != nullptr && *chosen != '\0' && CanRun(chosen)) return chosen;
  for (const char* browser :
       {"x-www-browser", "firefox", "firefox-esr", "chromium", "chromium-browser", "google-chrome",
        "epiphany-browser", "konqueror", "falkon"}) {
    if (CanRun(browser)) return browser;
  }
  return {};
}

// The first line `xdg-mime query default TYPE` prints (the desktop entry of
// the type's program), or empty.
std::string DefaultProgramFor(const std::string& type) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  const FileHandle reader(ends[0]);
  FileHandle writer(ends[1]);
  std::string program = "xdg-mime", query = "query", which = "default", kind = type;
  char* const argv[] = {program.data(), query.data(), which.data(), kind.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY);
    if (nothing >= 0) ::dup2(nothing, STDERR_FILENO);
    ::execvp(argv[0], argv);
    ::_exit(127);
  }
  writer.Close();  // the answer ends when the child's end closes
  std::string answer;
  if (child > 0) {
    char buffer[512];
    for (;;) {
      pollfd input{ends[0], POLLIN, 0};
      if (::poll(&input, 1, kGraceMilliseconds) <= 0) break;  // asks no longer than that
      const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(child, SIGKILL);  // gone already, or asked too long
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  answer = answer.substr(0, answer.find('\n'));
  return answer;
}

}  // namespace

ShowOutcome StartShowing(const std::vector<std::string>& arguments) {
  // Everything the children need is prepared before fork.
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string program = arguments.empty() ? std::string() : arguments.front();

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {NotShown::NotStarted, errno, program};
  const FileHandle reader(ends[0]);
  FileHandle writer(ends[1]);
  const pid_t watcher = ::fork();
  if (watcher == 0) Watch(argv.data(), ends[1]);
  const int forkError = errno;
  writer.Close();
  if (watcher < 0) return {NotShown::NotStarted, forkError, program};
  while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The first word says it; a program that failed to start also ends (127).
  Word word;
  pollfd input{ends[0], POLLIN, 0};
  if (::poll(&input, 1, kGraceMilliseconds) <= 0 ||
      ::read(ends[0], &word, sizeof word) != static_cast<ssize_t>(sizeof word)) {
    return {NotShown::None, 0, program};  // nothing known: taken as on its way
  }
  switch (word.kind) {
    case 'E':
      return {NotShown::NotStarted, word.value, program};
    case 'S':
      if (word.value == 0) return {NotShown::None, 0, program};
      if (word.value == kNoMethodStatus) return {NotShown::NoProgram, 0, program};
      return {NotShown::Failed, word.value, program};
    default:
      return {NotShown::None, 0, program};
  }
}

ShowOutcome XdgFolderOpener::OpenFolder(const std::filesystem::path& folder) const {
  return StartShowing({program_, folder.native()});
}

bool XdgFolderOpener::OpenPage(const std::filesystem::path& page) const {
  const std::string browser = InstalledBrowser();
  if (browser.empty()) return false;
  // The desktop's program for html, unless there is none (xdg-open would
  // then take one for any text, this program too) or it is this program.
  const std::string handler = DefaultProgramFor("text/html");
  if (!handler.empty() && handler.rfind("pelavoro", 0) != 0 && CanRun(program_)) {
    return StartShowing({program_, page.native()}).why == NotShown::None;
  }
  return StartShowing({browser, page.native()}).why == NotShown::None;
}

std::unique_ptr<FolderOpener> SystemFolderOpener() { return std::make_unique<XdgFolderOpener>(); }

}  // namespace pelavoro
