/*
 * Implements the conversions of code_page.h with Windows' MultiByteToWideChar and
 * WideCharToMultiByte. appendFromCodePage is the only path from bytes into UTF-16, and
 * appendUtf8FromAnsi and appendAnsiText both go through it. appendUtf8Characters encodes UTF-16 as
 * UTF-8 by hand, so a lone surrogate can be marked instead of replaced. unitsAt keeps each
 * surrogate pair together in every loop. The ANSI functions read GetACP() on each call and pass
 * text through unchanged on a UTF-8 code page.
 */
#include <windows.h>

#include <climits>

#include "code_page.h"

namespace {

// Returns how many UTF-16 units the character at `at` of `text` takes: 2
// for a surrogate pair, 1 for anything else (a lone surrogate included).
std::size_t unitsAt(std::wstring_view text, std::size_t at) {
  // The bounds check comes first, so a high surrogate in the last unit counts as one unit.
  return at + 1 < text.size() && IS_HIGH_SURROGATE(text[at]) &&
                 IS_LOW_SURROGATE(text[at + 1])
             ? 2
             : 1;
}

}  // namespace

bool appendFromCodePage(unsigned codePage, std::string_view bytes, bool strict,
                        std::wstring* wide) {
  if (bytes.empty()) return true;
  // MultiByteToWideChar takes an int length, so longer input fails instead of being cut.
  if (bytes.size() > INT_MAX) return false;
  const int size = static_cast<int>(bytes.size());
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  // The first call has no buffer and only measures. A count of 0 means failure, returned before
  // `wide` is touched.
  const int count =
      MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (count <= 0) return false;
  const std::size_t start = wide->size();
  wide->resize(start + static_cast<std::size_t>(count));
  MultiByteToWideChar(codePage, flags, bytes.data(), size, wide->data() + start,
                      count);
  return true;
}

void appendUtf8Characters(std::wstring_view text, int unheld,
                          std::vector<int>* bytes) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t units = unitsAt(text, i);
    unsigned long c = text[i];
    if (units == 2) {
      // Example: D842 DFB7 gives 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
    }
    i += units;
    if (units == 1 && (IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c))) {
      bytes->push_back(unheld);
    } else if (c < 0x80) {
      bytes->push_back(static_cast<int>(c));
    } else if (c < 0x800) {
      bytes->push_back(static_cast<int>(0xC0 | c >> 6));
      bytes->push_back(static_cast<int>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      bytes->push_back(static_cast<int>(0xE0 | c >> 12));
      bytes->push_back(static_cast<int>(0x80 | (c >> 6 & 0x3F)));
      bytes->push_back(static_cast<int>(0x80 | (c & 0x3F)));
    } else {
      bytes->push_back(static_cast<int>(0xF0 | c >> 18));
      bytes->push_back(static_cast<int>(0x80 | (c >> 12 & 0x3F)));
      bytes->push_back(static_cast<int>(0x80 | (c >> 6 & 0x3F)));
      bytes->push_back(static_cast<int>(0x80 | (c & 0x3F)));
    }
  }
}

FileName utf8Name(std::wstring_view text) {
  constexpr int kUnheld = -1;
  std::vector<int> bytes;
  appendUtf8Characters(text, kUnheld, &bytes);
  FileName name;
  for (int c : bytes) {
    // One lone surrogate makes the whole name not exact; it still shows as "?".
    if (c == kUnheld) name.exact = false;
    name.bytes.push_back(c == kUnheld ? '?' : static_cast<char>(c));
  }
  return name;
}

void appendUtf8FromAnsi(std::string_view ansi, int unheld,
                        std::vector<int>* bytes) {
  if (GetACP() == CP_UTF8) {
    for (char c : ansi) bytes->push_back(static_cast<unsigned char>(c));
    return;
  }
  for (std::size_t i = 0; i < ansi.size();) {
    // A double-byte character is converted whole: its second byte alone
    // may be another character ("\" in 表 on 932).
    const std::size_t size =
        i + 1 < ansi.size() && IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) ? 2
                                                                          : 1;
    std::wstring wide;
    // The conversion is strict, so a pair that is no character fails. Then only the lead byte is
    // marked, and the next byte is tried on its own.
    if (appendFromCodePage(CP_ACP, ansi.substr(i, size), true, &wide)) {
      appendUtf8Characters(wide, unheld, bytes);
      i += size;
    } else {
      bytes->push_back(unheld);
      ++i;
    }
  }
}

void appendAnsiText(std::string_view name, std::string* text) {
  if (GetACP() == CP_UTF8) {
    text->append(name);
    return;
  }
  // Bytes that are no UTF-8 are read as U+FFFD, which no ANSI code page
  // holds.
  std::wstring wide;
  // If even the lenient conversion fails, each input byte becomes one "?".
  if (!appendFromCodePage(CP_UTF8, name, false, &wide)) {
    text->append(name.size(), '?');
    return;
  }
  for (std::size_t i = 0; i < wide.size();) {
    const std::size_t units = unitsAt(wide, i);
    char character[8];  // one character takes at most 4 in any code page
    BOOL usedDefault = FALSE;
    // One character at a time and with no best fit, so usedDefault tells which characters the code
    // page lacks.
    const int size = WideCharToMultiByte(
        CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data() + i, static_cast<int>(units),
        character, sizeof character, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
      text->push_back('?');
    } else {
      text->append(character, static_cast<std::size_t>(size));
    }
    i += units;
  }
}

std::size_t wholeCharacters(std::wstring_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // A high surrogate as the last kept unit would split its pair, so the cut moves back one: "a",
  // D83D, DE00, "b" with limit 2 gives 1.
  return IS_HIGH_SURROGATE(text[limit - 1]) ? limit - 1 : limit;
}
