// Outcome of an operation that can fail, carried as a value instead of an
// exception. A failed status names the file it concerns, so that the one
// message shown to the user can say which file it was, and keeps the
// system's own error code, so that a person can be told why.
#ifndef TARVENIK2TRK_STATUS_H_
#define TARVENIK2TRK_STATUS_H_

#include <string>
#include <utility>

struct [[nodiscard]] Status {
  enum Code {
    kOk,
    kCannotOpen,    // the source is missing or not a readable regular file,
                    // or a folder named cannot be read
    kNoSource,      // a folder named holds no .txt file, or a pattern
                    // matches nothing
    kCannotRead,    // reading the open source failed
    kCannotCreate,  // a track file could not be created
    kCannotWrite,   // writing or closing a track file failed
    kIsSource,      // a track file to be created is a source of the run
    kOutOfMemory,   // no memory was left for a line of the source, for the
                    // typed name, or for the names of a folder or pattern
    kCannotReplace,   // a finished track file could not take the place of
                      // the earlier one of its name
    kSameTrackFiles,  // two sources of the run would write the same track
                      // files
  };

  Code code = kOk;
  std::string file;  // the file the failure concerns; empty when ok
  int error = 0;     // the system's error code (errno on POSIX, a Windows
                     // error code on Windows); 0 when the system gave none

  [[nodiscard]] bool ok() const { return code == kOk; }
  bool operator==(const Status&) const = default;
  [[nodiscard]] static Status Ok() { return Status(); }
  [[nodiscard]] static Status Failure(Code code, std::string file,
                                      int error = 0) {
    Status s;
    s.code = code;
    s.file = std::move(file);
    s.error = error;
    return s;
  }
};

#endif  // TARVENIK2TRK_STATUS_H_
