// A number's decimal digits, made without allocating: for the headings of
// the track files, the numbers of block files and the counts in messages.
#ifndef TARVENIK2TRK_DECIMAL_H_
#define TARVENIK2TRK_DECIMAL_H_

#include <charconv>
#include <cstddef>
#include <string_view>

class Decimal {
 public:
  explicit Decimal(long long number)
      : size_(static_cast<std::size_t>(
            std::to_chars(digits_, digits_ + sizeof digits_, number).ptr -
            digits_)) {}

  /// Returns the digits, with a "-" before them for a negative number.
  std::string_view digits() const { return {digits_, size_}; }

 private:
  char digits_[20];  // "-9223372036854775808" fills them
  std::size_t size_;
};

#endif  // TARVENIK2TRK_DECIMAL_H_
