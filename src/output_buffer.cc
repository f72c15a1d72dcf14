/*
 * Gathers bytes in one heap buffer and hands them to the open WritableFile in blocks; after the
 * first failure recorded in status_, nothing more is written or finished.
 */
#include "output_buffer.h"

#include <utility>

OutputBuffer::OutputBuffer()
    : buffer_(std::make_unique_for_overwrite<char[]>(kSize)),
      cursor_(buffer_.get()),
      limit_(buffer_.get() + kSize) {}

void OutputBuffer::open(WritableFile* file, std::string name) {
  file_ = file;
  fileName_ = std::move(name);
}

const Status& OutputBuffer::close() {
  flush();
  if (file_ != nullptr) {
    // Finish is skipped after a failure, and clearing file_ makes a second close() only return the
    // status.
    if (status_.ok() && !file_->finish()) failed();
    file_ = nullptr;
  }
  return status_;
}

void OutputBuffer::makeRoom(std::size_t size) {
  flush();
  // flush() has left the cursor at the buffer's start, so this growth happens only when `size`
  // exceeds the whole buffer.
  if (static_cast<std::size_t>(limit_ - cursor_) < size) {
    // A single line larger than the whole buffer (a huge label or
    // coordinate): the buffer grows to hold it.
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    cursor_ = buffer_.get();
    limit_ = cursor_ + size;
  }
}

void OutputBuffer::flush() {
  const auto used = static_cast<std::size_t>(cursor_ - buffer_.get());
  // The cursor is reset before the write, so the bytes are dropped when there is no file or a
  // failure has stopped the output.
  cursor_ = buffer_.get();
  if (used != 0 && file_ != nullptr && status_.ok() &&
      !file_->write(buffer_.get(), used)) {
    failed();
  }
}

void OutputBuffer::failed() {
  fail(Status::Failure(Status::kCannotWrite, fileName_, file_->error()));
}
