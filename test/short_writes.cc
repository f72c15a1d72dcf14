// Preloaded into the program by the end-to-end tests (LD_PRELOAD): its
// writes to standard output fail with EINTR every other time and otherwise
// take a single byte, as a signal or a slow reader may make them.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  using Write = ssize_t (*)(int, const void*, std::size_t);
  static const Write next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static bool interrupt = false;
  if (fd != STDOUT_FILENO || size == 0) return next(fd, data, size);
  interrupt = !interrupt;
  if (interrupt) {
    errno = EINTR;
    return -1;
  }
  return next(fd, data, 1);
}
