#include "source_scanner.h"

#include <cstring>

#include "delimiter_mask.h"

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

// Where the search for a line end stopped, and whether an "L" lies before.
struct LineEnd {
  const char* at;  // the first LF or 0x1A, or nullptr when there is none
  bool sawL;
};

// Returns the first LF or 0x1A of the bytes from `p` to `end`, and whether
// an "L" lies before it, with the C library's searches.
LineEnd findLineEnd(const char* p, const char* end) {
  const auto size = static_cast<std::size_t>(end - p);
  const char* at = static_cast<const char*>(std::memchr(p, '\n', size));
  const char* stop = at != nullptr ? at : end;
  if (const void* mark =
          std::memchr(p, kEndOfText, static_cast<std::size_t>(stop - p))) {
    at = stop = static_cast<const char*>(mark);
  }
  return {at, std::memchr(p, 'L', static_cast<std::size_t>(stop - p)) !=
                  nullptr};
}

#ifdef TARVENIK2TRK_AVX2_MASK
typedef char Chars __attribute__((vector_size(32)));

// Returns the mask of the top bits of the bytes of `low` and then `high`.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t bitsOf(
    Chars low, Chars high) {
  return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(low)) |
         std::uint64_t{static_cast<std::uint32_t>(
             __builtin_ia32_pmovmskb256(high))}
             << 32;
}

// With bit 4 cleared, LF and 0x1A read as LF and a backslash as "L". Entry
// n of this table is the one of those whose low nibble is n, or 0x80 (no
// byte with bit 4 cleared and its top bit set is looked up as itself).
constexpr Chars kStopsByNibble = {
    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n',
    -128, 'L',  -128, -128, -128, -128, -128, -128, -128, -128, -128,
    -128, -128, -128, -128, '\n', -128, 'L',  -128, -128, -128};
constexpr Chars kWithoutBit4 = {
    -17, -17, -17, -17, -17, -17, -17, -17, -17, -17, -17,
    -17, -17, -17, -17, -17, -17, -17, -17, -17, -17, -17,
    -17, -17, -17, -17, -17, -17, -17, -17, -17, -17};

// Returns whether each of the 32 bytes at `p` is LF, 0x1A, "L" or a
// backslash: one lookup of its low nibble in a table (VPSHUFB), as in
// delimiter_mask.h.
[[gnu::target("avx2"), gnu::always_inline]] inline Chars stopsAt(
    const char* p) {
  Chars bytes;
  std::memcpy(&bytes, p, 32);
  bytes &= kWithoutBit4;
  return __builtin_ia32_pshufb256(kStopsByNibble, bytes) == bytes;
}

// The same as findLineEnd in one pass, 128 bytes at a time and then 64.
// Reads up to 63 bytes past `end` (the buffer's padding). The search goes
// on past an "L" or a backslash.
[[gnu::target("avx2,bmi,bmi2")]] LineEnd findLineEndAvx2(const char* p,
                                                         const char* end) {
  bool sawL = false;
  for (;;) {
    while (end - p > 128 &&
           __builtin_ia32_pmovmskb256(stopsAt(p) | stopsAt(p + 32) |
                                      stopsAt(p + 64) | stopsAt(p + 96)) ==
               0) {
      p += 128;
    }
    // The bytes past `end` do not count.
    const auto left = static_cast<std::size_t>(end - p);
    std::uint64_t hits = bitsOf(stopsAt(p), stopsAt(p + 32));
    if (left < 64) hits &= (std::uint64_t{1} << left) - 1;
    for (; hits != 0; hits &= hits - 1) {
      const char* at = p + __builtin_ctzll(hits);
      if ((*at & ~0x10) == '\n') return {at, sawL};
      sawL = sawL || *at == 'L';
    }
    if (left <= 64) return {nullptr, sawL};
    p += 64;
  }
}
#endif

}  // namespace

SourceScanner::SourceScanner(FileSystem& files)
    : files_(files)
#ifdef TARVENIK2TRK_AVX2_MASK
      ,
      avx2_(delimiter_mask::hasAvx2())
#endif
{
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
    LineEnd found{nullptr, false};
    if (scanFrom_ != end_) {
#ifdef TARVENIK2TRK_AVX2_MASK
      found = avx2_ ? findLineEndAvx2(base + scanFrom_, base + end_)
                    : findLineEnd(base + scanFrom_, base + end_);
#else
      found = findLineEnd(base + scanFrom_, base + end_);
#endif
    }
    sawL_ = sawL_ || found.sawL;
    if (found.at != nullptr && *found.at == kEndOfText) {
      // The end of the text: it and all after it are unread.
      end_ = static_cast<std::size_t>(found.at - base);
      atEnd_ = true;
      found.at = nullptr;
    }
    if (found.at != nullptr) {
      std::size_t length =
          static_cast<std::size_t>(found.at - base) - begin_;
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
