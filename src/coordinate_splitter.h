// Splits the coordinates of a Data line: the text after its first five
// bytes ("Data=") is cut at the delimiter bytes "=(),\n" into tokens, and
// the tokens are taken two by two, latitude first. The usual pair is found
// with masks of the delimiter bytes (delimiter_mask.h) in a few bit steps;
// pairs the masks cannot settle at once are taken one byte at a time, the
// same way the plain reference splitBytewise takes every pair.
#ifndef TARVENIK2TRK_COORDINATE_SPLITTER_H_
#define TARVENIK2TRK_COORDINATE_SPLITTER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "delimiter_mask.h"

namespace coordinate_splitter {

/// The bytes at the start of a Data line that hold no coordinate: "Data=".
inline constexpr std::size_t kSkippedBytes = 5;

/// What nextPairBytewise found.
enum class Step { kPair, kEnd, kLoneLatitude };

/// Takes the next pair of tokens from byte `p` of `text` on, one byte at a
/// time, hands it to `visit(latitude, longitude)` and moves `p` past it.
/// Returns kPair, kEnd when no token is left, or kLoneLatitude when the last
/// token has no longitude (it is then left out).
template <typename Visit>
inline Step nextPairBytewise(std::string_view text, std::size_t& p,
                             Visit& visit) {
  using delimiter_mask::isDelimiter;
  const std::size_t size = text.size();
  while (p != size && isDelimiter(text[p])) ++p;
  if (p == size) return Step::kEnd;
  const std::size_t latitude = p;
  while (p != size && !isDelimiter(text[p])) ++p;
  const std::size_t latitudeEnd = p;
  while (p != size && isDelimiter(text[p])) ++p;
  if (p == size) return Step::kLoneLatitude;
  const std::size_t longitude = p;
  while (p != size && !isDelimiter(text[p])) ++p;
  visit(text.substr(latitude, latitudeEnd - latitude),
        text.substr(longitude, p - longitude));
  return Step::kPair;
}

/// Hands each coordinate pair of the Data line `line` to `visit`, one byte
/// at a time: the plain form of the split. Returns false when a lone
/// latitude at the end was left out.
template <typename Visit>
bool splitBytewise(std::string_view line, Visit&& visit) {
  if (line.size() <= kSkippedBytes) return true;
  const std::string_view text = line.substr(kSkippedBytes);
  std::size_t p = 0;
  for (;;) {
    const Step step = nextPairBytewise(text, p, visit);
    if (step != Step::kPair) return step == Step::kEnd;
  }
}

/// The same split with the delimiter masks taken by `Mask` (one of those of
/// delimiter_mask.h). Returns false when a lone latitude was left out.
template <typename Mask, typename Visit>
[[gnu::always_inline]] inline bool splitWith(std::string_view line,
                                             Visit& visit) {
  if (line.size() <= kSkippedBytes) return true;
  const std::string_view text = line.substr(kSkippedBytes);
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  // `window` holds the mask of the 64 bytes from `base`, and p stays within
  // its first half. Where a pair begins at p, the mask changes four times
  // after p in the usual case, "35.123456,139.123456),(": at the end of the
  // latitude, at the start and the end of the longitude, and at the next
  // latitude. The masks are taken at fixed steps ahead of p, so that finding
  // a pair never waits for the load of the bytes it is in.
  std::size_t base = 0;
  std::uint64_t window =
      Mask::at(bytes, size, 0) | std::uint64_t{Mask::at(bytes, size, 32)} << 32;
  std::size_t p = 0;
  for (;;) {
    if (p >= size) return true;  // only whole pairs were taken
    if (p - base >= 32) {
      if (p - base >= 64) {
        base = p;
        window = Mask::at(bytes, size, p) |
                 std::uint64_t{Mask::at(bytes, size, p + 32)} << 32;
      } else {
        base += 32;
        window = window >> 32 | std::uint64_t{Mask::at(bytes, size, base + 32)}
                                    << 32;
      }
    }
    const unsigned offset = static_cast<unsigned>(p - base);
    const std::uint64_t delimiters = window >> offset;
    if (delimiters & 1) {  // p is on delimiters: pass over them
      p += static_cast<unsigned>(std::countr_one(delimiters));
      continue;
    }
    const std::uint64_t c1 = delimiters ^ (delimiters << 1);
    const std::uint64_t c2 = c1 & (c1 - 1);
    const std::uint64_t c3 = c2 & (c2 - 1);
    const std::uint64_t c4 = c3 & (c3 - 1);
    // The bits beyond the window are zero, as if their bytes were no
    // delimiters. That can only add a change from delimiter to other byte
    // right at the window's end, which the next latitude's start c4 may
    // then be: a place after a delimiter, from where the scan goes on as
    // well. The other three changes come before it, so they are real.
    if (c4 != 0) {
      const auto latitudeEnd = static_cast<unsigned>(std::countr_zero(c1));
      const auto longitudeStart = static_cast<unsigned>(std::countr_zero(c2));
      const auto longitudeEnd = static_cast<unsigned>(std::countr_zero(c3));
      visit(std::string_view(bytes + p, latitudeEnd),
            std::string_view(bytes + p + longitudeStart,
                             longitudeEnd - longitudeStart));
      p += static_cast<unsigned>(std::countr_zero(c4));
      continue;
    }
    // The last pair of a line, and pairs with long tokens or long runs of
    // delimiters, are taken one byte at a time.
    const Step step = nextPairBytewise(text, p, visit);
    if (step != Step::kPair) return step == Step::kEnd;
  }
}

#ifdef TARVENIK2TRK_AVX2_MASK
/// splitWith<Avx2Mask>, compiled for AVX2 and BMI as a whole so that the
/// mask steps are inlined into it.
template <typename Visit>
[[gnu::target("avx2,bmi,bmi2")]] bool splitAvx2(std::string_view line,
                                                Visit& visit) {
  return splitWith<delimiter_mask::Avx2Mask>(line, visit);
}
#endif

/// Hands each coordinate pair of the Data line `line` to
/// `visit(latitude, longitude)`, with the fastest masks the processor
/// offers. Returns false when a lone latitude at the end was left out.
template <typename Visit>
bool split(std::string_view line, Visit&& visit) {
#ifdef TARVENIK2TRK_AVX2_MASK
  if (delimiter_mask::hasAvx2()) return splitAvx2(line, visit);
#endif
  return splitWith<delimiter_mask::PortableMask>(line, visit);
}

}  // namespace coordinate_splitter

#endif  // TARVENIK2TRK_COORDINATE_SPLITTER_H_
