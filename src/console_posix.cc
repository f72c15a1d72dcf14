#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "console.h"
#include "terminal_charset.h"

namespace {

// Writes all of `bytes` to standard output, in one write(2) where the
// system takes it whole; stops when nobody reads any more.
void writeToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody is reading: nothing to show it on
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Standard output goes straight to the system, one write(2) per text;
// standard input is read through stdio's buffer. At a terminal the tool's
// words are shown in the terminal's character set; a name already is in
// it, as it was typed or given.
class StandardConsole final : public Console {
 public:
  StandardConsole() {
    if (isatty(STDOUT_FILENO)) terminal_.emplace(environmentCodeset());
  }

  int readByte() override {
    int c = std::getchar();
    return c == EOF ? -1 : c;
  }

  // A terminal outlives the program: what it showed stays on the screen.
  bool ownWindow() override { return false; }
  void waitForEnter() override {}

 protected:
  void show(std::span<const Part> parts) override {
    std::string text;
    for (const Part& part : parts) {
      if (part.name || !terminal_ ||
          !terminal_->appendConverted(part.bytes, &text)) {
        text.append(part.bytes);
      }
    }
    writeToStandardOutput(text);
  }

  void writeBytes(std::string_view bytes) override {
    writeToStandardOutput(bytes);
  }

 private:
  std::optional<TerminalCharset> terminal_;  // set when output is a terminal
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}
