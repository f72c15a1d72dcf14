// Preloaded into the program by the end-to-end tests (LD_PRELOAD): raises a
// signal in the program just before one of its system calls, as if it came
// from outside at that moment, or makes chosen calls fail as a file system
// may make them.
//
// TARVENIK2TRK_INTERRUPT_AT is "CALL N SIGNAL": before the N-th (from 1)
// call of CALL, one of write (to a file, not to a standard stream), fsync,
// linkat or rename, the program raises signal number SIGNAL.
//
// TARVENIK2TRK_FAIL_AT is one or more faults, ";" between them, each
// "CALL ON N RESULT". CALL ON chooses the calls that count:
//   open tmpfile    an open of a folder for a file without a name (O_TMPFILE)
//   open new        an open that makes a file, never one that is there
//                   (O_CREAT with O_EXCL)
//   write FILE      a write to the FILE-th file (from 1) that the program
//                   writes to, not a standard stream; "*" for any
//   fsync file      an fsync of a regular file
//   linkat unnamed  a linkat that names a file without a name (from
//                   /proc/self/fd/ or AT_EMPTY_PATH)
//   rename SUFFIX   a rename (or renameat, renameat2) to a name that ends
//                   with SUFFIX
// Of those, the N-th (from 1) goes wrong; with "N+" every one from the N-th
// on. RESULT says how, several ("," between them) in turn: an errno name
// (EIO, EINTR, ...) fails the call with that error, doing nothing; for a
// write, "zero" takes nothing (returns 0) and "short" takes half of what it
// is given (at least a byte).
//
// With TARVENIK2TRK_INTERRUPT_COUNTS set to a file's name, the number of
// calls of each kind, and of the calls made to go wrong by all the faults
// ("failed") and by the last one ("last-failed"), is written there as the
// program ends.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kCalls[] = {"write",  "fsync",        "linkat",
                                  "rename", "open-tmpfile", "open-new"};
enum Call { kWrite, kFsync, kLinkat, kRename, kOpenTmpfile, kOpenNew };
long counts[6] = {};
long failed = 0;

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

// What a call made to go wrong does instead.
struct Result {
  int error = 0;      // fails with this errno
  bool zero = false;  // a write that takes nothing
  bool half = false;  // a write that takes half
};

// One fault of TARVENIK2TRK_FAIL_AT.
struct Fault {
  std::string call;
  std::string on;
  long from = 0;
  bool onward = false;
  std::vector<Result> results;
  long seen = 0;   // the calls it chose among
  long fired = 0;  // the calls it made go wrong
};

// Returns the errno named `name`; 0 for a name not known here.
int errorNamed(const std::string& name) {
  static const std::map<std::string, int> kErrors = {
      {"EACCES", EACCES}, {"EBUSY", EBUSY},           {"EDQUOT", EDQUOT},
      {"EEXIST", EEXIST}, {"EINTR", EINTR},           {"EIO", EIO},
      {"EISDIR", EISDIR}, {"EMLINK", EMLINK},         {"ENOENT", ENOENT},
      {"ENOSPC", ENOSPC}, {"EOPNOTSUPP", EOPNOTSUPP}, {"EPERM", EPERM},
      {"EROFS", EROFS},   {"EXDEV", EXDEV},
  };
  const auto found = kErrors.find(name);
  return found == kErrors.end() ? 0 : found->second;
}

// Returns the faults of TARVENIK2TRK_FAIL_AT; stops the program on one that
// cannot be read, a mistake of the test. (Never destroyed: calls may come
// as the program ends.)
std::vector<Fault>& faults() {
  static std::vector<Fault>& all = *[] {
    auto* read = new std::vector<Fault>;
    const char* text = std::getenv("TARVENIK2TRK_FAIL_AT");
    std::istringstream list(text == nullptr ? "" : text);
    std::string item;
    while (std::getline(list, item, ';')) {
      std::istringstream words(item);
      Fault fault;
      std::string from, results;
      if (!(words >> fault.call)) continue;
      words >> fault.on >> from >> results;
      fault.onward = !from.empty() && from.back() == '+';
      fault.from = std::atol(from.c_str());
      std::istringstream each(results);
      std::string name;
      while (std::getline(each, name, ',')) {
        Result result;
        result.zero = name == "zero";
        result.half = name == "short";
        result.error = errorNamed(name);
        if (!result.zero && !result.half && result.error == 0) break;
        fault.results.push_back(result);
      }
      if (fault.from < 1 || fault.results.empty()) {
        std::fprintf(stderr, "interrupt_at: cannot read the fault \"%s\"\n",
                     item.c_str());
        std::abort();
      }
      read->push_back(std::move(fault));
    }
    return read;
  }();
  return all;
}

// Returns what the call `call` that `on` chooses does instead (of the first
// fault that makes it go wrong), or nullptr when it goes as usual. `on` says
// whether a fault's ON chooses the call.
template <typename Chooses>
const Result* faultFor(const char* call, Chooses on) {
  const Result* result = nullptr;
  for (Fault& fault : faults()) {
    if (fault.call != call || !on(fault.on)) continue;
    ++fault.seen;
    if (result == nullptr && (fault.seen == fault.from ||
                              (fault.onward && fault.seen > fault.from))) {
      result = &fault.results[static_cast<std::size_t>(fault.fired) %
                              fault.results.size()];
      ++fault.fired;
      ++failed;
    }
  }
  return result;
}

// Returns -1 with errno set to `error`.
int failWith(int error) {
  errno = error;
  return -1;
}

// The files written to, in the order of their first write: the number of
// each open descriptor's. (Never destroyed, as faults().)
std::map<int, long>& writtenFiles() {
  static std::map<int, long>& files = *new std::map<int, long>;
  return files;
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
      for (int i = 0; i < 6; ++i)
        std::fprintf(out, "%s %ld\n", kCalls[i], counts[i]);
      std::fprintf(out, "failed %ld\nlast-failed %ld\n", failed,
                   faults().empty() ? 0 : faults().back().fired);
      std::fclose(out);
    }
  }
} report;

// Returns whether the call of an open with `flags` makes a file without a
// name, or one that must not be there, and counts it.
const Result* faultForOpen(int flags) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    before(kOpenTmpfile);
    return faultFor("open",
                    [](const std::string& on) { return on == "tmpfile"; });
  }
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    before(kOpenNew);
    return faultFor("open", [](const std::string& on) { return on == "new"; });
  }
  return nullptr;
}

// Returns the mode that an open with `flags` was given, read from `modes`.
mode_t modeOf(int flags, va_list modes) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? va_arg(modes, mode_t)
             : 0;
}

// Returns what rename() and its kin do with the target `to`: fail, or go on
// (nullptr).
const Result* faultForRename(const char* to) {
  before(kRename);
  const std::string target = to;
  return faultFor("rename", [&](const std::string& suffix) {
    return target.size() >= suffix.size() &&
           target.compare(target.size() - suffix.size(), suffix.size(),
                          suffix) == 0;
  });
}

// The names of the two opens of a path, for openThrough().
constexpr char kOpen[] = "open";
constexpr char kOpen64[] = "open64";

// Returns what the open named `kName` returns for `path` and `flags`, with
// the mode read from `modes` where the flags call for one; or -1 with errno
// set where a fault chooses the call.
template <const char* kName>
int openThrough(const char* path, int flags, va_list modes) {
  static const auto real = next<int (*)(const char*, int, ...)>(kName);
  const mode_t mode = modeOf(flags, modes);
  if (const Result* fault = faultForOpen(flags)) return failWith(fault->error);
  return real(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list modes;
  va_start(modes, flags);
  const int result = openThrough<kOpen>(path, flags, modes);
  va_end(modes);
  return result;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list modes;
  va_start(modes, flags);
  const int result = openThrough<kOpen64>(path, flags, modes);
  va_end(modes);
  return result;
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list modes;
  va_start(modes, flags);
  const mode_t mode = modeOf(flags, modes);
  va_end(modes);
  if (const Result* fault = faultForOpen(flags)) return failWith(fault->error);
  return real(folder, path, flags, mode);
}

// What a fortified program calls for an open without a mode.
extern "C" int __open_2(const char* path, int flags) {
  static const auto real = next<int (*)(const char*, int)>("__open_2");
  if (const Result* fault = faultForOpen(flags)) return failWith(fault->error);
  return real(path, flags);
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  writtenFiles().erase(fd);
  return real(fd);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd <= STDERR_FILENO) return real(fd, data, size);
  before(kWrite);
  static long filesWritten = 0;
  const auto [file, added] = writtenFiles().try_emplace(fd, filesWritten + 1);
  if (added) ++filesWritten;
  const std::string number = std::to_string(file->second);
  const Result* fault = faultFor("write", [&](const std::string& on) {
    return on == "*" || on == number;
  });
  if (fault == nullptr) return real(fd, data, size);
  if (fault->zero) return 0;
  if (fault->half) return real(fd, data, size > 1 ? size / 2 : size);
  return failWith(fault->error);
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  before(kFsync);
  struct stat status;
  const bool file = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const Result* fault = faultFor(
      "fsync", [&](const std::string& on) { return file && on == "file"; });
  if (fault != nullptr) return failWith(fault->error);
  return real(fd);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder,
                      const char* to, int flags) {
  static const auto real =
      next<int (*)(int, const char*, int, const char*, int)>("linkat");
  before(kLinkat);
  const bool unnamed = std::strncmp(from, "/proc/self/fd/", 14) == 0 ||
                       ((flags & AT_EMPTY_PATH) != 0 && *from == '\0');
  const Result* fault = faultFor("linkat", [&](const std::string& on) {
    return unnamed && on == "unnamed";
  });
  if (fault != nullptr) return failWith(fault->error);
  return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  if (const Result* fault = faultForRename(to)) return failWith(fault->error);
  return real(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder,
                        const char* to) {
  static const auto real =
      next<int (*)(int, const char*, int, const char*)>("renameat");
  if (const Result* fault = faultForRename(to)) return failWith(fault->error);
  return real(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder,
                         const char* to, unsigned flags) {
  static const auto real =
      next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if (const Result* fault = faultForRename(to)) return failWith(fault->error);
  return real(fromFolder, from, toFolder, to, flags);
}
