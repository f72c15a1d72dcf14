/*
 * Keeps every file, link and folder in the owner's public maps and works through three file
 * objects that act on them. A reader copies a file's content when it is opened, so later changes
 * to `files` do not reach it. A writer fills a temporary name that commit() moves onto the real
 * name, and keep() copies an earlier file to a second name so that revert() can move it back. Each
 * recorded operation passes through perform() before it changes anything, so a test can fail any
 * single step of a run by its number.
 */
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

  // Hands out at most readPieceSize bytes and moves the offset by as many; at the end the
  // remaining size is 0, so the read returns 0. Example: 10 bytes with readPieceSize 4 come out as
  // 4, 4, 2, then 0. A failed read moves nothing.
  long long read(char* buffer, std::size_t size) override {
    if (!owner_.perform("read", path_)) return -1;
    std::size_t n =
        std::min({size, owner_.readPieceSize, content_.size() - offset_});
    std::memcpy(buffer, content_.data() + offset_, n);
    offset_ += n;
    return static_cast<long long>(n);
  }

  // Every failure here is one that perform() made happen, so the error is always the injected one.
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
  MemoryWritableFile(MemoryFileSystem& owner, std::string path,
                     std::string temporary)
      : owner_(owner), path_(std::move(path)), temporary_(std::move(temporary)) {}

  // A new file that was never committed leaves no trace in `files`. The earlier file's second name
  // is erased unless revert() moved it back or gave it up, both of which clear kept_.
  ~MemoryWritableFile() override {
    if (!committed_) owner_.files.erase(temporary_);
    if (!kept_.empty()) {
      owner_.files.erase(kept_);
      owner_.links.erase(kept_);
    }
  }

  bool write(const char* data, std::size_t size) override {
    if (!owner_.perform("write", path_)) return false;
    // The entry was made empty by create(), so writes append in order.
    owner_.files[temporary_].append(data, size);
    return true;
  }

  bool finish() override { return owner_.perform("finish", path_); }

  bool sync() override {
    // The identity is taken from the temporary name; move() carries it along when commit() gives
    // the file its own name.
    return owner_.perform("sync", path_) &&
           owner_.identify(temporary_, &identity_);
  }

  bool keep() override {
    if (!owner_.perform("keep", path_)) return false;
    // An earlier file is a plain file or a link under the same name. Its second name comes from
    // the same pool as create()'s temporaries, whose first free one the new file already holds:
    // with no other names taken, create() gets temporaryName(path, 0) and keep() gets number 1. A
    // link is copied as a link to the same target, not as its target's content.
    hadEarlier_ =
        owner_.files.count(path_) != 0 || owner_.links.count(path_) != 0;
    if (!hadEarlier_) return true;
    kept_ = owner_.freeTemporaryName(path_);
    if (kept_.empty()) return false;  // every second name taken, as on disk
    if (owner_.links.count(path_) != 0) {
      owner_.links[kept_] = owner_.links[path_];
    } else {
      owner_.files[kept_] = owner_.files[path_];
    }
    return true;
  }

  bool commit() override {
    if (!owner_.perform("replace", path_)) return false;
    // Replaces whatever had path_, a link included but not the link's target.
    owner_.move(temporary_, path_);
    committed_ = true;
    return true;
  }

  bool revert() override {
    // Before a commit there is nothing to undo, and no operation is recorded.
    if (!committed_) return true;
    if (!owner_.perform("revert", path_)) {
      kept_.clear();  // all that is left of the earlier file: it stays
      return false;
    }
    if (hadEarlier_) {
      // Moving the second name back also erases the new content at path_.
      owner_.move(kept_, path_);
      kept_.clear();
    } else {
      owner_.files.erase(path_);
    }
    committed_ = false;
    return true;
  }

  FileIdentity identity() const override { return identity_; }

  int error() const override { return MemoryFileSystem::kInjectedError; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  std::string temporary_;
  std::string kept_;  // the earlier file's second name, once kept
  FileIdentity identity_;
  bool hadEarlier_ = false;
  // Decides both what the destructor erases and whether revert() has anything to undo.
  bool committed_ = false;
};

class MemoryFileLock : public FileLock {
 public:
  MemoryFileLock(MemoryFileSystem& owner, std::string name)
      : owner_(owner), name_(std::move(name)) {}
  // Frees the name so that a later lock() of the same stem finds it unheld.
  ~MemoryFileLock() override { owner_.heldLocks.erase(name_); }

 private:
  MemoryFileSystem& owner_;
  std::string name_;
};

}  // namespace

// Operations are numbered from 1 by their place in `operations`, and a failing one is recorded
// too. Example: failOperation 3 fails the third operation, by throwing when
// failByRunningOutOfMemory is set; failAlso fails its operation only by returning false.
bool MemoryFileSystem::perform(const char* operation, const std::string& path) {
  operations.push_back(std::string(operation) + " " + path);
  const int number = static_cast<int>(operations.size());
  const bool fails = number == failOperation;
  if (fails && failByRunningOutOfMemory) throw std::bad_alloc();
  return !fails && number != failAlso;
}

std::string MemoryFileSystem::separated(const std::string& path) const {
  std::string name = path;
  if (backslashSeparates) std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Follows one link only; a target is not looked up again.
std::string MemoryFileSystem::resolve(const std::string& path) const {
  const std::string name = separated(path);
  auto link = links.find(name);
  return link == links.end() ? name : link->second;
}

Status MemoryFileSystem::openForReading(const std::string& path,
                                        std::unique_ptr<ReadableFile>* file) {
  // The injected failure comes before the lookup, so even an existing file can fail to open; a
  // name that is not there gives error 2.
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
  if (!perform("create", path)) {
    return Status::Failure(Status::kCannotCreate, path, kInjectedError);
  }
  const std::string name = separated(path);
  std::string temporary = freeTemporaryName(name);
  if (temporary.empty()) {
    return Status::Failure(Status::kCannotCreate, path, 17);  // EEXIST
  }
  // The empty entry is made at once, so the same temporary name is not handed to a second create()
  // or to keep().
  files[temporary].clear();
  *file = std::make_unique<MemoryWritableFile>(*this, name, std::move(temporary));
  return Status::Ok();
}

std::string MemoryFileSystem::freeTemporaryName(const std::string& path) {
  for (int number = 0; number < kTemporaryNames; ++number) {
    std::string name = temporaryName(path, number);
    // A name is taken when a file, a link or a folder has it; numbers 0 to kTemporaryNames - 1 are
    // tried in order.
    if (files.count(name) == 0 && links.count(name) == 0 && !isFolder(name)) {
      return name;
    }
  }
  return std::string();
}

void MemoryFileSystem::move(const std::string& from, const std::string& to) {
  // Whatever had `to` goes first, in all three maps; if `from` has neither file nor link, `to` is
  // simply left empty.
  files.erase(to);
  links.erase(to);
  identities_.erase(to);
  if (auto file = files.extract(from)) {
    file.key() = to;
    files.insert(std::move(file));
  }
  if (auto link = links.extract(from)) {
    link.key() = to;
    links.insert(std::move(link));
  }
  if (auto identity = identities_.extract(from)) {
    identity.key() = to;
    identities_.insert(std::move(identity));
  }
}

Status MemoryFileSystem::checkReplaceable(const std::string& path) {
  if (!perform("check", path) || isFolder(path)) {
    return Status::Failure(Status::kCannotReplace, path, kInjectedError);
  }
  return Status::Ok();
}

void MemoryFileSystem::removeLeftover(const std::string& path) {
  const std::string leftover = separated(path);
  // perform() is reached last, so a leftover that is absent, or is a link, records nothing and
  // takes no operation number.
  if (files.count(leftover) != 0 && links.count(leftover) == 0 &&
      perform("remove", path)) {
    files.erase(leftover);
  }
}

FileSystem::Locking MemoryFileSystem::lock(const std::string& stemPath,
                                           bool wait,
                                           std::unique_ptr<FileLock>* lock) {
  const std::string name = separated(lockFileName(stemPath));
  if (!perform("lock", name)) return Locking::kUnavailable;
  // With `wait`, a held name is taken over at once: the set keeps one entry, which the new lock's
  // destructor erases.
  if (heldLocks.count(name) != 0 && !wait) return Locking::kBusy;
  heldLocks.insert(name);
  *lock = std::make_unique<MemoryFileLock>(*this, name);
  return Locking::kLocked;
}

void MemoryFileSystem::syncFolder(const std::string& path) {
  // The result is dropped.
  static_cast<void>(perform("sync-folder", path));
}

bool MemoryFileSystem::identify(const std::string& path,
                                FileIdentity* identity) {
  // A folder is identified by its name without a final "/", a file by the name its links lead to;
  // a name with no file is not identified.
  const std::string target = isFolder(path) ? folderName(path) : resolve(path);
  if (!isFolder(path) && files.count(target) == 0) return false;
  // A number is given only on the first identification. Example: "a" gives 1, "b" gives 2, "a"
  // again 1, and a link to "a" 1 as well.
  auto [entry, added] = identities_.emplace(target, lastIdentity_ + 1);
  if (added) ++lastIdentity_;
  *identity = {0, entry->second};
  return true;
}

std::string MemoryFileSystem::folderName(const std::string& path) const {
  std::string name = separated(path);
  // "f/" becomes "f", while "/" alone stays as it is.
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
  // Only files lying directly in the folder are listed, by their names within it: from "f", "f/x"
  // is listed as "x" and "f/g/y" not at all. Folder "" lists every name without a "/". Links and
  // folders are not listed.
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
      // Names are listed whole, with their folder part.
      names->push_back({path, true});
    }
  };
  for (const auto& [path, content] : files) take(path);
  // Folders are matched as well as files; links are not.
  for (const std::string& path : directories) take(path);
  return true;
}
