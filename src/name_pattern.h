// Patterns of file names as Windows matches them: cmd leaves "*" and "?" to
// the program, which expands them itself. Used by the Windows file system
// and by the in-memory one of the tests.
#ifndef TARVENIK2TRK_NAME_PATTERN_H_
#define TARVENIK2TRK_NAME_PATTERN_H_

#include <cstddef>
#include <string_view>

/// Returns true when `name` matches `pattern` as it stands, in which "*"
/// stands for any run of characters and "?" for any one; `same(a, b)` tells
/// whether two characters are the same.
template <typename Char, typename Same>
bool matchesLiterally(std::basic_string_view<Char> pattern,
                    std::basic_string_view<Char> name, Same same) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t p = 0, n = 0;
  std::size_t star = kNone, resume = 0;  // the last "*", and where its run ends
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == Char('*')) {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == Char('?') || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != kNone) {
      p = star + 1;  // the last "*" takes one character more
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == Char('*')) ++p;
  return p == pattern.size();
}

/// Returns true when `name` matches `pattern` as Windows matches file
/// names: literally, or, where the pattern ends in ".*", also a name without
/// a "." that the rest of the pattern matches ("*.*" matches every name, as
/// "dir *.*" lists them all).
template <typename Char, typename Same>
bool matchesPattern(std::basic_string_view<Char> pattern,
                    std::basic_string_view<Char> name, Same same) {
  if (matchesLiterally(pattern, name, same)) return true;
  const std::size_t size = pattern.size();
  return size >= 2 && pattern[size - 2] == Char('.') &&
         pattern[size - 1] == Char('*') &&
         name.find(Char('.')) == std::basic_string_view<Char>::npos &&
         matchesLiterally(pattern.substr(0, size - 2), name, same);
}

#endif  // TARVENIK2TRK_NAME_PATTERN_H_
