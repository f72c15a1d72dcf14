// Text between Windows' code pages and UTF-16, the way the tool needs it:
// its own words decoded from Shift_JIS, names from the system's ANSI code
// page, and typed or given characters turned into that code page exactly,
// never into look-alikes. Windows only.
#ifndef TARVENIK2TRK_CODE_PAGE_H_
#define TARVENIK2TRK_CODE_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

/// The code page of the tool's own words.
inline constexpr unsigned kShiftJisCodePage = 932;

/// Appends `bytes`, text in code page `codePage`, to `wide`. When `strict`,
/// bytes that are no text of that code page fail the conversion; otherwise
/// they are shown as the system can. Returns false, and leaves `wide` as it
/// was, when the conversion fails (a code page that is not installed, say).
bool appendFromCodePage(unsigned codePage, std::string_view bytes, bool strict,
                        std::wstring* wide);

/// Appends each character of `keys` (UTF-16) to `bytes` in the ANSI code
/// page: its bytes (0 to 255), or `unheld` for a character that the code
/// page cannot hold exactly (a best-fit look-alike, a lone surrogate).
void appendAnsiCharacters(std::wstring_view keys, int unheld,
                          std::vector<int>* bytes);

/// Returns `text` as a name in the ANSI code page; one that the code page
/// cannot hold exactly is not exact, and shows "?" for each such character.
FileName ansiName(std::wstring_view text);

/// Returns how many of the UTF-16 units at the start of `text` to write at
/// once: all of them up to `limit`, but never half of a surrogate pair.
std::size_t wholeCharacters(std::wstring_view text, std::size_t limit);

#endif  // TARVENIK2TRK_CODE_PAGE_H_
