// The disk, behind a small interface: everything the tool reads or writes
// goes through FileSystem, so that tests can watch every operation and make
// any one of them fail. Transfers are whole buffers; nothing here is called
// per byte or per line.
#ifndef TARVENIK2TRK_FILE_SYSTEM_H_
#define TARVENIK2TRK_FILE_SYSTEM_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

/// A file's name as the tool holds it, used exactly as it is: on POSIX the
/// bytes of the name, on Windows its characters in UTF-8. A name that holds
/// what cannot be carried so (a lone surrogate on Windows, or a character
/// that the ANSI code page lacks in a piped name) is refused, never turned
/// into a look-alike: it is not `exact`, and its bytes show "?" for each
/// such character.
struct FileName {
  std::string bytes;
  bool exact = true;  // the bytes are the name as it was given
};

/// What makes a file the one it is, whatever name it goes by: two names of
/// one file (through links, in another case where the system ignores case,
/// with "./" before it) have the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

/// A file open for reading.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  /// Reads up to `size` bytes into `buffer`; returns how many were read,
  /// 0 at the end of the file, or -1 when the read failed (error() says
  /// why).
  virtual long long read(char* buffer, std::size_t size) = 0;
  /// Returns the system's error code of the last read that failed; 0 when
  /// none failed or the system gave none.
  virtual int error() const = 0;
  /// Closes the file; returns false when the close failed.
  virtual bool close() = 0;
};

/// A new file that takes its name only when it is committed. Until then it
/// has no name or a temporary one (temporaryName()) that no run takes for a
/// source or a track file, and whatever is of that name stays as it was.
/// Destroyed uncommitted, the file is removed. Whatever is handed to write()
/// goes to the system before it returns; nothing is buffered behind the
/// caller's back. No function here throws, so each may be called while
/// unwinding.
///
/// A commit goes: finish() each file as it is written; sync() and keep()
/// each; commit() each; and should one commit() fail, revert() those
/// committed, last first, so that every earlier file has its name back.
class WritableFile {
 public:
  /// Removes the file unless it was committed, and the earlier file's
  /// second name (keep()) unless it is still needed.
  virtual ~WritableFile() = default;
  /// Writes all `size` bytes of `data`; returns false when it could not.
  virtual bool write(const char* data, std::size_t size) = 0;
  /// Starts what was written on its way to the disk and lets go of what
  /// writing held (a descriptor), so that any number of files can wait for
  /// their commit; returns false when it could not.
  virtual bool finish() = 0;
  /// Waits until what was written is on the disk, and gives the file the
  /// permissions of the earlier file of its name (its owner and group too,
  /// where the system lets the program set them); returns false when it
  /// could not.
  virtual bool sync() = 0;
  /// Gives the earlier file of the name, if there is one, a second name of
  /// its own until the commit has ended, so that revert() can give it back
  /// its name. Where the file system has no second names for a file, the
  /// earlier file is not kept, and revert() cannot bring it back. Returns
  /// false when the system refused otherwise.
  virtual bool keep() = 0;
  /// Gives the finished file its name, in place of whatever had it (a
  /// link itself is replaced, never written through); returns false when
  /// it could not. Allocates nothing.
  virtual bool commit() = 0;
  /// Undoes commit(): the earlier file kept has its name back, or, where
  /// there was none, the new file is removed. Returns false when that could
  /// not be done. Allocates nothing.
  virtual bool revert() = 0;
  /// Returns what the file will be once committed (valid after sync()).
  virtual FileIdentity identity() const = 0;
  /// Returns the system's error code of the last call that failed; 0 when
  /// none failed or the system gave none.
  virtual int error() const = 0;
};

/// How many temporary names a block file has (see temporaryName()).
constexpr int kTemporaryNames = 100;

/// How many of the first temporary names of a block file a conversion cut
/// short may have left files under: a new file and an earlier file kept
/// take the first free ones, after the leftovers were removed.
constexpr int kLeftoverNames = 8;

/// Returns temporary name number `number` (0 to kTemporaryNames - 1) of the
/// block file `path` (which ends in ".trk"): `path` with ".~" and two
/// digits in place of ".trk". It is no longer than the block file's, so
/// that it fits wherever that fits, and no pattern of sources ("*.txt") or
/// of track files ("*.trk") takes it.
std::string temporaryName(std::string_view path, int number);

/// The lock of the block files of one stem, held while one run converts a
/// source of that stem (see FileSystem::lock()); released when destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

/// Returns the name of the file that locks the block files of `stemPath`:
/// `stemPath` and ".hMOR.lock", shorter than any block file's name.
std::string lockFileName(std::string_view stemPath);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens the existing regular file `path` for reading, in binary, into
  /// `file`; returns kCannotOpen when it is missing, is not a regular file
  /// or cannot be opened.
  [[nodiscard]] virtual Status openForReading(
      const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;
  /// Creates into `file` a new file, in binary, that replaces `path` when it
  /// is committed (see WritableFile); returns kCannotCreate when it cannot.
  [[nodiscard]] virtual Status create(const std::string& path,
                                      std::unique_ptr<WritableFile>* file) = 0;
  /// Returns ok when a new file could take the name `path` (nothing is
  /// there, or a file or link that may be replaced), kCannotReplace when
  /// the system tells that it could not: a folder of that name, a file that
  /// the user may not write (read-only) or that may not be changed at all
  /// (immutable, append-only), a file that another program holds open, no
  /// permission.
  [[nodiscard]] virtual Status checkReplaceable(const std::string& path) = 0;
  /// Removes the file that a conversion cut short left under the name
  /// `path`, if it is a regular file; anything else of that name (a folder,
  /// a link, a FIFO) is left, and so is a file that cannot be removed.
  virtual void removeLeftover(const std::string& path) = 0;
  /// What lock() did.
  enum class Locking { kLocked, kBusy, kUnavailable };
  /// Locks the block files of `stemPath` against other runs, through the
  /// file lockFileName(`stemPath`), until `lock` is destroyed; the system
  /// lets go of the lock when a program ends in any way. When another run
  /// holds it, waits for it when `wait`, else returns kBusy. Returns
  /// kUnavailable, `lock` unset, where the folder's file system has no locks
  /// or the lock file cannot be made.
  [[nodiscard]] virtual Locking lock(const std::string& stemPath, bool wait,
                                     std::unique_ptr<FileLock>* lock) = 0;
  /// Makes the names that changed in the folder of `path` reach the disk;
  /// does nothing where the system cannot.
  virtual void syncFolder(const std::string& path) = 0;
  /// Sets `identity` to that of the file or folder `path` (through links);
  /// returns false when nothing of that name exists or it cannot be
  /// examined.
  [[nodiscard]] virtual bool identify(const std::string& path,
                                      FileIdentity* identity) = 0;
  /// Returns true when `path` is a folder (through links too).
  virtual bool isFolder(const std::string& path) = 0;
  /// Sets `names` to the names of the regular files directly in folder
  /// `folder` (through links too), in no particular order. Returns false
  /// when the folder cannot be read.
  virtual bool listFiles(const std::string& folder,
                         std::vector<FileName>* names) = 0;
  /// Sets `names` to the files and folders that the last part of `pattern`
  /// matches, as Windows matches ("*" any run of characters, "?" any one,
  /// case ignored), each after the folder part of `pattern` as it stands,
  /// in no particular order. Returns false when the folder cannot be read,
  /// and where the system expands no patterns (POSIX leaves that to the
  /// shell).
  virtual bool listMatches(const std::string& pattern,
                           std::vector<FileName>* names) = 0;
};

/// Returns the machine's own file system. File names are used as the bytes
/// they are: on Windows they are taken as UTF-8.
FileSystem& diskFileSystem();

#endif  // TARVENIK2TRK_FILE_SYSTEM_H_
