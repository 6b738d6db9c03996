// Runs the built pelavoro-convert as a script would, and reports its exit
// status, what it printed and its peak memory.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <memory>
#include <string>
#include <vector>

#include "file/PathText.h"
#include "tests/support/TestSupport.h"

namespace pelavoro::testing {

// A run that could not be started keeps the defaults, so a status of -1 comes first to the
// caller's eye. On Windows `err` then holds a message from this helper, not text from the
// converter; elsewhere both texts stay empty.
struct ConverterRun {
  int status = -1;  // exit status, -1 when the tool did not exit normally
  std::string out, err;
  long peakKilobytes = 0;  // Linux only
};

#ifdef _WIN32

// One argument of a Windows command line, quoted so that the program's
// CommandLineToArgvW gives it back unchanged: backslashes count only
// before a double quote, where they are doubled.
inline std::wstring QuotedArgument(const std::wstring& argument) {
  // An empty argument must go on to be quoted, or it would vanish from the command line. Something
  // like a\b passes as it is, since a backslash with no quote after it is literal.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    // Writes the backslashes held back so far. Before a quote they are doubled and one more
    // escapes the quote: a\"b has one, so three are written, giving "a\\\"b". Before other
    // characters they stay as counted.
    quoted.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += character;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// unique_ptr skips its deleter for null, so null can stand for "no handle".
struct HandleCloser {
  void operator()(void* handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The handle is marked inheritable so that the child can write to it; CREATE_ALWAYS empties what
// an earlier run left.
inline OwnedHandle InheritableFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; turning it into null
  // lets the caller test with `!out`.
  return OwnedHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

inline ConverterRun RunConverter(const TempDir& scratch,
                                 const std::vector<std::string>& arguments) {
  ConverterRun run;
  const std::filesystem::path outPath = scratch / "converter.stdout";
  const std::filesystem::path errPath = scratch / "converter.stderr";
  // CreateProcessW gets no separate program name below, so it takes the first item of this line;
  // quoting keeps a path with spaces whole.
  std::wstring commandLine = QuotedArgument(PathFromUtf8(PELAVORO_CONVERT).wstring());
  for (const std::string& argument : arguments) {
    commandLine += L" " + QuotedArgument(WideOfUtf8(argument));
  }
  {
    const OwnedHandle out = InheritableFile(outPath), err = InheritableFile(errPath);
    if (!out || !err) {
      run.err = "the converter's output files could not be made: error " +
                std::to_string(::GetLastError());
      return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // With this flag the child takes all three handles from the structure, so input is filled in
    // too, with this process's own.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    // wine now and then fails to start a process while the machine is busy;
    // a second try tells that apart from a converter that cannot start.
    bool started = false;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      // CreateProcessW may write into the command line, hence the mutable data(). The TRUE lets
      // the child inherit the output handles.
      started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process) != 0;
      if (!started) {
        // Read at once, before Sleep or a later call can replace it.
        startError = ::GetLastError();
        ::Sleep(200);
      }
    }
    if (!started) {
      run.err = "the converter could not be started: error " + std::to_string(startError);
      return run;
    }
    // CreateProcessW hands over two handles, and the caller must close both.
    const OwnedHandle processHandle(process.hProcess), thread(process.hThread);
    DWORD exitCode = 0;
    if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.hProcess, &exitCode)) {
      // Codes above the int range turn negative: 0xC0000005 is reported as -1073741819.
      run.status = static_cast<int>(exitCode);
    }
  }
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  return run;
}

#else

// A converter started and not yet waited for.
struct StartedConverter {
  // Stays -1 when the start failed, which WaitForConverter checks.
  pid_t pid = -1;
  std::string outPath, errPath;
};

// Returns while the converter is still running, so that a test can act on it meanwhile. The output
// names are fixed: two converters running at once need separate scratch folders.
inline StartedConverter StartConverter(const TempDir& scratch,
                                       const std::vector<std::string>& arguments) {
  StartedConverter started{-1, (scratch / "converter.stdout").string(),
                           (scratch / "converter.stderr").string()};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions are carried out in the child, so the test's own output stays where it was.
  posix_spawn_file_actions_addopen(&actions, 1, started.outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> argv{PELAVORO_CONVERT};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of `argv`, so it must not grow or change from here until
  // the spawn.
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns an error number, and `pid` counts only when that is 0. The test's
  // environment is passed on, so variables set beforehand reach the converter.
  if (posix_spawn(&pid, PELAVORO_CONVERT, &actions, nullptr, pointers.data(), environ) == 0) {
    started.pid = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

inline ConverterRun WaitForConverter(const StartedConverter& started) {
  ConverterRun run;
  int raw = 0;
  rusage usage{};
  // The check for a negative pid must come first: wait4(-1) would wait for any child and reap one
  // that belongs to someone else. A converter can be waited for once; a second call gets the
  // defaults.
  if (started.pid < 0 || wait4(started.pid, &raw, 0, &usage) != started.pid) return run;
  // A converter ended by a signal gives -1 too, but what it printed until then is still read
  // below.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadBytes(started.outPath);
  run.err = ReadBytes(started.errPath);
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

inline ConverterRun RunConverter(const TempDir& scratch,
                                 const std::vector<std::string>& arguments) {
  return WaitForConverter(StartConverter(scratch, arguments));
}

#endif

}  // namespace pelavoro::testing
