#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// A new file: from the start without a name where the folder can hold one
// so (O_TMPFILE), linked to its temporary name when finished; elsewhere
// under its temporary name from the start. The temporary name is removed on
// an interruption, and by the destructor unless committed.
class PosixNewFile final : public WritableFile {
 public:
  PosixNewFile(int descriptor, bool named, std::string path,
               std::string temporary)
      : descriptor_(descriptor),
        named_(named),
        path_(std::move(path)),
        temporary_(std::move(temporary)),
        removed_(temporary_.c_str()) {}

  ~PosixNewFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (named_ && !committed_) ::unlink(temporary_.c_str());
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
    if (::fsync(descriptor_) != 0) return fail(errno);
    if (!named_) {
      // Linked through /proc, which any user may do, unlike AT_EMPTY_PATH.
      const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
      int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD,
                            temporary_.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == EEXIST) {
        // Left by a run that was killed: it is of the tool's own name.
        removeLeftoverFile(temporary_);
        linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(),
                          AT_SYMLINK_FOLLOW);
      }
      if (linked != 0) return fail(errno);
      named_ = true;
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);
    return true;
  }

  bool commit() override {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail(errno);
    committed_ = true;
    return true;
  }

  int error() const override { return error_; }

 private:
  // Returns false, with `error` kept for error().
  bool fail(int error) {
    error_ = error;
    return false;
  }

  int descriptor_;
  bool named_;  // the file is on the disk under temporary_
  bool committed_ = false;
  std::string path_;
  std::string temporary_;
  int error_ = 0;
  RemovedOnInterruption removed_;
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
  std::string temporary = path.native() + ".tarvenik2trk-tmp";
  int descriptor = -1;
  bool named = false;
#ifdef O_TMPFILE
  if (canLinkUnnamedFiles()) {
    descriptor = ::open(folderOf(path).c_str(),
                        O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  }
#endif
  if (descriptor < 0) {
    // The folder cannot hold a file without a name (a file system without
    // O_TMPFILE): one under the temporary name, never through a link.
    removeLeftoverFile(temporary);
    descriptor = ::open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
    if (descriptor < 0) {
      return Status::Failure(Status::kCannotCreate, name, errno);
    }
    named = true;
  }
  *file = std::make_unique<PosixNewFile>(descriptor, named, path.native(),
                                         std::move(temporary));
  return Status::Ok();
}

Status checkReplaceableFile(const fs::path& path, const std::string& name) {
  struct stat status;
  if (path.empty() || ::lstat(path.c_str(), &status) != 0) return Status::Ok();
  if (S_ISDIR(status.st_mode)) {
    return Status::Failure(Status::kCannotReplace, name, EISDIR);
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

int lastSystemError() { return errno; }
