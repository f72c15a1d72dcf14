// One line of a source, as SourceScanner delivers it: its bytes without the
// line end, followed in memory by padding that fast code may read past the
// end of the line.
#ifndef TARVENIK2TRK_SOURCE_LINE_H_
#define TARVENIK2TRK_SOURCE_LINE_H_

#include <cstddef>
#include <string_view>

/// One line of the source. Whoever makes one promises that kPadding bytes
/// past the end of `text` may be read (SourceScanner's buffer has them).
struct SourceLine {
  /// The bytes that may be read past the end of `text`, and so past the
  /// end of any part of it: fast copies and masks take whole words at once.
  static constexpr std::size_t kPadding = 64;

  std::string_view text;  // the line without its line end (LF or CR LF)
  // False when no "L" occurs in `text`, so that it holds no "Label" (the
  // scanner notes this as it finds the line end).
  bool mayHoldLabel = true;
};

#endif  // TARVENIK2TRK_SOURCE_LINE_H_
