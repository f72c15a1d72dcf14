#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "console.h"

namespace {

// Each text goes to the system in one WriteFile call. The C runtime would
// hand a console one byte at a time, and a console shows a two-byte
// Shift_JIS character cut in two as two wrong ones. Standard input is read
// in binary through the C runtime.
class StandardConsole final : public Console {
 public:
  StandardConsole() : output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    _setmode(_fileno(stdin), _O_BINARY);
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
    int c = std::getchar();
    return c == EOF ? -1 : c;
  }

 private:
  HANDLE output_;
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}
