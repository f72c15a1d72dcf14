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
#include <vector>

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
  /// 0 at the end of the file, or -1 when the read failed.
  virtual long long read(char* buffer, std::size_t size) = 0;
  /// Closes the file; returns false when the close failed.
  virtual bool close() = 0;
};

/// A file open for writing. Whatever is handed to write() goes to the file
/// before it returns; nothing is buffered behind the caller's back. Neither
/// write() nor close() throws, so both may be called while unwinding.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  /// Writes all `size` bytes of `data`; returns false when it could not.
  virtual bool write(const char* data, std::size_t size) = 0;
  /// Closes the file; returns false when the close failed.
  virtual bool close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens the existing regular file `path` for reading, in binary; returns
  /// null when it is missing, is not a regular file or cannot be opened.
  virtual std::unique_ptr<ReadableFile> openForReading(
      const std::string& path) = 0;
  /// Creates `path` empty, replacing any file of that name, in binary;
  /// returns null when it cannot be created.
  virtual std::unique_ptr<WritableFile> create(const std::string& path) = 0;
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
