// Splits the coordinates of a Data line: the text after its first five
// bytes ("Data=") is cut at the delimiter bytes "=(),\n" into tokens, and
// the tokens are taken two by two, latitude first.
//
// The text is read in blocks of 64 bytes, each classified once: its mask of
// delimiter bytes (byte_classes.h) gives the mask of its boundaries, the
// bytes where a token begins or where one ends (a delimiter after a token,
// or the end of the text). Boundaries alternate, begin and end, so a pair is
// the next four of them, found with a count of trailing zeros and a clear of
// the lowest bit each. Where the block still holds four boundaries they are
// taken at once; a pair that reaches into the next block takes its
// boundaries one by one, classifying that block when the current one runs
// out. The blocks read up to 63 bytes past the end of the line: a
// SourceLine is padded so.
#ifndef TARVENIK2TRK_COORDINATE_SPLITTER_H_
#define TARVENIK2TRK_COORDINATE_SPLITTER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_classes.h"

namespace coordinate_splitter {

/// The bytes at the start of a Data line that hold no coordinate: "Data=".
inline constexpr std::size_t kSkippedBytes = 5;

/// Returns the place of the lowest set bit of `bits`, which is not 0 (so
/// that the count needs no test for 0).
inline std::size_t lowestBit(std::uint64_t bits) {
#if defined(__GNUC__) && defined(__x86_64__)
  // TZCNT, which processors without BMI run as BSF (the same count for bits
  // that are not 0), with its count in a 64-bit register. The compiler's
  // own count is an int that it widens once more, and it clears the
  // register first against a false dependency: two instructions more for
  // each boundary.
  std::uint64_t place;
  asm("rep bsfq %1, %0" : "=r"(place) : "rm"(bits));
  return place;
#elif defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  return static_cast<std::size_t>(std::countr_zero(bits));
#endif
}

/// Returns `bits` without its lowest set bit.
inline std::uint64_t withoutLowestBit(std::uint64_t bits) {
  return bits & (bits - 1);
}

/// Returns the boundaries of the 64-byte block at `block` of a text that
/// ends at `end`: bit i is set when byte i is a delimiter and the byte before
/// it is none, or the other way round. `carry` tells whether the byte before
/// the block is a delimiter, and is set to whether its last byte is. Bytes
/// past the end count as delimiters, so that the last token ends at the
/// end; the block from the end itself (when the text fills whole blocks)
/// holds that end alone.
template <typename Bytes>
[[gnu::always_inline]] inline std::uint64_t boundaries(const char* block,
                                                       const char* end,
                                                       std::uint64_t& carry) {
  std::uint64_t delimiters = Bytes::delimiters(block);
  const auto left = static_cast<std::size_t>(end - block);
  if (left < 64) delimiters |= ~std::uint64_t{0} << left;
  const std::uint64_t changes = delimiters ^ (delimiters << 1 | carry);
  carry = delimiters >> 63;
  return changes;
}

/// Returns the place of the next boundary of `bits`, the boundaries of the
/// block at `block`, and takes it out of them. When they hold none, moves
/// on to the next blocks and their boundaries first. Returns nullptr after
/// the last block.
template <typename Bytes>
[[gnu::always_inline]] inline const char* nextBoundary(const char*& block,
                                                       const char* end,
                                                       std::uint64_t& bits,
                                                       std::uint64_t& carry) {
  while (bits == 0) {
    if (end - block < 64) return nullptr;
    block += 64;
    bits = boundaries<Bytes>(block, end, carry);
  }
  const char* at = block + lowestBit(bits);
  bits = withoutLowestBit(bits);
  return at;
}

/// Calls `visit(latitude, longitude)` for each pair of tokens of `line`,
/// with the delimiter masks taken by `Bytes` (one of the ways of
/// byte_classes.h). At least 63 bytes past the end of `line` must be
/// readable (a SourceLine's padding). Returns false when a lone latitude
/// was left out.
template <typename Bytes, typename Visit>
[[gnu::always_inline]] inline bool splitWith(std::string_view line,
                                             Visit& visit) {
  if (line.size() <= kSkippedBytes) return true;
  const char* block = line.data() + kSkippedBytes;
  const char* const end = line.data() + line.size();
  // The byte before the text counts as a delimiter, so that a token at its
  // start begins there.
  std::uint64_t carry = 1;
  std::uint64_t bits = boundaries<Bytes>(block, end, carry);
  for (;;) {
    for (;;) {
      const std::uint64_t bits1 = withoutLowestBit(bits);
      const std::uint64_t bits2 = withoutLowestBit(bits1);
      const std::uint64_t bits3 = withoutLowestBit(bits2);
      if (bits3 == 0) break;
      const std::size_t latitude = lowestBit(bits);
      const std::size_t longitude = lowestBit(bits2);
      visit(std::string_view(block + latitude, lowestBit(bits1) - latitude),
            std::string_view(block + longitude, lowestBit(bits3) - longitude));
      bits = withoutLowestBit(bits3);
    }
    // Fewer than four boundaries are left in this block. When none is, the
    // next pair begins in the next block.
    if (bits == 0) {
      if (end - block < 64) return true;
      block += 64;
      bits = boundaries<Bytes>(block, end, carry);
      continue;
    }
    // Else the pair begins here and goes on into the next blocks, its
    // other boundaries taken one by one.
    const char* latitude = block + lowestBit(bits);
    bits = withoutLowestBit(bits);
    const char* latitudeEnd = nextBoundary<Bytes>(block, end, bits, carry);
    const char* longitude = nextBoundary<Bytes>(block, end, bits, carry);
    if (longitude == nullptr) return false;
    const char* longitudeEnd = nextBoundary<Bytes>(block, end, bits, carry);
    visit(std::string_view(latitude,
                           static_cast<std::size_t>(latitudeEnd - latitude)),
          std::string_view(longitude,
                           static_cast<std::size_t>(longitudeEnd - longitude)));
  }
}

}  // namespace coordinate_splitter

#endif  // TARVENIK2TRK_COORDINATE_SPLITTER_H_
