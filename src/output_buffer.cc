#include "output_buffer.h"

#include <utility>

OutputBuffer::OutputBuffer()
    : buffer_(std::make_unique_for_overwrite<char[]>(kSize)),
      cursor_(buffer_.get()),
      limit_(buffer_.get() + kSize) {}

void OutputBuffer::open(std::unique_ptr<WritableFile> file,
                        std::string name) {
  file_ = std::move(file);
  fileName_ = std::move(name);
}

const Status& OutputBuffer::close() {
  flush();
  if (file_ != nullptr) {
    bool closed = file_->close();
    file_.reset();
    if (!closed) fail(Status::Failure(Status::kCannotWrite, fileName_));
  }
  return status_;
}

void OutputBuffer::closeQuietly() {
  if (file_ == nullptr) return;
  static_cast<void>(writeBuffered());
  static_cast<void>(file_->close());
  file_.reset();
}

void OutputBuffer::makeRoom(std::size_t size) {
  flush();
  if (static_cast<std::size_t>(limit_ - cursor_) < size) {
    // A single line larger than the whole buffer (a huge label or
    // coordinate): the buffer grows to hold it.
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    cursor_ = buffer_.get();
    limit_ = cursor_ + size;
  }
}

bool OutputBuffer::writeBuffered() {
  const auto used = static_cast<std::size_t>(cursor_ - buffer_.get());
  cursor_ = buffer_.get();
  return used == 0 || file_ == nullptr || !status_.ok() ||
         file_->write(buffer_.get(), used);
}

void OutputBuffer::flush() {
  if (!writeBuffered()) fail(Status::Failure(Status::kCannotWrite, fileName_));
}
