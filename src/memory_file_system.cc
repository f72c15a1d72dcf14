#include "memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

class MemoryReadableFile : public ReadableFile {
 public:
  MemoryReadableFile(MemoryFileSystem& owner, std::string path,
                     std::string content)
      : owner_(owner), path_(std::move(path)), content_(std::move(content)) {}

  long long read(char* buffer, std::size_t size) override {
    if (!owner_.perform("read", path_)) return -1;
    std::size_t n =
        std::min({size, owner_.readPieceSize, content_.size() - offset_});
    std::memcpy(buffer, content_.data() + offset_, n);
    offset_ += n;
    return static_cast<long long>(n);
  }

  bool close() override { return owner_.perform("close", path_); }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  std::string content_;
  std::size_t offset_ = 0;
};

class MemoryWritableFile : public WritableFile {
 public:
  MemoryWritableFile(MemoryFileSystem& owner, std::string path)
      : owner_(owner), path_(std::move(path)) {}

  bool write(const char* data, std::size_t size) override {
    if (!owner_.perform("write", path_)) return false;
    owner_.files[path_].append(data, size);
    return true;
  }

  bool close() override { return owner_.perform("close", path_); }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
};

}  // namespace

bool MemoryFileSystem::perform(const char* operation, const std::string& path) {
  operations.push_back(std::string(operation) + " " + path);
  const bool fails = static_cast<int>(operations.size()) == failOperation;
  if (fails && failByRunningOutOfMemory) throw std::bad_alloc();
  return !fails;
}

std::string MemoryFileSystem::resolve(const std::string& path) const {
  auto link = links.find(path);
  return link == links.end() ? path : link->second;
}

std::unique_ptr<ReadableFile> MemoryFileSystem::openForReading(
    const std::string& path) {
  if (!perform("open", path)) return nullptr;
  auto file = files.find(resolve(path));
  if (file == files.end()) return nullptr;
  return std::make_unique<MemoryReadableFile>(*this, path, file->second);
}

std::unique_ptr<WritableFile> MemoryFileSystem::create(
    const std::string& path) {
  if (!perform("create", path)) return nullptr;
  if (isFolder(path)) return nullptr;
  std::string target = resolve(path);
  files[target].clear();
  return std::make_unique<MemoryWritableFile>(*this, target);
}

bool MemoryFileSystem::sameFile(const std::string& a, const std::string& b) {
  std::string ra = resolve(a);
  return ra == resolve(b) && files.count(ra) != 0;
}

bool MemoryFileSystem::exists(const std::string& path) {
  return files.count(resolve(path)) != 0 || isFolder(path);
}

bool MemoryFileSystem::isFolder(const std::string& path) {
  // "f/" is folder "f", as on a disk.
  const std::string folder =
      path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1)
                                            : path;
  return std::find(directories.begin(), directories.end(), folder) !=
         directories.end();
}

bool MemoryFileSystem::listFiles(const std::string& folder,
                                 std::vector<FileName>* names) {
  names->clear();
  if (!perform("list", folder) || !isFolder(folder)) return false;
  const std::string prefix =
      folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const auto& [name, content] : files) {
    if (name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos) {
      names->push_back({name.substr(prefix.size()), true});
    }
  }
  return true;
}
