#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "console.h"

namespace {

constexpr UINT kShiftJis = 932;  // the code page of the tool's own texts

// Appends `bytes`, text in code page `codePage`, to `wide`. With
// MB_ERR_INVALID_CHARS in `flags` bytes that are no text in it fail the
// conversion; without, they are shown as the system can. Returns false,
// and leaves `wide` as it was, when the conversion fails (a code page that
// is not installed, say).
bool appendWide(UINT codePage, DWORD flags, std::string_view bytes,
                std::wstring* wide) {
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  const int size = static_cast<int>(bytes.size());
  const int count =
      MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (count <= 0) return false;
  const std::size_t start = wide->size();
  wide->resize(start + static_cast<std::size_t>(count));
  MultiByteToWideChar(codePage, flags, bytes.data(), size, wide->data() + start,
                      count);
  return true;
}

// The console of the process.
//
// To a pipe or a file each text goes as the bytes it is, in one WriteFile
// call. The C runtime would hand a console one byte at a time, and a
// console shows a two-byte Shift_JIS character cut in two as two wrong
// ones. At a console each text is shown in Unicode (WriteConsoleW), in one
// call too, whatever code page the console has: the tool's own texts
// decoded from code page 932, a typed name from the ANSI code page that
// names files.
//
// What is typed at a console is read as UTF-16 and handed on in the ANSI
// code page, the one the tool opens and creates files by: a console reads
// its keys in its own code page (850 on a Western system, where file names
// are 1252), and the same bytes would name another file. A character that
// the ANSI code page cannot hold exactly is handed on as kUnheldCharacter,
// never as a look-alike ("best fit": Ł as L, fullwidth ＼ as \ on 1252).
// Piped input is read in binary through the C runtime, as it comes.
class StandardConsole final : public Console {
 public:
  StandardConsole()
      : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        input_(GetStdHandle(STD_INPUT_HANDLE)),
        utf8Names_(GetACP() == CP_UTF8) {
    DWORD mode = 0;
    typedAtConsole_ = GetConsoleMode(input_, &mode) != 0;
    toConsole_ = GetConsoleMode(output_, &mode) != 0;
    if (!typedAtConsole_) _setmode(_fileno(stdin), _O_BINARY);
  }

  void writeWithName(std::string_view before, std::string_view name,
                     std::string_view after) override {
    try {
      if (toConsole_) {
        std::wstring shown;
        if (appendWide(kShiftJis, MB_ERR_INVALID_CHARS, before, &shown) &&
            appendWide(CP_ACP, 0, name, &shown) &&
            appendWide(kShiftJis, MB_ERR_INVALID_CHARS, after, &shown)) {
          writeConsole(shown);
          return;
        }
      }
      std::string text;
      text.reserve(before.size() + name.size() + after.size());
      text.append(before).append(name).append(after);
      writeFile(text);
    } catch (const std::bad_alloc&) {
      // No memory for the text as a whole (a name that took it all, say):
      // it goes out in pieces, each of them whole characters; the name as
      // the bytes it is.
      writeShown(before);
      writeFile(name);
      writeShown(after);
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
    return typed_[next_++];
  }

  // A console window that opened for this program alone (a double click in
  // Explorer) closes with it: there the message waits for Enter.
  void pauseBeforeClosing(std::string_view request) override {
    DWORD processes[2];
    if (!typedAtConsole_ || !toConsole_ ||
        GetConsoleProcessList(processes, 2) != 1) {
      return;
    }
    write(request);
    // A fresh Enter: what was typed after the name does not count.
    FlushConsoleInputBuffer(input_);
    wchar_t keys[64];
    DWORD count = 0;
    while (ReadConsoleW(input_, keys, 64, &count, nullptr) && count > 0 &&
           std::wmemchr(keys, L'\r', count) == nullptr &&
           std::wmemchr(keys, L'\n', count) == nullptr) {
    }
  }

 private:
  // Writes the tool's own `text` as the console shows it; as the bytes it
  // is when there is no memory even for that.
  void writeShown(std::string_view text) {
    try {
      std::wstring shown;
      if (toConsole_ &&
          appendWide(kShiftJis, MB_ERR_INVALID_CHARS, text, &shown)) {
        writeConsole(shown);
        return;
      }
    } catch (const std::bad_alloc&) {
      // no memory for it in Unicode either: the bytes below
    }
    writeFile(text);
  }

  // Writes all of `text` to the console.
  void writeConsole(std::wstring_view text) {
    while (!text.empty()) {
      // Older consoles take at most 64 KiB per call; a pair of surrogates
      // is never cut.
      DWORD size =
          text.size() > 16384 ? 16384 : static_cast<DWORD>(text.size());
      if (size < text.size() && IS_HIGH_SURROGATE(text[size - 1])) --size;
      DWORD written = 0;
      if (!WriteConsoleW(output_, text.data(), size, &written, nullptr) ||
          written == 0) {
        return;
      }
      text.remove_prefix(written);
    }
  }

  // Writes all of `text` to standard output as the bytes it is.
  void writeFile(std::string_view text) {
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

  // Reads what was typed next at the console into typed_; returns false at
  // the end of the input (Ctrl+Z, or a failed read).
  bool readConsole() {
    wchar_t keys[1024];
    DWORD count = 0;
    if (!ReadConsoleW(input_, keys, 1023, &count, nullptr) || count == 0 ||
        keys[0] == L'\x1A') {
      return false;
    }
    // A pair of surrogates cut by the end of the read is made whole.
    DWORD more = 0;
    if (IS_HIGH_SURROGATE(keys[count - 1]) &&
        ReadConsoleW(input_, keys + count, 1, &more, nullptr)) {
      count += more;
    }
    typed_.clear();
    next_ = 0;
    for (DWORD i = 0; i < count;) {
      const int units = i + 1 < count && IS_HIGH_SURROGATE(keys[i]) &&
                                IS_LOW_SURROGATE(keys[i + 1])
                            ? 2
                            : 1;
      appendTyped(keys + i, units);
      i += static_cast<DWORD>(units);
    }
    return true;
  }

  // Appends the typed character `character` (`units` UTF-16 units) to
  // typed_: its bytes in the ANSI code page, or kUnheldCharacter when the
  // code page cannot hold it exactly.
  void appendTyped(const wchar_t* character, int units) {
    char bytes[8];  // one character takes at most 4 in any ANSI code page
    BOOL usedDefault = FALSE;
    // UTF-8 holds every character but a lone surrogate, which
    // WC_ERR_INVALID_CHARS refuses; that code page takes neither the
    // best-fit flag nor a default character.
    const int size = WideCharToMultiByte(
        CP_ACP, utf8Names_ ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
        character, units, bytes, sizeof bytes, nullptr,
        utf8Names_ ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault) {
      typed_.push_back(kUnheldCharacter);
      return;
    }
    for (int i = 0; i < size; ++i) {
      typed_.push_back(static_cast<unsigned char>(bytes[i]));
    }
  }

  HANDLE output_;
  HANDLE input_;
  const bool utf8Names_;  // the ANSI code page is UTF-8 (65001)
  bool typedAtConsole_ = false;
  bool toConsole_ = false;
  std::vector<int> typed_;  // what was read from the console, not yet
                            // handed on: bytes and kUnheldCharacter
  std::size_t next_ = 0;    // the next of typed_ to hand on
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}
