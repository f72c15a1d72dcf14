// A number's decimal digits, made without allocating: for the headings of
// the track files, the numbers of block files and the counts in messages.
#ifndef TARVENIK2TRK_DECIMAL_H_
#define TARVENIK2TRK_DECIMAL_H_

#include <charconv>
#include <cstddef>
#include <string_view>

class Decimal {
 public:
  /// The most digits a number has, with its sign: "-9223372036854775808".
  static constexpr std::size_t kCapacity = 20;

  explicit Decimal(long long number)
      : size_(static_cast<std::size_t>(
            std::to_chars(digits_, digits_ + sizeof digits_, number).ptr -
            digits_)) {}

  /// Returns the digits, with a "-" before them for a negative number. The
  /// kCapacity bytes from their start may be read (and copied as a whole).
  std::string_view digits() const { return {digits_, size_}; }

 private:
  char digits_[kCapacity] = {};
  std::size_t size_;
};

#endif  // TARVENIK2TRK_DECIMAL_H_
