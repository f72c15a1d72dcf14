#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "console.h"
#include "terminal_charset.h"

namespace {

// Returns the character set of the locale that the environment chooses for
// characters (LC_ALL, LC_CTYPE, LANG); "" when it names none installed.
// The program's own locale stays "C": only what a terminal shows may
// depend on the environment.
std::string environmentCodeset() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (locale == locale_t{}) return "";
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset;
}

// Writes all of `text` to standard output in one write(2) where the system
// takes it whole; stops when nobody reads any more.
void writeOut(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody is reading: nothing to show it on
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Standard output goes straight to the system, one write(2) per text;
// standard input is read through stdio's buffer. At a terminal the tool's
// texts are shown in the terminal's character set; the typed name already
// is in it, as it was typed.
class StandardConsole final : public Console {
 public:
  StandardConsole() {
    // A reader that went away (a pipe into "head", say) must not end the
    // run halfway: the write fails with EPIPE instead, and the conversion
    // goes on to its end.
    std::signal(SIGPIPE, SIG_IGN);
    if (isatty(STDOUT_FILENO)) terminal_.emplace(environmentCodeset());
  }

  void writeWithName(std::string_view before, std::string_view name,
                     std::string_view after) override {
    try {
      std::string text;
      text.reserve(before.size() + name.size() + after.size());
      appendShown(before, &text);
      text.append(name);
      appendShown(after, &text);
      writeOut(text);
    } catch (const std::bad_alloc&) {
      // No memory for the text as a whole (a name that took it all, say):
      // it goes out in pieces, each of them whole characters.
      writeShown(before);
      writeOut(name);
      writeShown(after);
    }
  }

  int readByte() override {
    int c = std::getchar();
    return c == EOF ? -1 : c;
  }

  // A terminal outlives the program: its messages stay on the screen.
  void pauseBeforeClosing(std::string_view) override {}

 private:
  // Appends the tool's own `text` to `shown` as the terminal shows it.
  void appendShown(std::string_view text, std::string* shown) {
    if (!terminal_ || !terminal_->appendConverted(text, shown)) {
      shown->append(text);
    }
  }

  // Writes the tool's own `text` as the terminal shows it; as the bytes it
  // is when there is no memory even for that.
  void writeShown(std::string_view text) {
    try {
      std::string shown;
      appendShown(text, &shown);
      writeOut(shown);
    } catch (const std::bad_alloc&) {
      writeOut(text);
    }
  }

  std::optional<TerminalCharset> terminal_;  // set when output is a terminal
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}
