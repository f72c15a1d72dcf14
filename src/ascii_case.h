// Letters without case: the tool compares names where case does not count
// (".TXT" is ".txt"; on Windows every name) by the letters A to Z alone,
// so that no other byte, and no character beyond ASCII, is ever taken for
// another. Only whether two sources' block files would be one file is
// decided by the system's own case rules (systemCompareIgnoringCase()).
#ifndef TARVENIK2TRK_ASCII_CASE_H_
#define TARVENIK2TRK_ASCII_CASE_H_

/// Returns `c` with the letters A to Z taken as a to z.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Returns true for the letters A to Z and a to z.
constexpr bool isAsciiLetter(char c) {
  return asciiLower(c) >= 'a' && asciiLower(c) <= 'z';
}

#endif  // TARVENIK2TRK_ASCII_CASE_H_
