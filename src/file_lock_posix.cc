#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "file_lock.h"
#include "interruption.h"

namespace fs = std::filesystem;

namespace {

// A lock held by flock() on an open lock file. The file is removed while
// the lock is held, and so is gone before anyone else can lock it; whoever
// then locks the old file finds that it is no longer the one of the name,
// and tries again.
class PosixFileLock final : public FileLock {
 public:
  PosixFileLock(int descriptor, std::string path)
      : descriptor_(descriptor), path_(std::move(path)) {
    removed_.emplace(path_.c_str());
  }

  ~PosixFileLock() override {
    {
      DeferredInterruptions deferred;
      ::unlink(path_.c_str());
      removed_.reset();
    }
    ::close(descriptor_);
  }

 private:
  int descriptor_;
  std::string path_;
  std::optional<RemovedOnInterruption> removed_;
};

// Returns true when the open `descriptor` is the file that `path` names.
bool isFileOfName(int descriptor, const char* path) {
  struct stat open, named;
  return ::fstat(descriptor, &open) == 0 && ::lstat(path, &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

FileSystem::Locking lockSystemFile(const fs::path& path, bool wait,
                                   std::unique_ptr<FileLock>* lock) {
  for (;;) {
    // Not through a link, and never anything but a regular file. A lock
    // file that this run made and cannot lock is removed again.
    bool made = false;
    int descriptor;
    {
      DeferredInterruptions deferred;
      // For reading: flock() needs no more, and another user's lock file
      // locks as well.
      constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
      descriptor = ::open(path.c_str(), kFlags);
      if (descriptor < 0 && errno == ENOENT) {
        descriptor = ::open(path.c_str(), kFlags | O_CREAT, 0666);
        made = descriptor >= 0;
      }
    }
    if (descriptor < 0) return FileSystem::Locking::kUnavailable;
    struct stat status;
    int locked = -1;
    errno = 0;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
      do {
        locked = ::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB));
      } while (locked != 0 && errno == EINTR);
    }
    if (locked != 0) {
      const bool busy = errno == EWOULDBLOCK;
      if (made && !busy) ::unlink(path.c_str());
      ::close(descriptor);
      return busy ? FileSystem::Locking::kBusy
                  : FileSystem::Locking::kUnavailable;
    }
    if (isFileOfName(descriptor, path.c_str())) {
      *lock = std::make_unique<PosixFileLock>(descriptor, path.native());
      return FileSystem::Locking::kLocked;
    }
    ::close(descriptor);  // removed by the run that held it: the next one
  }
}
