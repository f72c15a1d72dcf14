// The benchmark's I/O floors: read a source in large blocks and write a
// given number of bytes, in large blocks, spread over a given number of
// files. No conversion at all: the least any converter must spend. WAIT says
// how long they wait for the disk:
//   (none)  not at all: the files are left to the system's cache;
//   each    each file is written and fsynced before the next begins;
//   end     all files are written, then each is fsynced, then the folder.
//   bench_io_floor SOURCE OUTPUT_BYTES FILES [each|end]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/// Returns whether `name` (a file, or a folder) could be opened and fsynced.
bool syncByName(const char* name) {
  const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && synced;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const bool syncEach = argc == 5 && std::strcmp(argv[4], "each") == 0;
  const bool syncAtEnd = argc == 5 && std::strcmp(argv[4], "end") == 0;
  if (argc == 5 && !syncEach && !syncAtEnd) return 2;
  const unsigned long long outputBytes = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long files = std::strtoull(argv[3], nullptr, 10);
  std::vector<char> block(1 << 20);
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  std::setvbuf(in, nullptr, _IONBF, 0);
  unsigned long long left = outputBytes;
  int status = 0;
  for (unsigned long long f = 0; f < files; ++f) {
    std::string name = "floor." + std::to_string(f) + ".out";
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr) return 1;
    std::setvbuf(out, nullptr, _IONBF, 0);
    unsigned long long share = f + 1 == files ? left : outputBytes / files;
    left -= share;
    while (share > 0) {
      std::size_t got = std::fread(block.data(), 1, block.size(), in);
      if (got == 0) got = block.size();  // source done: keep writing
      std::size_t n = got < share ? got : static_cast<std::size_t>(share);
      if (std::fwrite(block.data(), 1, n, out) != n) status = 1;
      share -= n;
    }
    if (syncEach && ::fsync(fileno(out)) != 0) status = 1;
    if (std::fclose(out) != 0) status = 1;
  }
  while (std::fread(block.data(), 1, block.size(), in) > 0) {
  }
  std::fclose(in);
  if (syncAtEnd) {
    // Reopened by name, so that any number of files needs one descriptor.
    for (unsigned long long f = 0; f < files; ++f) {
      const std::string name = "floor." + std::to_string(f) + ".out";
      if (!syncByName(name.c_str())) status = 1;
    }
    if (!syncByName(".")) status = 1;
  }
  return status;
}
