// Put in front of the C library with LD_PRELOAD: notes every call that puts
// written data on the disk, or a written file in its place, in the file
// named by PELAVORO_SYNC_LOG, then makes the call, so that a test can tell
// whether and when it happened.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void Note(const char* what) {
  const char* path = std::getenv("PELAVORO_SYNC_LOG");
  if (path == nullptr) return;
  const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0) return;
  const ssize_t ignored = ::write(file, what, std::strlen(what));
  static_cast<void>(ignored);
  ::close(file);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int syncfs(int descriptor) {
  Note("syncfs\n");
  return Next<int (*)(int)>("syncfs")(descriptor);
}

extern "C" int fsync(int descriptor) {
  Note("fsync\n");
  return Next<int (*)(int)>("fsync")(descriptor);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  Note("rename\n");
  return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                       to);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  Note("link\n");
  return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from,
                                                                          toFolder, to, flags);
}
