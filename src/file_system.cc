/*
 * Puts the disk behind FileSystem. Each method turns the tool's name into the system's path with
 * systemPath() and hands it to a system-level helper, so this layer only picks between outcomes
 * and Status codes. Sources are read through StdioReadableFile, which wraps an unbuffered stdio
 * stream. temporaryName() and lockFileName() build the derived names that block files and their
 * locks go by.
 */
#include "file_system.h"

#include <cstdio>
#include <filesystem>

#include "file_lock.h"
#include "new_file.h"
#include "system_names.h"

namespace {

namespace fs = std::filesystem;

// A source is a std::FILE stream with the stdio buffer switched off: the
// scanner reads large blocks, so a second buffer would only add a copy, and
// without it every failure shows up in the call that caused it.
class StdioReadableFile final : public ReadableFile {
 public:
  explicit StdioReadableFile(std::FILE* file) : file_(file) {}
  ~StdioReadableFile() override { close(); }

  long long read(char* buffer, std::size_t size) override {
    if (file_ == nullptr) return -1;
    std::size_t n = std::fread(buffer, 1, size, file_);
    // A zero count with the stream's error flag clear is the end of the file; a short read that
    // still delivered bytes returns them, not -1.
    if (n == 0 && std::ferror(file_)) {
      error_ = lastSystemError();
      return -1;
    }
    return static_cast<long long>(n);
  }

  int error() const override { return error_; }

  bool close() override {
    // Closing twice is harmless: the destructor calls close() again after an explicit close, and
    // the first one has already cleared file_.
    if (file_ == nullptr) return true;
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
  int error_ = 0;
};

class DiskFileSystem final : public FileSystem {
 public:
  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file) override {
    const fs::path system = systemPath(path);
    if (!systemIsFile(system)) {
      // A folder or a device is no source, and says so itself; of a name
      // that is nothing, the system's reason is that it is not there.
      const bool something = systemIsFolder(system);
      return Status::Failure(Status::kCannotOpen, path,
                             something ? 0 : kNoSuchFile);
    }
    std::FILE* stream = openSystemFile(system, "rb");
    if (stream == nullptr) {
      return Status::Failure(Status::kCannotOpen, path, lastSystemError());
    }
    // Must come before the first read, since setvbuf is only allowed on a stream not yet used.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    *file = std::make_unique<StdioReadableFile>(stream);
    return Status::Ok();
  }

  Status create(const std::string& path,
                std::unique_ptr<WritableFile>* file) override {
    return createNewFile(systemPath(path), path, file);
  }

  Status checkReplaceable(const std::string& path) override {
    return checkReplaceableFile(systemPath(path), path);
  }

  void removeLeftover(const std::string& path) override {
    const fs::path system = systemPath(path);
    if (!system.empty()) removeLeftoverFile(system);
  }

  Locking lock(const std::string& stemPath, bool wait,
               std::unique_ptr<FileLock>* lock) override {
    const fs::path system = systemPath(lockFileName(stemPath));
    if (system.empty()) return Locking::kUnavailable;
    return lockSystemFile(system, wait, lock);
  }

  void syncFolder(const std::string& path) override {
    const fs::path system = systemPath(path);
    if (!system.empty()) syncFolderOf(system);
  }

  bool identify(const std::string& path, FileIdentity* identity) override {
    return systemIdentity(systemPath(path), identity);
  }

  bool isFolder(const std::string& path) override {
    return systemIsFolder(systemPath(path));
  }

  bool listFiles(const std::string& folder,
                 std::vector<FileName>* names) override {
    return systemListFiles(folder, names);
  }

  bool listMatches(const std::string& pattern,
                   std::vector<FileName>* names) override {
    return systemMatches(pattern, names);
  }
};

}  // namespace

std::string temporaryName(std::string_view path, int number) {
  // Drops the last four characters (".trk") and appends two digits, keeping the length: "a/b.trk"
  // and 7 give "a/b.~07". A number of 123 gives "23", and a path shorter than four characters
  // gives just ".~07".
  std::string name(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
  name += ".~";
  name += static_cast<char>('0' + number / 10 % 10);
  name += static_cast<char>('0' + number % 10);
  return name;
}

std::string lockFileName(std::string_view stemPath) {
  std::string name(stemPath);
  // "a/b" gives "a/b.hMOR.lock".
  name += ".hMOR.lock";
  return name;
}

FileSystem& diskFileSystem() {
  // Built on the first call, then the same instance for every caller.
  static DiskFileSystem disk;
  return disk;
}
