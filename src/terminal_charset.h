// The tool's own texts, Shift_JIS (code page 932) bytes, in the character
// set of a POSIX terminal, converted by the C library's iconv; where that
// set has its control characters; and the system's reasons for failures in
// the language of the environment's locale.
#ifndef TARVENIK2TRK_TERMINAL_CHARSET_H_
#define TARVENIK2TRK_TERMINAL_CHARSET_H_

#include <iconv.h>
#include <locale.h>

#include <string>
#include <string_view>

#include "console.h"

/// Returns the character set of the locale that the environment chooses for
/// characters (LC_ALL, LC_CTYPE, LANG). When that locale is not installed,
/// returns the character set its name spells out (see codesetOfLocaleName);
/// "" when there is none.
std::string environmentCodeset();

/// Returns the character set part of the locale name `name`: what follows
/// its ".", up to an "@", "/" or "," ("UTF-8" of "ja_JP.UTF-8@cjk", "ASCII"
/// of "C.ASCII//TRANSLIT"); "" when it has none ("C", "POSIX", "ja_JP").
std::string codesetOfLocaleName(std::string_view name);

/// Returns where the character set `codeset` has the C1 controls: as UTF-8
/// for UTF-8, for the C locale's ASCII and for no character set at all (the
/// terminal may be a UTF-8 one); as EUC has them for EUC-JP, EUC-KR, EUC-TW
/// and GB2312 (EUC-CN); nowhere for the sets of two-byte characters whose
/// bytes 0x80 to 0x9F begin or end one (Shift_JIS, GBK, GB18030, Big5, UHC,
/// Johab); as single bytes for every other set (ISO 8859 and the like).
C1Controls c1ControlsOf(std::string_view codeset);

class TerminalCharset {
 public:
  /// Converts into `codeset`, a character set as the C library names it
  /// (nl_langinfo(CODESET): "UTF-8", "EUC-JP", ...). The reasons come in
  /// the environment's locale (LC_ALL, LC_MESSAGES, LC_CTYPE, LANG).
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

  /// Returns the system's reason for the error `error` (an errno value), in
  /// the language and the character set of the environment's locale; in
  /// English when that locale is not installed. Throws nothing.
  std::string_view reason(int error) const;

 private:
  iconv_t converter_;  // kNoConverter when every text goes out as it is
  locale_t messages_;  // the environment's locale; null when not installed
};

#endif  // TARVENIK2TRK_TERMINAL_CHARSET_H_
