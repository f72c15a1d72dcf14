// Text between Windows' code pages, UTF-16 and UTF-8, the way the tool
// needs it. On Windows a name is held in UTF-8 from the moment it is read
// (from the command line, a folder, the console or a pipe) until it reaches
// the system in UTF-16; this is the one place where it changes form. The
// tool's own words are Shift_JIS, decoded for a console. No character ever
// becomes a look-alike ("best fit"). Windows only.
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

/// Appends each character of `text` (UTF-16) to `bytes` in UTF-8: its bytes
/// (0 to 255), or `unheld` for a lone surrogate, which no UTF-8 can carry.
void appendUtf8Characters(std::wstring_view text, int unheld,
                          std::vector<int>* bytes);

/// Returns `text` (UTF-16) as a name in UTF-8; one that holds a lone
/// surrogate is not exact, and shows "?" for each.
FileName utf8Name(std::wstring_view text);

/// Appends `ansi`, text read in the ANSI code page (a piped name), to
/// `bytes` in UTF-8, character by character: its bytes (0 to 255), or
/// `unheld` for a byte that is no character of the code page (a lead byte
/// whose pair is none: the byte after it is then read on its own). On a
/// UTF-8 code page the bytes as they are.
void appendUtf8FromAnsi(std::string_view ansi, int unheld,
                        std::vector<int>* bytes);

/// Appends the name `name` (UTF-8) to `text` in the ANSI code page, as a
/// pipe or a file is given it: "?" for each character that the code page
/// cannot hold exactly, and for bytes that are no UTF-8. On a UTF-8 code
/// page the bytes as they are.
void appendAnsiText(std::string_view name, std::string* text);

/// Returns how many of the UTF-16 units at the start of `text` to write at
/// once: all of them up to `limit`, but never half of a surrogate pair.
std::size_t wholeCharacters(std::wstring_view text, std::size_t limit);

#endif  // TARVENIK2TRK_CODE_PAGE_H_
