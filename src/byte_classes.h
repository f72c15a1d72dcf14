// Classifies the bytes of a source many at a time, in each of the ways the
// program can run (vector_path.h): PlainBytes with the compiler's 16-byte
// vectors (SSE2 on x86-64, NEON on ARM; one byte at a time for a compiler
// without them), Ssse3Bytes 16 bytes per step with PSHUFB, and Avx2Bytes
// 32 bytes per step. Two classes of bytes:
// - the delimiters "=(),\n" that separate and enclose the coordinates of a
//   Data line, as a mask of 64 bytes where bit i tells whether byte i is
//   one;
// - the stop candidates, where a line search stops to look: the bytes with
//   bits 7 and 5 clear, the controls and 0x40 to 0x5F. LF, 0x1A and "L" are
//   among them, and none of the digits, signs, points, blanks, delimiters
//   and small letters that make up nearly all of a source.
// Each way gives the same masks; a test checks that they do.
#ifndef TARVENIK2TRK_BYTE_CLASSES_H_
#define TARVENIK2TRK_BYTE_CLASSES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace byte_classes {

// The bytes that separate and enclose the coordinates of a Data line.
constexpr std::array<bool, 256> makeDelimiterTable() {
  std::array<bool, 256> table{};
  for (char c : std::string_view("=(),\n")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}
inline constexpr std::array<bool, 256> kDelimiter = makeDelimiterTable();

/// Returns whether `c` is a stop candidate: bits 7 and 5 clear.
constexpr bool isStopCandidate(char c) {
  return (static_cast<unsigned char>(c) & 0xA0) == 0;
}

/// Returns a mask of the 64 bytes at `p` with bit i set when p[i] is one of
/// the delimiters "=(),\n", one byte at a time.
inline std::uint64_t delimitersBytewise(const char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    mask |= std::uint64_t{kDelimiter[static_cast<unsigned char>(p[i])]} << i;
  }
  return mask;
}

/// Returns a mask of the 64 bytes at `p` with bit i set when p[i] is a
/// stop candidate, one byte at a time.
inline std::uint64_t stopCandidatesBytewise(const char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    mask |= std::uint64_t{isStopCandidate(p[i])} << i;
  }
  return mask;
}

#if defined(__GNUC__)
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef signed char Flags16 __attribute__((vector_size(16)));

/// Returns the 16 bytes at `p`.
[[gnu::always_inline]] inline Bytes16 load16(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}

/// Returns the top bits of the 16 bytes of `flags`, bit i for byte i.
[[gnu::always_inline]] inline std::uint64_t topBits(Flags16 flags) {
#if defined(__SSE2__)
  typedef char Chars16 __attribute__((vector_size(16)));
  // The mask has 16 bits: it widens without a cast to 16 bits, which would
  // cost an instruction.
  return static_cast<std::uint32_t>(
      __builtin_ia32_pmovmskb128(reinterpret_cast<const Chars16&>(flags)));
#else
  // The multiply moves byte k's top bit to bit 56 + k of the product.
  std::uint64_t halves[2];
  std::memcpy(halves, &flags, 16);
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  constexpr std::uint64_t kGather = 0x0002040810204081ull;
  return (((halves[0] & kTop) * kGather) >> 56) |
         ((((halves[1] & kTop) * kGather) >> 56) << 8);
#endif
}

/// Returns whether any byte of `flags` has its top bit set.
[[gnu::always_inline]] inline bool anyTopBit(Flags16 flags) {
#if defined(__SSE2__)
  return topBits(flags) != 0;
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &flags, 16);
  return ((halves[0] | halves[1]) & 0x8080808080808080ull) != 0;
#endif
}

/// Returns the stop candidates among the bytes of `v` as flags.
[[gnu::always_inline]] inline Flags16 stopCandidateFlags(Bytes16 v) {
  return (v & 0xA0) == 0;
}
#endif

/// The plain way, on every processor.
struct PlainBytes {
  /// Returns the mask of the delimiters of the 64 bytes at `p`.
  static std::uint64_t delimiters(const char* p) {
#if defined(__GNUC__)
    auto sixteen = [p](int offset) -> std::uint64_t {
      const Bytes16 v = load16(p + offset);
      // "(" and ")" differ only in their lowest bit.
      return topBits((v == '=') | ((v | 1) == ')') | (v == ',') | (v == '\n'));
    };
    return sixteen(0) | sixteen(16) << 16 | sixteen(32) << 32 |
           sixteen(48) << 48;
#else
    return delimitersBytewise(p);
#endif
  }

  /// Returns the mask of the stop candidates of the 64 bytes at `p`.
  static std::uint64_t stopCandidates(const char* p) {
#if defined(__GNUC__)
    auto sixteen = [p](int offset) -> std::uint64_t {
      return topBits(stopCandidateFlags(load16(p + offset)));
    };
    return sixteen(0) | sixteen(16) << 16 | sixteen(32) << 32 |
           sixteen(48) << 48;
#else
    return stopCandidatesBytewise(p);
#endif
  }

  /// Returns whether any of the 128 bytes at `p` is a stop candidate.
  static bool anyStopCandidate128(const char* p) {
#if defined(__GNUC__)
    // The least of the bytes with all but bits 7 and 5 cleared is 0 when
    // one of them is a candidate.
    Bytes16 least = load16(p) & 0xA0;
    for (int offset = 16; offset < 128; offset += 16) {
      const Bytes16 next = load16(p + offset) & 0xA0;
      least = next < least ? next : least;
    }
    return anyTopBit(least == 0);
#else
    return (stopCandidatesBytewise(p) | stopCandidatesBytewise(p + 64)) != 0;
#endif
  }
};

#if defined(__GNUC__) && defined(__x86_64__)
#define TARVENIK2TRK_X86_PATHS 1

// The five delimiters have five different low nibbles: a byte is one of
// them when it equals the entry of this table at its low nibble (PSHUFB),
// an entry that no byte with another low nibble equals. A byte with its top
// bit set looks up 0, which differs from it. Entry n is the delimiter whose
// low nibble is n, or 0x80 for none.
#define TARVENIK2TRK_DELIMITERS_BY_NIBBLE                                \
  -128, -128, -128, -128, -128, -128, -128, -128, '(', ')', '\n', -128, \
      ',', '=', -128, -128

/// 16 bytes per step with SSSE3's PSHUFB for the delimiters; the stop
/// candidates as the plain way takes them (SSE2).
struct Ssse3Bytes : PlainBytes {
  typedef char Chars16 __attribute__((vector_size(16)));

  /// Returns the mask of the delimiters of the 16 bytes at `p`.
  [[gnu::target("ssse3"), gnu::always_inline]] static inline std::uint64_t
  delimiters16(const char* p) {
    Chars16 v;
    std::memcpy(&v, p, 16);
    // The table is looked up and compared in place: the compiler would
    // copy each byte vector once more first.
    Chars16 hits = {TARVENIK2TRK_DELIMITERS_BY_NIBBLE};
    asm("pshufb %1, %0\n\tpcmpeqb %1, %0" : "+x"(hits) : "x"(v));
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(hits));
  }

  /// Returns the mask of the delimiters of the 64 bytes at `p`.
  [[gnu::target("ssse3")]] static inline std::uint64_t delimiters(
      const char* p) {
    return delimiters16(p) | delimiters16(p + 16) << 16 |
           delimiters16(p + 32) << 32 | delimiters16(p + 48) << 48;
  }
};

/// 32 bytes per step with AVX2, for processors with AVX2, BMI1 and BMI2
/// (which the splitter's bit steps use).
struct Avx2Bytes {
  typedef char Chars32 __attribute__((vector_size(32)));

  /// Returns the mask of the top bits of the bytes of `low` and then
  /// `high`.
  [[gnu::target("avx2"), gnu::always_inline]] static inline std::uint64_t
  topBits(Chars32 low, Chars32 high) {
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(low)) |
           std::uint64_t{static_cast<std::uint32_t>(
               __builtin_ia32_pmovmskb256(high))}
               << 32;
  }

  /// Returns the 32 bytes at `p`.
  [[gnu::target("avx2"), gnu::always_inline]] static inline Chars32 load(
      const char* p) {
    Chars32 v;
    std::memcpy(&v, p, 32);
    return v;
  }

  /// Returns the delimiters among the 32 bytes of `v` as flags (VPSHUFB).
  [[gnu::target("avx2"), gnu::always_inline]] static inline Chars32
  delimiterFlags(Chars32 v) {
    constexpr Chars32 kByNibble = {TARVENIK2TRK_DELIMITERS_BY_NIBBLE,
                                   TARVENIK2TRK_DELIMITERS_BY_NIBBLE};
    return __builtin_ia32_pshufb256(kByNibble, v) == v;
  }

  /// Returns the stop candidates among the bytes of `v` as flags.
  [[gnu::target("avx2"), gnu::always_inline]] static inline Chars32
  stopCandidateFlags(Chars32 v) {
    return (v & static_cast<char>(0xA0)) == 0;
  }

  /// Returns the mask of the delimiters of the 64 bytes at `p`.
  [[gnu::target("avx2,bmi,bmi2")]] static inline std::uint64_t delimiters(
      const char* p) {
    return topBits(delimiterFlags(load(p)), delimiterFlags(load(p + 32)));
  }

  /// Returns the mask of the stop candidates of the 64 bytes at `p`.
  [[gnu::target("avx2,bmi,bmi2")]] static inline std::uint64_t
  stopCandidates(const char* p) {
    return topBits(stopCandidateFlags(load(p)),
                   stopCandidateFlags(load(p + 32)));
  }

  /// Returns whether any of the 128 bytes at `p` is a stop candidate.
  [[gnu::target("avx2,bmi,bmi2")]] static inline bool anyStopCandidate128(
      const char* p) {
    // As PlainBytes::anyStopCandidate128 finds them.
    typedef unsigned char Bytes32 __attribute__((vector_size(32)));
    Bytes32 least = reinterpret_cast<Bytes32>(load(p)) & 0xA0;
    for (int offset = 32; offset < 128; offset += 32) {
      const Bytes32 next = reinterpret_cast<Bytes32>(load(p + offset)) & 0xA0;
      least = next < least ? next : least;
    }
    return __builtin_ia32_pmovmskb256(
               reinterpret_cast<Chars32>(least == 0)) != 0;
  }
};
#undef TARVENIK2TRK_DELIMITERS_BY_NIBBLE
#endif

}  // namespace byte_classes

#endif  // TARVENIK2TRK_BYTE_CLASSES_H_
