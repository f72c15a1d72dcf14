#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console.h"

namespace {

// Standard output goes straight to the system, one write(2) per text;
// standard input is read through stdio's buffer.
class StandardConsole final : public Console {
 public:
  void write(std::string_view text) override {
    while (!text.empty()) {
      ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // nobody is reading: nothing to show it on
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int readByte() override {
    int c = std::getchar();
    return c == EOF ? -1 : c;
  }
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}
