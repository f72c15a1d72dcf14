#include <windows.h>

#include <climits>

#include "code_page.h"
#include "console.h"

bool appendFromCodePage(unsigned codePage, std::string_view bytes, bool strict,
                        std::wstring* wide) {
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  const int size = static_cast<int>(bytes.size());
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int count =
      MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (count <= 0) return false;
  const std::size_t start = wide->size();
  wide->resize(start + static_cast<std::size_t>(count));
  MultiByteToWideChar(codePage, flags, bytes.data(), size, wide->data() + start,
                      count);
  return true;
}

void appendAnsiCharacters(std::wstring_view keys, int unheld,
                          std::vector<int>* bytes) {
  // UTF-8 holds every character but a lone surrogate, which
  // WC_ERR_INVALID_CHARS refuses; that code page takes neither the best-fit
  // flag nor a default character. Any other code page says through
  // usedDefault that it had no exact character.
  const bool utf8 = GetACP() == CP_UTF8;
  for (std::size_t i = 0; i < keys.size();) {
    const int units = i + 1 < keys.size() && IS_HIGH_SURROGATE(keys[i]) &&
                              IS_LOW_SURROGATE(keys[i + 1])
                          ? 2
                          : 1;
    char character[8];  // one character takes at most 4 in any code page
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(
        CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
        keys.data() + i, units, character, sizeof character, nullptr,
        utf8 ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault) {
      bytes->push_back(unheld);
    } else {
      for (int k = 0; k < size; ++k) {
        bytes->push_back(static_cast<unsigned char>(character[k]));
      }
    }
    i += static_cast<std::size_t>(units);
  }
}

FileName ansiName(std::wstring_view text) {
  std::vector<int> bytes;
  appendAnsiCharacters(text, Console::kUnheldCharacter, &bytes);
  FileName name;
  for (int c : bytes) {
    const bool unheld = c == Console::kUnheldCharacter;
    if (unheld) name.exact = false;
    name.bytes.push_back(unheld ? '?' : static_cast<char>(c));
  }
  return name;
}

std::size_t wholeCharacters(std::wstring_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  return IS_HIGH_SURROGATE(text[limit - 1]) ? limit - 1 : limit;
}
