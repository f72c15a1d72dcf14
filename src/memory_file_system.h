// An in-memory FileSystem for tests and fuzzing. It records every operation
// in order, can make any single one of them fail, and can hand out reads in
// small pieces to exercise every split of the source across reads.
#ifndef TARVENIK2TRK_MEMORY_FILE_SYSTEM_H_
#define TARVENIK2TRK_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "file_system.h"

class MemoryFileSystem : public FileSystem {
 public:
  /// The files by name; a test puts sources here and reads results back.
  std::map<std::string, std::string> files;

  /// Names that are the same file as another (a link): alias to target.
  std::map<std::string, std::string> links;

  /// Folders, by name without a "/" at the end: a file "f/x" of `files`
  /// lies directly in folder "f" (named "f" or "f/"), and one of "x" in
  /// folder "".
  std::vector<std::string> directories;

  /// Whether a "\\" in a name looked up is taken as "/", as Windows takes
  /// it.
  bool backslashSeparates = false;

  /// The most bytes one read hands out.
  std::size_t readPieceSize = static_cast<std::size_t>(-1);

  /// The number (from 1) of the operation that fails; 0 for none.
  int failOperation = 0;
  /// The number of a second operation that fails by an error; 0 for none.
  int failAlso = 0;

  /// Whether that operation fails by throwing std::bad_alloc, as the
  /// standard library does when memory runs out.
  bool failByRunningOutOfMemory = false;

  /// The lock files (lockFileName()) that a run holds: one put here by a
  /// test is another run's, which lock() waits for by taking it over.
  std::set<std::string> heldLocks;

  /// Every operation so far, as "open NAME", "read NAME", "close NAME"
  /// (a source), "lock NAME" (of a lock file), "create NAME", "write NAME",
  /// "finish NAME", "check NAME" (checkReplaceable()), "sync NAME", "keep
  /// NAME", "replace NAME" (a commit), "revert NAME", "sync-folder NAME",
  /// "remove NAME" (removeLeftover(), of a leftover that is there) or "list
  /// NAME" (listFiles() and listMatches()); NAME is a block file's for the
  /// operations of a new file. Looking a name up, as identify() and
  /// isFolder() do, is no operation; neither is the removal of a new file
  /// that was not committed, or of an earlier file's second name.
  std::vector<std::string> operations;

  /// The system's error code of every failure made to happen.
  static constexpr int kInjectedError = 5;  // EIO

  /// A new file is kept under the first free temporaryName() in `files`
  /// until its commit moves it to its own name (replacing a link there, not
  /// its target); keep() copies the earlier file (or link) to the next free
  /// one.
  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file) override;
  Status create(const std::string& path,
                std::unique_ptr<WritableFile>* file) override;
  /// A folder of that name cannot be replaced.
  Status checkReplaceable(const std::string& path) override;
  void removeLeftover(const std::string& path) override;
  /// A failed "lock" is a file system without locks.
  Locking lock(const std::string& stemPath, bool wait,
               std::unique_ptr<FileLock>* lock) override;
  /// A failure is as if there were none: nothing tells of it.
  void syncFolder(const std::string& path) override;
  /// A file's identity is its name once links are followed: the first
  /// name identified is 1, the next new one 2, and so on.
  bool identify(const std::string& path, FileIdentity* identity) override;
  bool isFolder(const std::string& path) override;
  bool listFiles(const std::string& folder,
                 std::vector<FileName>* names) override;
  /// Matches as Windows does, with A to Z the same as a to z; the folder
  /// part ends at the last "/".
  bool listMatches(const std::string& pattern,
                   std::vector<FileName>* names) override;

  /// Records `operation` on `path`; returns false when it is to fail.
  bool perform(const char* operation, const std::string& path);

  /// Moves the file (or link) `from`, with its identity, to the name `to`,
  /// in place of whatever had it.
  void move(const std::string& from, const std::string& to);

  /// Returns the first temporary name of block file `path` that nothing
  /// has, or "" where all kTemporaryNames are had.
  std::string freeTemporaryName(const std::string& path);

  /// Returns `path` with its separators as `files` spells them.
  std::string separated(const std::string& path) const;

 private:
  /// Returns the name of the file `path` stands for.
  std::string resolve(const std::string& path) const;

  /// Returns `path` separated, without a "/" at its end ("f/" is folder
  /// "f").
  std::string folderName(const std::string& path) const;

  std::map<std::string, std::uint64_t> identities_;
  std::uint64_t lastIdentity_ = 0;
};

#endif  // TARVENIK2TRK_MEMORY_FILE_SYSTEM_H_
