#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "terminal_charset.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Returns `codeset` in upper case, with only its letters and digits: the
// same for each spelling of a character set ("utf-8", "UTF8").
std::string plainCodeset(std::string_view codeset) {
  std::string plain;
  for (char c : codeset) {
    if (c >= 'a' && c <= 'z') plain.push_back(static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) plain.push_back(c);
  }
  return plain;
}

// Returns true when `codeset` names Shift_JIS or code page 932: the texts
// are already in it.
bool isShiftJis(std::string_view codeset) {
  const std::string plain = plainCodeset(codeset);
  return plain == "SHIFTJIS" || plain == "SJIS" || plain == "CP932" ||
         plain == "WINDOWS31J" || plain == "MSKANJI";
}

// Returns the value of the environment variable `name`; "" when unset.
std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

std::string environmentCodeset() {
  // The program's own locale stays "C": only what a terminal shows may
  // depend on the environment.
  if (const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{})) {
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
  }
  // A locale that is named but was never installed (common on servers and
  // in containers): its name still says what the terminal expects.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (!variable(name).empty()) return codesetOfLocaleName(variable(name));
  }
  return "";
}

std::string codesetOfLocaleName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view rest = name.substr(dot + 1);
  // iconv would take options after a "/" or a "," ("//TRANSLIT", "//IGNORE")
  // and show look-alikes or leave characters out: no character set name
  // holds either.
  return std::string(rest.substr(0, rest.find_first_of("@/,")));
}

C1Controls c1ControlsOf(std::string_view codeset) {
  const std::string plain = plainCodeset(codeset);
  if (plain.empty() || plain == "UTF8" || plain == "ANSIX341968" ||
      plain == "ASCII" || plain == "USASCII") {
    return C1Controls::kUtf8;
  }
  if (plain.starts_with("EUC") || plain == "GB2312") return C1Controls::kEuc;
  if (isShiftJis(codeset) || plain == "GBK" || plain == "GB18030" ||
      plain == "CP936" || plain.starts_with("BIG5") || plain == "CP950" ||
      plain == "UHC" || plain == "CP949" || plain == "JOHAB") {
    return C1Controls::kNone;
  }
  return C1Controls::kSingleByte;
}

TerminalCharset::TerminalCharset(const std::string& codeset)
    : converter_(codeset.empty() || isShiftJis(codeset)
                     ? kNoConverter
                     : iconv_open(codeset.c_str(), "CP932")),
      // The reasons in the language of the environment, in the character
      // set of its characters, which is the terminal's.
      messages_(newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", locale_t{})) {}

TerminalCharset::~TerminalCharset() {
  if (converter_ != kNoConverter) iconv_close(converter_);
  if (messages_ != locale_t{}) freelocale(messages_);
}

std::string_view TerminalCharset::reason(int error) const {
  // A locale that is not installed: the reason in the program's own
  // locale, which stays "C".
  return messages_ != locale_t{} ? strerror_l(error, messages_)
                                  : std::strerror(error);
}

bool TerminalCharset::appendConverted(std::string_view text,
                                      std::string* shown) {
  if (converter_ == kNoConverter) return false;
  const std::size_t start = shown->size();
  // One call converts the whole text, so that its count of characters
  // replaced by look-alikes covers all of it: iconv forgets that count when
  // a call runs out of room (E2BIG). Out of room, the text is converted
  // again from its start, into twice the room.
  for (std::size_t room = 2 * text.size() + 16;; room *= 2) {
    shown->resize(start + room);
    // From the first state; iconv only reads the text.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = shown->data() + start;
    std::size_t outLeft = room;
    std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
    // After the text, the state is closed (a stateful character set may
    // need bytes for that).
    if (result == 0) result = iconv(converter_, nullptr, nullptr, &out, &outLeft);
    if (result == 0) {
      shown->resize(static_cast<std::size_t>(out - shown->data()));
      return true;
    }
    if (result != static_cast<std::size_t>(-1) || errno != E2BIG) {
      // A character the set lacks, bytes that are no Shift_JIS, or a
      // character replaced by a look-alike: the text goes out as it is.
      shown->resize(start);
      return false;
    }
  }
}
