#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "interruption.h"
#include "new_file.h"

namespace fs = std::filesystem;

namespace {

// Returns the folder of `path`, "." for a name without one.
std::string folderOf(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? std::string(".") : folder.native();
}

// Returns true when `error` says that a file system gives no file a second
// name (FAT, some network shares), or not to this user (a file of another
// user where Linux protects hard links).
bool noSecondNames(int error) {
  return error == EPERM || error == EMLINK || error == EXDEV ||
         error == EOPNOTSUPP || error == ENOSYS || error == EACCES;
}

// Gives the file `from` (through /proc, or a name) the first free
// temporary name of `path` with linkat(`flags`), and sets `name` to it;
// with interruptions waiting, so that `removed` (set to remove that name
// on an interruption) always names what this program made. Returns 0, or
// the errno of the failure.
int linkTemporary(const std::string& from, int flags, const std::string& path,
                  std::string* name,
                  std::optional<RemovedOnInterruption>* removed) {
  for (int number = 0; number < kTemporaryNames; ++number) {
    std::string candidate = temporaryName(path, number);
    DeferredInterruptions deferred;
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), flags) ==
        0) {
      *name = std::move(candidate);
      removed->emplace(name->c_str());
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A new file: from the start without a name where the folder can hold one
// so (O_TMPFILE), linked to a temporary name when finished; elsewhere under
// a temporary name from the start. A name of its own is removed on an
// interruption, and by the destructor unless committed. The earlier file of
// the name, kept under a temporary name of its own for the commit, loses
// that name again when the commit has ended.
class PosixNewFile final : public WritableFile {
 public:
  // `temporary` is the name the file has, empty when it has none yet.
  PosixNewFile(int descriptor, std::string path, std::string temporary)
      : descriptor_(descriptor),
        path_(std::move(path)),
        temporary_(std::move(temporary)) {
    if (!temporary_.empty()) removed_.emplace(temporary_.c_str());
  }

  ~PosixNewFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
    DeferredInterruptions deferred;
    if (removed_) ::unlink(temporary_.c_str());
    if (keptRemoved_) ::unlink(kept_.c_str());
  }

  bool write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(descriptor_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool finish() override {
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk begins writing while the next block is made; sync() waits.
    ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) return fail(errno);
    identity_ = {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)};
    if (temporary_.empty()) {
      // Linked through /proc, which any user may do, unlike AT_EMPTY_PATH.
      const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
      const int error = linkTemporary(self, AT_SYMLINK_FOLLOW, path_,
                                      &temporary_, &removed_);
      if (error != 0) return fail(error);
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);
    return true;
  }

  bool sync() override {
    const int descriptor =
        ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return fail(errno);
    struct stat status;
    bool ok = ::fstat(descriptor, &status) == 0 &&
              status.st_dev == identity_.device &&
              status.st_ino == identity_.file;
    if (!ok) errno = EIO;  // not the file written: someone took the name
    ok = ok && ::fsync(descriptor) == 0 && takePermissions(descriptor);
    const int error = errno;
    ::close(descriptor);
    return ok || fail(error);
  }

  bool keep() override {
    struct stat status;
    if (::lstat(path_.c_str(), &status) != 0) {
      if (errno == ENOENT) return true;
      return fail(errno);
    }
    hadEarlier_ = true;
    // The name itself is kept: a link stays a link, and its target
    // untouched.
    const int error = linkTemporary(path_, 0, path_, &kept_, &keptRemoved_);
    return error == 0 || noSecondNames(error) || fail(error);
  }

  bool commit() override {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail(errno);
    committed_ = true;
    removed_.reset();
    return true;
  }

  bool revert() override {
    if (!committed_) return true;
    if (keptRemoved_) {
      const bool renamed = ::rename(kept_.c_str(), path_.c_str()) == 0;
      const int error = errno;
      // Renamed, the second name is gone; else it is all that is left of
      // the earlier file, and stays.
      keptRemoved_.reset();
      if (!renamed) return fail(error);
    } else if (hadEarlier_) {
      return fail(EXDEV);  // the earlier file has no second name
    } else if (::unlink(path_.c_str()) != 0) {
      return fail(errno);
    }
    committed_ = false;
    return true;
  }

  FileIdentity identity() const override { return identity_; }

  int error() const override { return error_; }

 private:
  // Returns false, with `error` kept for error().
  bool fail(int error) {
    error_ = error;
    return false;
  }

  // Gives the open new file the owner, group and permission bits of the
  // earlier file of its name, if that is a regular file: the owner and
  // group as far as the system lets this user set them (root may give any;
  // a user, a group of their own). Returns false when the permissions
  // could not be set.
  bool takePermissions(int descriptor) const {
    struct stat earlier, now;
    if (::lstat(path_.c_str(), &earlier) != 0 || !S_ISREG(earlier.st_mode) ||
        ::fstat(descriptor, &now) != 0) {
      return true;  // nothing to take after: the umask holds
    }
    if (earlier.st_uid != now.st_uid || earlier.st_gid != now.st_gid) {
      // Where neither may be set, the new file stays the user's: not
      // setting them is no failure.
      if (::fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0 &&
          ::fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
      }
    }
    // After the owner, which clears the set-user-ID and set-group-ID bits.
    return ::fchmod(descriptor, earlier.st_mode & 07777) == 0;
  }

  int descriptor_;
  std::string path_;
  std::string temporary_;  // the name of the new file until its commit
  std::string kept_;       // the second name of the earlier file
  FileIdentity identity_;
  bool committed_ = false;
  bool hadEarlier_ = false;  // something had the name at keep()
  int error_ = 0;
  // Set while temporary_ and kept_ name files of this program's.
  std::optional<RemovedOnInterruption> removed_;
  std::optional<RemovedOnInterruption> keptRemoved_;
};

// Returns true when files without a name can be given one through /proc.
bool canLinkUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", F_OK) == 0;
  return can;
}

}  // namespace

Status createNewFile(const fs::path& path, const std::string& name,
                     std::unique_ptr<WritableFile>* file) {
  if (path.empty()) return Status::Failure(Status::kCannotCreate, name, ENOENT);
#ifdef O_TMPFILE
  if (canLinkUnnamedFiles()) {
    const int descriptor = ::open(folderOf(path).c_str(),
                                  O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      *file = std::make_unique<PosixNewFile>(descriptor, path.native(),
                                             std::string());
      return Status::Ok();
    }
  }
#endif
  // The folder cannot hold a file without a name (a file system without
  // O_TMPFILE, no /proc): one under the first free temporary name, never
  // through a link, and known to the interruption before it exists.
  for (int number = 0; number < kTemporaryNames; ++number) {
    std::string temporary = temporaryName(path.native(), number);
    DeferredInterruptions deferred;
    const int descriptor =
        ::open(temporary.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      *file = std::make_unique<PosixNewFile>(descriptor, path.native(),
                                             std::move(temporary));
      return Status::Ok();
    }
    if (errno != EEXIST) break;
  }
  return Status::Failure(Status::kCannotCreate, name, errno);
}

Status checkReplaceableFile(const fs::path& path, const std::string& name) {
  struct stat status;
  if (path.empty() || ::lstat(path.c_str(), &status) != 0) return Status::Ok();
  if (S_ISDIR(status.st_mode)) {
    return Status::Failure(Status::kCannotReplace, name, EISDIR);
  }
  if (S_ISREG(status.st_mode)) {
    // A track file that the user may not write (read-only) stays, as it
    // would if it were written in place; root may write any.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
        errno == EACCES) {
      return Status::Failure(Status::kCannotReplace, name, EACCES);
    }
#ifdef FS_IOC_GETFLAGS
    // Nor can an immutable or append-only one be replaced.
    const int descriptor = ::open(
        path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor >= 0) {
      int flags = 0;
      const bool fixed = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      ::close(descriptor);
      if (fixed) return Status::Failure(Status::kCannotReplace, name, EPERM);
    }
#endif
  }
  // In a folder with the sticky bit (/tmp), only the owner of a file or of
  // the folder may replace it.
  struct stat folder;
  const uid_t user = ::geteuid();
  if (user != 0 && ::stat(folderOf(path).c_str(), &folder) == 0 &&
      (folder.st_mode & S_ISVTX) != 0 && status.st_uid != user &&
      folder.st_uid != user) {
    return Status::Failure(Status::kCannotReplace, name, EPERM);
  }
  return Status::Ok();
}

void removeLeftoverFile(const fs::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    ::unlink(path.c_str());
  }
}

void syncFolderOf(const fs::path& path) {
  const int descriptor = ::open(folderOf(path).c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  static_cast<void>(::fsync(descriptor));
  ::close(descriptor);
}

int lastSystemError() { return errno; }
