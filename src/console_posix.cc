#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "console.h"
#include "terminal_charset.h"

namespace {

// Writes all of `bytes` to standard output, in one write(2) where the
// system takes it whole; stops when nobody reads any more. Returns false
// when not all of it went out.
bool writeToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // nobody is reading: nothing to show it on
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Standard output goes straight to the system, one write(2) per text;
// standard input is read through stdio's buffer. At a terminal the tool's
// words are shown in the terminal's character set; a name already is in
// it, as it was typed or given, but its control characters are shown in
// their visible form. A terminal is also shown the system's reason for a
// failure.
class StandardConsole final : public Console {
 public:
  explicit StandardConsole(bool outputWasClosed) {
    if (isatty(STDOUT_FILENO)) {
      const std::string codeset = environmentCodeset();
      terminal_.emplace(codeset);
      c1_ = c1ControlsOf(codeset);
    }
    if (outputWasClosed) noteWriteFailed();
  }

  int readByte() override {
    int c = std::getchar();
    return c == EOF ? -1 : c;
  }

  // A terminal outlives the program: what it showed stays on the screen.
  bool ownWindow() override { return false; }
  void waitForEnter() override {}

 protected:
  bool show(std::span<const Part> parts) override {
    std::string text;
    for (const Part& part : parts) {
      if ((part.reason != 0 || part.forPerson) && !terminal_) {
        continue;  // for a terminal only
      }
      if (part.name && terminal_) {
        forEachVisiblePiece(part.bytes, c1_,
                            [&text](std::string_view piece) {
                              text.append(piece);
                            });
      } else if (part.name || !terminal_ ||
                 !terminal_->appendConverted(part.bytes, &text)) {
        text.append(part.bytes);
      }
      if (part.reason != 0) text.append(terminal_->reason(part.reason));
    }
    return writeToStandardOutput(text);
  }

  bool writePart(const Part& part) override {
    if (part.forPerson && !terminal_) return true;
    if (part.reason != 0) {
      return !terminal_ || (writeToStandardOutput(part.bytes) &&
                            writeToStandardOutput(
                                terminal_->reason(part.reason)));
    }
    if (!part.name || !terminal_) return writeToStandardOutput(part.bytes);
    bool whole = true;
    forEachVisiblePiece(part.bytes, c1_, [&whole](std::string_view piece) {
      whole = whole && writeToStandardOutput(piece);
    });
    return whole;
  }

 private:
  std::optional<TerminalCharset> terminal_;  // set when output is a terminal
  C1Controls c1_ = C1Controls::kUtf8;  // where the terminal has them
};

}  // namespace

bool openClosedStandardStreams(bool* outputWasClosed) {
  *outputWasClosed = false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = dup2(opened, fd) == fd;
      close(opened);
      if (!moved) return false;
    }
    if (fd == STDOUT_FILENO) *outputWasClosed = true;
  }
  return true;
}

Console& standardConsole(bool outputWasClosed) {
  static StandardConsole console(outputWasClosed);
  return console;
}
