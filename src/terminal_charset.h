// The tool's own texts, Shift_JIS (code page 932) bytes, in the character
// set of a POSIX terminal, converted by the C library's iconv.
#ifndef TARVENIK2TRK_TERMINAL_CHARSET_H_
#define TARVENIK2TRK_TERMINAL_CHARSET_H_

#include <iconv.h>

#include <string>
#include <string_view>

/// Returns the character set of the locale that the environment chooses for
/// characters (LC_ALL, LC_CTYPE, LANG). When that locale is not installed,
/// returns the character set its name spells out (see codesetOfLocaleName);
/// "" when there is none.
std::string environmentCodeset();

/// Returns the character set part of the locale name `name`: what follows
/// its ".", up to an "@", "/" or "," ("UTF-8" of "ja_JP.UTF-8@cjk", "ASCII"
/// of "C.ASCII//TRANSLIT"); "" when it has none ("C", "POSIX", "ja_JP").
std::string codesetOfLocaleName(std::string_view name);

/// Returns true when `codeset` names UTF-8, in any spelling ("UTF-8",
/// "utf8").
bool isUtf8Codeset(std::string_view codeset);

class TerminalCharset {
 public:
  /// Converts into `codeset`, a character set as the C library names it
  /// (nl_langinfo(CODESET): "UTF-8", "EUC-JP", ...).
  explicit TerminalCharset(const std::string& codeset);
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  /// Appends `text` (Shift_JIS) to `shown` in the terminal's characters.
  /// Returns false, and leaves `shown` as it was, when the text is to go
  /// out as it is: the character set is Shift_JIS itself or one iconv does
  /// not know, or it lacks a character of `text`. Throws std::bad_alloc when
  /// memory runs out.
  [[nodiscard]] bool appendConverted(std::string_view text, std::string* shown);

 private:
  iconv_t converter_;  // kNoConverter when every text goes out as it is
};

#endif  // TARVENIK2TRK_TERMINAL_CHARSET_H_
