#include "memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "name_pattern.h"
#include "ascii_case.h"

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

  int error() const override { return MemoryFileSystem::kInjectedError; }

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
      : owner_(owner),
        path_(std::move(path)),
        temporary_(temporaryName(path_)) {}

  ~MemoryWritableFile() override {
    if (!committed_) owner_.files.erase(temporary_);
  }

  bool write(const char* data, std::size_t size) override {
    if (!owner_.perform("write", path_)) return false;
    owner_.files[temporary_].append(data, size);
    return true;
  }

  bool finish() override { return owner_.perform("finish", path_); }

  bool commit() override {
    if (!owner_.perform("replace", path_)) {
      owner_.files.erase(temporary_);
      return false;
    }
    auto file = owner_.files.extract(temporary_);
    file.key() = path_;
    owner_.files.erase(path_);
    owner_.files.insert(std::move(file));
    owner_.links.erase(path_);
    owner_.renew(path_);
    committed_ = true;
    return true;
  }

  int error() const override { return MemoryFileSystem::kInjectedError; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  std::string temporary_;
  bool committed_ = false;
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

Status MemoryFileSystem::openForReading(const std::string& path,
                                        std::unique_ptr<ReadableFile>* file) {
  if (!perform("open", path)) {
    return Status::Failure(Status::kCannotOpen, path, kInjectedError);
  }
  auto found = files.find(resolve(path));
  if (found == files.end()) {
    return Status::Failure(Status::kCannotOpen, path, 2);  // ENOENT
  }
  *file = std::make_unique<MemoryReadableFile>(*this, path, found->second);
  return Status::Ok();
}

Status MemoryFileSystem::create(const std::string& path,
                                std::unique_ptr<WritableFile>* file) {
  if (!perform("create", path) || isFolder(temporaryName(path))) {
    return Status::Failure(Status::kCannotCreate, path, kInjectedError);
  }
  const std::string name = separated(path);
  files[temporaryName(name)].clear();
  *file = std::make_unique<MemoryWritableFile>(*this, name);
  return Status::Ok();
}

Status MemoryFileSystem::checkReplaceable(const std::string& path) {
  if (!perform("check", path) || isFolder(path)) {
    return Status::Failure(Status::kCannotReplace, path, kInjectedError);
  }
  return Status::Ok();
}

void MemoryFileSystem::removeLeftover(const std::string& path) {
  const std::string leftover = temporaryName(separated(path));
  if (files.count(leftover) != 0 && perform("remove", path)) {
    files.erase(leftover);
  }
}

bool MemoryFileSystem::identify(const std::string& path,
                                FileIdentity* identity) {
  const std::string target = isFolder(path) ? folderName(path) : resolve(path);
  if (!isFolder(path) && files.count(target) == 0) return false;
  auto [entry, added] = identities_.emplace(target, lastIdentity_ + 1);
  if (added) ++lastIdentity_;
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
