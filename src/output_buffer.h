// OutputBuffer is a file written through one large buffer: bytes are
// gathered in memory and handed to the file in big blocks. The first
// failure, of a write, a finish or one its owner records, sticks: nothing is
// written after it, and it is what status() reports.
#ifndef TARVENIK2TRK_OUTPUT_BUFFER_H_
#define TARVENIK2TRK_OUTPUT_BUFFER_H_

#include <cstddef>
#include <memory>
#include <string>

#include "file_system.h"
#include "status.h"

class OutputBuffer {
 public:
  /// Bytes gathered before they are written to the file.
  static constexpr std::size_t kSize = 1024 * 1024;

  OutputBuffer();

  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  /// Returns the first failure so far, or ok.
  [[nodiscard]] const Status& status() const { return status_; }

  /// Records `failure` unless an earlier failure is recorded.
  void fail(Status failure) {
    if (status_.ok()) status_ = std::move(failure);
  }

  /// Returns true while a file is open.
  bool isOpen() const { return file_ != nullptr; }

  /// Makes `file`, named `name` in a failure, the file the bytes go to; it
  /// must live until close().
  void open(WritableFile* file, std::string name);

  /// Writes out all that is buffered and finishes the file (see
  /// WritableFile::finish()). Returns the first failure so far, kCannotWrite
  /// naming the file when this write or finish failed.
  [[nodiscard]] const Status& close();

  /// Returns room for `size` more bytes, writing out what the buffer holds
  /// first when they would not fit.
  char* room(std::size_t size) {
    if (static_cast<std::size_t>(limit_ - cursor_) < size) makeRoom(size);
    char* p = cursor_;
    cursor_ += size;
    return p;
  }

  /// Writes out what the buffer holds, and grows it when `size` bytes
  /// would still not fit, so that at least `size` bytes follow cursor().
  void makeRoom(std::size_t size);

  /// Returns where the next byte goes.
  char* cursor() const { return cursor_; }
  /// Returns the end of the buffer.
  char* limit() const { return limit_; }
  /// Takes the bytes up to `cursor`, which lies between cursor() and
  /// limit(), as written.
  void setCursor(char* cursor) { cursor_ = cursor; }

 private:
  /// Hands the buffered bytes to the file (unless there is none or a
  /// failure stopped the output), empties the buffer, and records a
  /// failure.
  void flush();

  /// Records a failure of the file's last write or finish.
  void failed();

  WritableFile* file_ = nullptr;
  std::string fileName_;
  Status status_;

  // Bytes from the buffer's start up to cursor_ wait to be written; limit_
  // is its end.
  std::unique_ptr<char[]> buffer_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
};

#endif  // TARVENIK2TRK_OUTPUT_BUFFER_H_
