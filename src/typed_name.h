// How a name typed at the prompt (or piped in) is read: one word, or on
// Windows the text between double quotes.
#ifndef TARVENIK2TRK_TYPED_NAME_H_
#define TARVENIK2TRK_TYPED_NAME_H_

#include <string>

#include "path_rules.h"

/// Returns true for the bytes that end a typed word: space, tab, LF, VT, FF
/// and CR.
constexpr bool isWordSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

/// Reads the typed name from `nextByte`, which returns the next input byte
/// (0 to 255) or -1 at the end: leading blanks are passed over and the name
/// ends before the next blank. Under Windows rules a name that begins with
/// `"` is everything up to the next `"` or line end, blanks included, without
/// the quotes. Reading stops after kLongestName + 1 bytes of a name, so that
/// a name longer than any path is never held whole (nor read to its end):
/// `name` then holds more than kLongestName bytes, its start. Returns false
/// when the input ends before a name begins.
template <typename NextByte>
bool readTypedName(NextByte&& nextByte, const PathRules& rules,
                   std::string* name) {
  name->clear();
  int c = nextByte();
  while (c >= 0 && isWordSpace(c)) c = nextByte();
  if (c < 0) return false;
  const bool quoted = rules.windows && c == '"';
  if (quoted) c = nextByte();
  for (; c >= 0 && (quoted ? c != '"' && c != '\r' && c != '\n'
                           : !isWordSpace(c));
       c = nextByte()) {
    name->push_back(static_cast<char>(c));
    if (name->size() > kLongestName) break;
  }
  return true;
}

#endif  // TARVENIK2TRK_TYPED_NAME_H_
