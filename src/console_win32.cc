#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "console.h"

namespace {

// Each text goes to the system in one WriteFile call. The C runtime would
// hand a console one byte at a time, and a console shows a two-byte
// Shift_JIS character cut in two as two wrong ones.
//
// What is typed at a console is read as UTF-16 and handed on in the ANSI
// code page, the one the tool opens and creates files by: a console reads
// its keys in its own code page (850 on a Western system, where file names
// are 1252), and the same bytes would name another file. Piped input is
// read in binary through the C runtime, as it comes.
class StandardConsole final : public Console {
 public:
  StandardConsole()
      : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        input_(GetStdHandle(STD_INPUT_HANDLE)) {
    DWORD mode = 0;
    typedAtConsole_ = GetConsoleMode(input_, &mode) != 0;
    if (!typedAtConsole_) _setmode(_fileno(stdin), _O_BINARY);
  }

  void write(std::string_view text) override {
    while (!text.empty()) {
      DWORD written = 0;
      const DWORD size = text.size() > 0x40000000
                             ? 0x40000000
                             : static_cast<DWORD>(text.size());
      if (!WriteFile(output_, text.data(), size, &written, nullptr) ||
          written == 0) {
        return;  // nobody is reading: nothing to show it on
      }
      text.remove_prefix(written);
    }
  }

  int readByte() override {
    if (!typedAtConsole_) {
      int c = std::getchar();
      return c == EOF ? -1 : c;
    }
    while (next_ == typed_.size()) {
      if (!readConsole()) return -1;
    }
    return static_cast<unsigned char>(typed_[next_++]);
  }

 private:
  // Reads what was typed next at the console into typed_, in the ANSI code
  // page; returns false at the end of the input (Ctrl+Z, or a failed read).
  bool readConsole() {
    wchar_t keys[1024];
    DWORD count = 0;
    if (!ReadConsoleW(input_, keys, 1024, &count, nullptr) || count == 0 ||
        keys[0] == L'\x1A') {
      return false;
    }
    const int wide = static_cast<int>(count);
    const int size = WideCharToMultiByte(CP_ACP, 0, keys, wide, nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return false;
    typed_.assign(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, keys, wide, typed_.data(), size, nullptr,
                        nullptr);
    next_ = 0;
    return true;
  }

  HANDLE output_;
  HANDLE input_;
  bool typedAtConsole_ = false;
  std::string typed_;     // what was read from the console, not yet handed on
  std::size_t next_ = 0;  // the next byte of typed_ to hand on
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}
