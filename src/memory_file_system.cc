#include "memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "name_pattern.h"
#include "name_rules.h"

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

std::string MemoryFileSystem::separated(const std::string& path) const {
  std::string name = path;
  if (backslashSeparates) std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string MemoryFileSystem::resolve(const std::string& path) const {
  const std::string name = separated(path);
  auto link = links.find(name);
  return link == links.end() ? name : link->second;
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

bool MemoryFileSystem::identify(const std::string& path,
                                FileIdentity* identity) {
  const std::string target = isFolder(path) ? folderName(path) : resolve(path);
  if (!isFolder(path) && files.count(target) == 0) return false;
  auto [entry, added] = identities_.emplace(target, identities_.size() + 1);
  *identity = {0, entry->second};
  return true;
}

std::string MemoryFileSystem::folderName(const std::string& path) const {
  std::string name = separated(path);
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

bool MemoryFileSystem::isFolder(const std::string& path) {
  return std::find(directories.begin(), directories.end(),
                   folderName(path)) != directories.end();
}

bool MemoryFileSystem::listFiles(const std::string& folder,
                                 std::vector<FileName>* names) {
  names->clear();
  if (!perform("list", folder) || !isFolder(folder)) return false;
  const std::string base = folderName(folder);
  const std::string prefix = base.empty() ? base : base + "/";
  for (const auto& [name, content] : files) {
    if (name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos) {
      names->push_back({name.substr(prefix.size()), true});
    }
  }
  return true;
}

bool MemoryFileSystem::listMatches(const std::string& pattern,
                                   std::vector<FileName>* names) {
  names->clear();
  const std::size_t slash = pattern.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string_view last = std::string_view(pattern).substr(folder.size());
  if (!perform("list", pattern)) return false;
  auto sameIgnoringCase = [](char a, char b) {
    return asciiLower(a) == asciiLower(b);
  };
  auto take = [&](const std::string& path) {
    if (path.compare(0, folder.size(), folder) != 0) return;
    const std::string_view name = std::string_view(path).substr(folder.size());
    if (!name.empty() && name.find('/') == std::string_view::npos &&
        matchesPattern(last, name, sameIgnoringCase)) {
      names->push_back({path, true});
    }
  };
  for (const auto& [path, content] : files) take(path);
  for (const std::string& path : directories) take(path);
  return true;
}
