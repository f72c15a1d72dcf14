// Masks of the delimiter bytes "=(),\n" that separate and enclose the
// coordinates of a Data line: bit i of a mask tells whether byte i of a
// 64-byte block is a delimiter. The same mask is taken three ways: one byte
// at a time (for compilers without vector extensions), with 16-byte
// compiler vectors (SSE2 on x86-64, NEON on ARM, plain words elsewhere), and
// 32 bytes at once with AVX2 where the processor has it. They must agree on
// every byte; a test checks that all three do.
#ifndef TARVENIK2TRK_DELIMITER_MASK_H_
#define TARVENIK2TRK_DELIMITER_MASK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace delimiter_mask {

// The bytes that separate and enclose the coordinates of a Data line.
constexpr std::array<bool, 256> makeDelimiterTable() {
  std::array<bool, 256> table{};
  for (char c : std::string_view("=(),\n")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}
inline constexpr std::array<bool, 256> kDelimiter = makeDelimiterTable();

/// Returns a mask of the 64 bytes at `p` with bit i set when p[i] is one of
/// the delimiters "=(),\n", one byte at a time.
inline std::uint64_t delimiterMaskBytewise(const char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    mask |= std::uint64_t{kDelimiter[static_cast<unsigned char>(p[i])]} << i;
  }
  return mask;
}

/// Returns the same mask as delimiterMaskBytewise, 16 bytes at a time where
/// the compiler offers vectors (GCC and Clang: SSE2 on x86-64, NEON on ARM).
inline std::uint64_t delimiterMask(const char* p) {
#if defined(__GNUC__)
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  typedef signed char Flags __attribute__((vector_size(16)));
  auto sixteen = [p](int offset) -> std::uint64_t {
    Bytes v;
    std::memcpy(&v, p + offset, 16);
    // "(" and ")" differ only in their lowest bit.
    const Flags hit = (v == '=') | ((v | 1) == ')') | (v == ',') | (v == '\n');
#if defined(__SSE2__)
    typedef char Chars __attribute__((vector_size(16)));
    // The mask has 16 bits: it widens without a cast to 16 bits, which
    // would cost an instruction.
    return static_cast<std::uint32_t>(
        __builtin_ia32_pmovmskb128(reinterpret_cast<const Chars&>(hit)));
#else
    // Gather the top bit of each byte: the multiply moves byte k's top bit
    // to bit 56 + k of the product.
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, 16);
    constexpr std::uint64_t kTop = 0x8080808080808080ull;
    constexpr std::uint64_t kGather = 0x0002040810204081ull;
    return (((halves[0] & kTop) * kGather) >> 56) |
           ((((halves[1] & kTop) * kGather) >> 56) << 8);
#endif
  };
  return sixteen(0) | sixteen(16) << 16 | sixteen(32) << 32 |
         sixteen(48) << 48;
#else
  return delimiterMaskBytewise(p);
#endif
}

/// The portable way to take the mask of 64 bytes.
struct PortableMask {
  /// Returns delimiterMask(p).
  static std::uint64_t of(const char* p) { return delimiterMask(p); }
};

#if defined(__GNUC__) && defined(__x86_64__)
#define TARVENIK2TRK_AVX2_MASK 1
/// 64 bytes in two steps of 32, for processors with AVX2 (and BMI, which
/// the splitter's bit steps use); see hasAvx2().
struct Avx2Mask {
  /// Returns delimiterMask(p). The five delimiters have five different low
  /// nibbles: a byte is one of them when it equals the entry of a table of
  /// them at its low nibble (VPSHUFB), an entry that no byte with another
  /// low nibble equals. A byte with its top bit set looks up 0, which
  /// differs from it.
  [[gnu::target("avx2,bmi,bmi2")]] static inline std::uint64_t of(
      const char* p) {
    typedef char Chars __attribute__((vector_size(32)));
    // Entry n is the delimiter whose low nibble is n, or 0x80 for none.
    constexpr Chars kByNibble = {
        -128, -128, -128, -128, -128, -128, -128, -128,
        '(',  ')',  '\n', -128, ',',  '=',  -128, -128,
        -128, -128, -128, -128, -128, -128, -128, -128,
        '(',  ')',  '\n', -128, ',',  '=',  -128, -128};
    Chars low, high;
    std::memcpy(&low, p, 32);
    std::memcpy(&high, p + 32, 32);
    const Chars lowHits = __builtin_ia32_pshufb256(kByNibble, low) == low;
    const Chars highHits = __builtin_ia32_pshufb256(kByNibble, high) == high;
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(lowHits)) |
           std::uint64_t{static_cast<std::uint32_t>(
               __builtin_ia32_pmovmskb256(highHits))}
               << 32;
  }
};

/// Returns true when the processor has AVX2, BMI1 and BMI2 (all that have
/// AVX2 have the others too). A build with TARVENIK2TRK_PORTABLE says false,
/// so that it runs as a processor without AVX2 does.
inline bool hasAvx2() {
#ifdef TARVENIK2TRK_PORTABLE
  return false;
#else
  static const bool has = __builtin_cpu_supports("avx2") &&
                          __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2");
  return has;
#endif
}
#endif

}  // namespace delimiter_mask

#endif  // TARVENIK2TRK_DELIMITER_MASK_H_
