// Splits the coordinates of a Data line: the text after its first five
// bytes ("Data=") is cut at the delimiter bytes "=(),\n" into tokens, and
// the tokens are taken two by two, latitude first. The usual pair is found
// with masks of the delimiter bytes (delimiter_mask.h) in a few bit steps;
// pairs the masks cannot settle at once are taken one byte at a time. The
// masks read up to 63 bytes past the end of the line: a SourceLine is
// padded so.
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

/// Where the latitude and the longitude of a pair begin and end.
struct PairBounds {
  std::size_t latitude, latitudeEnd, longitude, longitudeEnd;
};

/// Finds the pair of tokens whose latitude begins at byte `p` of `text`,
/// which is no delimiter, one byte at a time. Returns true and its place in
/// `pair`, or false when that latitude is the last token and has no
/// longitude. Kept out of line: the fast split calls it only for unusual
/// pairs.
[[gnu::noinline]] inline bool nextPairBytewise(std::string_view text,
                                               std::size_t p,
                                               PairBounds* pair) {
  using delimiter_mask::isDelimiter;
  const std::size_t size = text.size();
  pair->latitude = p;
  while (p != size && !isDelimiter(text[p])) ++p;
  pair->latitudeEnd = p;
  while (p != size && isDelimiter(text[p])) ++p;
  if (p == size) return false;
  pair->longitude = p;
  while (p != size && !isDelimiter(text[p])) ++p;
  pair->longitudeEnd = p;
  return true;
}

/// Returns the place of the lowest set bit of `bits`, which is not 0 (so
/// that the count needs no test for 0).
inline unsigned lowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  return static_cast<unsigned>(std::countr_zero(bits));
#endif
}

/// The same split with the delimiter masks taken by `Mask` (one of those of
/// delimiter_mask.h). At least 63 bytes past the end of `line` must be
/// readable (a SourceLine's padding): the masks are taken 64 bytes at once.
/// Returns false when a lone latitude was left out.
template <typename Mask, typename Visit>
[[gnu::always_inline]] inline bool splitWith(std::string_view line,
                                             Visit& visit) {
  if (line.size() <= kSkippedBytes) return true;
  const std::string_view text = line.substr(kSkippedBytes);
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  // `at` is where the scan stands. `low` and `high` are the delimiter masks
  // of the 128 bytes from `base` (bytes past the end count as delimiters),
  // and `at` stays within the first 64 of them, so that the 64 bytes from it
  // are always known. The fast step moves `at` on by at most 64 bytes, and
  // the masks move on by 64 bytes when it leaves the first of them: their
  // loads never wait for the pairs before. After a pair taken one byte at a
  // time they start again at `at`.
  // `high2` is `high` shifted left by one: it goes in shifted by one more
  // and then by one less (63 - offset is ~offset & 63), so that no shift is
  // by 64.
  const char* base = bytes;
  const char* const end = bytes + size;
  std::uint64_t low = Mask::at(bytes, size, 0);
  std::uint64_t high = Mask::at(bytes, size, 64);
  std::uint64_t high2 = high << 1;
  const char* at = bytes;
  for (;;) {
    if (static_cast<std::size_t>(at - base) >= 64) {
      if (static_cast<std::size_t>(at - base) < 128) {
        base += 64;
        low = high;
      } else {  // after a pair taken one byte at a time
        base = at;
        low = Mask::at(bytes, size, static_cast<std::size_t>(base - bytes));
      }
      high = Mask::at(bytes, size, static_cast<std::size_t>(base - bytes) + 64);
      high2 = high << 1;
    }
    // The mask of the 64 bytes from `at`.
    const unsigned offset = static_cast<unsigned>(at - base);
    const std::uint64_t delimiters = low >> offset | high2 << (~offset & 63);
    if (delimiters & 1) {  // `at` is on delimiters: pass over them
      // Past the end every byte counts as one, so the end is found here.
      if (at >= end) return true;  // only whole pairs were taken
      at += static_cast<unsigned>(std::countr_one(delimiters));
      continue;
    }
    // A latitude begins at `at`. The mask changes where it ends (c1), where
    // the longitude begins (c2) and ends (c3), and where the next latitude
    // begins (c4); a change missing from c4 on lies 64 bytes or more away.
    const std::uint64_t c1 = delimiters ^ (delimiters << 1);
    const std::uint64_t c2 = c1 & (c1 - 1);
    const std::uint64_t c3 = c2 & (c2 - 1);
    const std::uint64_t c4 = c3 & (c3 - 1);
    if (c3 != 0) {
      const unsigned latitudeEnd = lowestBit(c1);
      const unsigned longitudeStart = lowestBit(c2);
      visit(std::string_view(at, latitudeEnd),
            std::string_view(at + longitudeStart,
                             lowestBit(c3) - longitudeStart));
      // No change after c3 within the 64 bytes: all of them are delimiters.
      at += static_cast<unsigned>(std::countr_zero(c4));
      continue;
    }
    // A pair longer than the 64 bytes, or a lone latitude, is taken one byte
    // at a time, from the latitude at `at`.
    PairBounds pair;
    if (!nextPairBytewise(text, static_cast<std::size_t>(at - bytes), &pair))
        [[unlikely]] {
      return false;
    }
    visit(text.substr(pair.latitude, pair.latitudeEnd - pair.latitude),
          text.substr(pair.longitude, pair.longitudeEnd - pair.longitude));
    at = bytes + pair.longitudeEnd;
  }
}

}  // namespace coordinate_splitter

#endif  // TARVENIK2TRK_COORDINATE_SPLITTER_H_
