// The file-creation floor of a conversion: creates the files that a run
// wrote, each with as many bytes, and nothing else: what any program that
// writes those files must pay. Reads "SIZE NAME" lines (as `find -printf
// '%s %f\n'` gives them) on standard input.
// Usage: pelavoro-file-floor TARGET_DIR < manifest
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pelavoro-file-floor TARGET_DIR < manifest\n");
    return 64;
  }
  struct Entry {
    std::size_t size;
    std::string name;
  };
  std::vector<Entry> entries;
  std::size_t largest = 0;
  for (Entry entry; std::cin >> entry.size && std::getline(std::cin >> std::ws, entry.name);) {
    largest = std::max(largest, entry.size);
    entries.push_back(entry);
  }
  if (::mkdir(argv[1], 0777) != 0) return 3;
  const int folder = ::open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 3;
  const std::vector<char> bytes(largest, 'x');
  for (const Entry& entry : entries) {
    const int file =
        ::openat(folder, entry.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0 || ::write(file, bytes.data(), entry.size) != static_cast<ssize_t>(entry.size) ||
        ::close(file) != 0) {
      return 3;
    }
  }
  ::close(folder);
  return 0;
}
