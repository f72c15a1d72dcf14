// Splits the coordinates of a Data line: the text after its first five
// bytes ("Data=") is cut at the delimiter bytes "=(),\n" into tokens, and
// the tokens are taken two by two, latitude first.
//
// The text is read in blocks of 64 bytes, each classified once: its mask of
// delimiter bytes (delimiter_mask.h) gives the mask of its boundaries, the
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

#include "delimiter_mask.h"

namespace coordinate_splitter {

/// The bytes at the start of a Data line that hold no coordinate: "Data=".
inline constexpr std::size_t kSkippedBytes = 5;

/// Returns the place of the lowest set bit of `bits`, which is not 0 (so
/// that the count needs no test for 0).
inline unsigned lowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  return static_cast<unsigned>(std::countr_zero(bits));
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
template <typename Mask>
[[gnu::always_inline]] inline std::uint64_t boundaries(const char* block,
                                                       const char* end,
                                                       std::uint64_t& carry) {
  std::uint64_t delimiters = Mask::of(block);
  const auto left = static_cast<std::size_t>(end - block);
  if (left < 64) delimiters |= ~std::uint64_t{0} << left;
  const std::uint64_t changes = delimiters ^ (delimiters << 1 | carry);
  carry = delimiters >> 63;
  return changes;
}

/// Calls `visit(latitude, longitude)` for each pair of tokens of `line`,
/// with the delimiter masks taken by `Mask` (one of those of
/// delimiter_mask.h). At least 63 bytes past the end of `line` must be
/// readable (a SourceLine's padding). Returns false when a lone latitude
/// was left out.
template <typename Mask, typename Visit>
[[gnu::always_inline]] inline bool splitWith(std::string_view line,
                                             Visit& visit) {
  if (line.size() <= kSkippedBytes) return true;
  const char* block = line.data() + kSkippedBytes;
  const char* const end = line.data() + line.size();
  // The byte before the text counts as a delimiter, so that a token at its
  // start begins there.
  std::uint64_t carry = 1;
  for (;;) {
    std::uint64_t bits = boundaries<Mask>(block, end, carry);
    for (;;) {
      const std::uint64_t bits1 = withoutLowestBit(bits);
      const std::uint64_t bits2 = withoutLowestBit(bits1);
      const std::uint64_t bits3 = withoutLowestBit(bits2);
      if (bits3 == 0) break;
      const unsigned latitude = lowestBit(bits);
      const unsigned longitude = lowestBit(bits2);
      visit(std::string_view(block + latitude, lowestBit(bits1) - latitude),
            std::string_view(block + longitude, lowestBit(bits3) - longitude));
      bits = withoutLowestBit(bits3);
    }
    // Fewer than four boundaries are left. In the last block they are a
    // lone latitude, or none.
    if (end - block < 64) return bits == 0;
    if (bits == 0) {
      block += 64;
      continue;
    }
    // The next pair begins in this block: the next block begins with it,
    // after a delimiter.
    const char* const latitude = block + lowestBit(bits);
    if (latitude != block) {
      block = latitude;
      carry = 1;
      continue;
    }
    // A pair longer than the block: its other boundaries one by one, from
    // the blocks that follow.
    const char* found[3];
    bits = withoutLowestBit(bits);
    for (const char*& at : found) {
      while (bits == 0) {
        // Past the last block only the latitude's end was found.
        if (end - block < 64) return false;
        block += 64;
        bits = boundaries<Mask>(block, end, carry);
      }
      at = block + lowestBit(bits);
      bits = withoutLowestBit(bits);
    }
    visit(std::string_view(latitude,
                           static_cast<std::size_t>(found[0] - latitude)),
          std::string_view(found[1],
                           static_cast<std::size_t>(found[2] - found[1])));
    // The rest of this block's boundaries are taken as a block of their
    // own: from the next of them, or from the next block.
    if (bits != 0) {
      block += lowestBit(bits);
      carry = 1;
    } else {
      if (end - block < 64) return true;
      block += 64;
    }
  }
}

}  // namespace coordinate_splitter

#endif  // TARVENIK2TRK_COORDINATE_SPLITTER_H_
