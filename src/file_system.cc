#include "file_system.h"

#include <cstdio>
#include <filesystem>

#include "system_names.h"

namespace {

namespace fs = std::filesystem;

// Both kinds of file are std::FILE streams with the stdio buffer switched
// off: the callers hand over large blocks, so a second buffer would only add
// a copy, and without it every failure shows up in the call that caused it.
class StdioReadableFile final : public ReadableFile {
 public:
  explicit StdioReadableFile(std::FILE* file) : file_(file) {}
  ~StdioReadableFile() override { close(); }

  long long read(char* buffer, std::size_t size) override {
    if (file_ == nullptr) return -1;
    std::size_t n = std::fread(buffer, 1, size, file_);
    if (n == 0 && std::ferror(file_)) return -1;
    return static_cast<long long>(n);
  }

  bool close() override {
    if (file_ == nullptr) return true;
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
};

class StdioWritableFile final : public WritableFile {
 public:
  explicit StdioWritableFile(std::FILE* file) : file_(file) {}
  ~StdioWritableFile() override { close(); }

  bool write(const char* data, std::size_t size) override {
    if (file_ == nullptr) return false;
    return std::fwrite(data, 1, size, file_) == size;
  }

  bool close() override {
    if (file_ == nullptr) return true;
    bool ok = std::fflush(file_) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
};

class DiskFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> openForReading(
      const std::string& path) override {
    const fs::path system = systemPath(path);
    if (!systemIsFile(system)) return nullptr;
    std::FILE* file = openSystemFile(system, "rb");
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<StdioReadableFile>(file);
  }

  std::unique_ptr<WritableFile> create(const std::string& path) override {
    std::FILE* file = openSystemFile(systemPath(path), "wb");
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<StdioWritableFile>(file);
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

FileSystem& diskFileSystem() {
  static DiskFileSystem disk;
  return disk;
}
