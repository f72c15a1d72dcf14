// Preloaded into the program by the end-to-end tests (LD_PRELOAD): its
// writes to standard output come back as a signal, a slow reader or a
// broken device may make them, as TARVENIK2TRK_SHORT_WRITES_MODE says:
//   (unset)     every other one fails with EINTR, the others take one byte;
//   zero        each takes nothing (returns 0);
//   eintr-zero  every other one fails with EINTR, the others take nothing
//               and leave errno as the interrupted one set it.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  using Write = ssize_t (*)(int, const void*, std::size_t);
  static const Write next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static const char* const mode = std::getenv("TARVENIK2TRK_SHORT_WRITES_MODE");
  static bool interrupt = false;
  if (fd != STDOUT_FILENO || size == 0) return next(fd, data, size);
  const bool zero = mode != nullptr && std::strcmp(mode, "zero") == 0;
  const bool eintrZero = mode != nullptr && std::strcmp(mode, "eintr-zero") == 0;
  if (zero) return 0;
  interrupt = !interrupt;
  if (interrupt) {
    errno = EINTR;
    return -1;
  }
  return eintrZero ? 0 : next(fd, data, 1);
}
