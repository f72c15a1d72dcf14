// Preloaded into the program by the end-to-end tests (LD_PRELOAD): raises a
// signal in the program just before one of its system calls, as if it came
// from outside at that moment. TARVENIK2TRK_INTERRUPT_AT is "CALL N SIGNAL":
// before the N-th (from 1) call of CALL, one of write (to a file, not to a
// standard stream), fsync, linkat or rename, the program raises signal
// number SIGNAL. With TARVENIK2TRK_INTERRUPT_COUNTS set to a file's name,
// the number of calls of each is written there as the program ends.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kCalls[] = {"write", "fsync", "linkat", "rename"};
enum Call { kWrite, kFsync, kLinkat, kRename };
long counts[4] = {};

// Counts a call of `call`, and raises the signal when it is the chosen one.
void before(Call call) {
  static char chosen[16] = "";
  static long at = 0;
  static int signal = 0;
  static bool read = false;
  if (!read) {
    read = true;
    if (const char* chosenCall = std::getenv("TARVENIK2TRK_INTERRUPT_AT")) {
      std::sscanf(chosenCall, "%15s %ld %d", chosen, &at, &signal);
    }
  }
  if (++counts[call] == at && std::strcmp(chosen, kCalls[call]) == 0) {
    raise(signal);
  }
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct Report {
  ~Report() {
    const char* name = std::getenv("TARVENIK2TRK_INTERRUPT_COUNTS");
    if (name == nullptr) return;
    if (FILE* out = std::fopen(name, "w")) {
      for (int i = 0; i < 4; ++i) std::fprintf(out, "%s %ld\n", kCalls[i], counts[i]);
      std::fclose(out);
    }
  }
} report;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > STDERR_FILENO) before(kWrite);
  return real(fd, data, size);
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  before(kFsync);
  return real(fd);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder,
                      const char* to, int flags) {
  static const auto real =
      next<int (*)(int, const char*, int, const char*, int)>("linkat");
  before(kLinkat);
  return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  before(kRename);
  return real(from, to);
}
