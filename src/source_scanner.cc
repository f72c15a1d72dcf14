#include "source_scanner.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_classes.h"
#include "vector_path.h"

namespace {

// Bytes read at once; the buffer grows beyond this only for longer lines.
constexpr std::size_t kReadSize = 256 * 1024;

// A byte 0x1A marks the end of a text file: it and all after it are unread.
constexpr char kEndOfText = '\x1A';

// The shortest Label line that can have a value, counted with its LF:
// "Label=A" and LF. A shorter one leaves the tracks unlabelled.
constexpr std::size_t kShortestLabelLine = 8;

// Returns a buffer for `capacity` bytes of the source, followed by the
// padding that every line promises its readers (zeros, never read as data).
std::unique_ptr<char[]> paddedBuffer(std::size_t capacity) {
  auto buffer =
      std::make_unique_for_overwrite<char[]>(capacity + SourceLine::kPadding);
  std::memset(buffer.get() + capacity, 0, SourceLine::kPadding);
  return buffer;
}

// A line ends at an LF or a 0x1A, and an "L" may begin a "Label": all three
// are stop candidates (byte_classes.h), which Data lines hardly hold, so the
// search skips the blocks of 128 bytes that hold none, and looks at each
// candidate one by one. Returns the first LF or 0x1A of the bytes from
// `p` to `end`, or nullptr, and sets `*sawL` when an "L" lies before it.
// Reads up to 63 bytes past `end` (the buffer's padding).
template <typename Bytes>
[[gnu::always_inline]] inline const char* findLineEndWith(const char* p,
                                                          const char* end,
                                                          bool* sawL) {
  for (;;) {
    while (end - p > 128 && !Bytes::anyStopCandidate128(p)) p += 128;
    // The bytes past `end` do not count.
    const auto left = static_cast<std::size_t>(end - p);
    std::uint64_t hits = Bytes::stopCandidates(p);
    if (left < 64) hits &= (std::uint64_t{1} << left) - 1;
    for (; hits != 0; hits &= hits - 1) {
      const char* at = p + std::countr_zero(hits);
      // With bit 4 cleared, 0x1A reads as LF.
      if ((*at & ~0x10) == '\n') return at;
      if (*at == 'L') *sawL = true;
    }
    if (left <= 64) return nullptr;
    p += 64;
  }
}

// findLineEndWith for each path, each compiled for its instructions as a
// whole. SSSE3 adds nothing to the plain (SSE2) search.
const char* findLineEndPlain(const char* p, const char* end, bool* sawL) {
  return findLineEndWith<byte_classes::PlainBytes>(p, end, sawL);
}

#ifdef TARVENIK2TRK_X86_PATHS
[[gnu::target("avx2,bmi,bmi2")]] const char* findLineEndAvx2(const char* p,
                                                             const char* end,
                                                             bool* sawL) {
  return findLineEndWith<byte_classes::Avx2Bytes>(p, end, sawL);
}
#endif

}  // namespace

SourceScanner::SourceScanner(FileSystem& files)
    : files_(files), findLineEnd_(&findLineEndPlain) {
#ifdef TARVENIK2TRK_X86_PATHS
  switch (vectorPath()) {
    case VectorPath::kAvx2:
      findLineEnd_ = &findLineEndAvx2;
      break;
    case VectorPath::kSsse3:
    case VectorPath::kPlain:
      break;
  }
#endif
}

Status SourceScanner::open(const std::string& name) {
  name_ = name;
  Status opened = files_.openForReading(name, &file_);
  if (!opened.ok()) return opened;
  capacity_ = kReadSize;
  buffer_ = paddedBuffer(capacity_);
  return Status::Ok();
}

bool SourceScanner::refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanFrom_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    // One line fills the whole buffer: make room for the rest of it.
    std::size_t grown = capacity_ * 2;
    auto bigger = paddedBuffer(grown);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  char* fresh = buffer_.get() + end_;
  long long n = file_->read(fresh, capacity_ - end_);
  if (n < 0) {
    status_ = Status::Failure(Status::kCannotRead, name_, file_->error());
    atEnd_ = true;
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return true;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

bool SourceScanner::nextLine(SourceLine* line) {
  if (file_ == nullptr || !status_.ok()) return false;
  for (;;) {
    char* base = buffer_.get();
    const char* found = nullptr;
    if (scanFrom_ != end_) {
      found = findLineEnd_(base + scanFrom_, base + end_, &sawL_);
    }
    if (found != nullptr && *found == kEndOfText) {
      // The end of the text: it and all after it are unread.
      end_ = static_cast<std::size_t>(found - base);
      atEnd_ = true;
      found = nullptr;
    }
    if (found != nullptr) {
      std::size_t length = static_cast<std::size_t>(found - base) - begin_;
      std::size_t textLength = length;
      // CR LF reads as LF; a CR anywhere else stays.
      if (textLength > 0 && base[begin_ + textLength - 1] == '\r') {
        --textLength;
      }
      line->text = std::string_view(base + begin_, textLength);
      line->mayHoldLabel = sawL_;
      sawL_ = false;
      begin_ += length + 1;
      scanFrom_ = begin_;
      ++lineCount_;
      return true;
    }
    scanFrom_ = end_;
    if (atEnd_) {
      if (begin_ == end_) return false;
      line->text = std::string_view(base + begin_, end_ - begin_);
      line->mayHoldLabel = sawL_;
      sawL_ = false;
      begin_ = scanFrom_ = end_;
      ++lineCount_;
      return true;
    }
    if (!refill()) return false;
  }
}

void SourceScanner::applyLabelLine(SourceLine* line) {
  std::string_view text = line->text;
  if (text.find("Label") == std::string_view::npos) return;
  ++labelCount_;
  // The length rule counts the line's LF, also for a last line without one.
  if (text.size() + 1 < kShortestLabelLine) {
    unlabelled_ = true;
    return;
  }
  std::size_t start = text.find_first_not_of('=');
  std::size_t cut = text.find('=', start);
  if (start == std::string_view::npos || cut == std::string_view::npos) {
    unlabelled_ = true;
    return;
  }
  label_.assign(text.substr(cut + 1));
  unlabelled_ = label_.empty();
  line->text = text.substr(0, cut);
}

void SourceScanner::close() {
  if (file_ != nullptr) file_->close();
}
