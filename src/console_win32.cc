#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "console.h"

namespace {

// The console of the process.
//
// To a pipe or a file each text goes in one WriteFile call: the tool's own
// words as the bytes they are, a name (UTF-8) in the ANSI code page, with
// "?" for a character that it cannot hold. The C runtime would hand a
// console one byte at a time, and a console shows a two-byte Shift_JIS
// character cut in two as two wrong ones. At a console each text is shown
// in Unicode (WriteConsoleW), in one call too, whatever code page the
// console has: the tool's own words decoded from code page 932, a name from
// UTF-8, every character as it is but its control characters, which are
// shown in their visible form ("<1B>"): a console with virtual terminal
// processing would act on them.
//
// What is typed at a console is read as UTF-16 and handed on in UTF-8, the
// form in which the tool holds names: a console reads its keys in its own
// code page (850 on a Western system), which holds few of the characters
// of file names. Only a lone surrogate is handed on as kUnheldCharacter.
// Piped input is read in binary through the C runtime, in the ANSI code
// page, and handed on in UTF-8 too.
class StandardConsole final : public Console {
 public:
  StandardConsole()
      : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        input_(GetStdHandle(STD_INPUT_HANDLE)) {
    DWORD mode = 0;
    typedAtConsole_ = GetConsoleMode(input_, &mode) != 0;
    toConsole_ = GetConsoleMode(output_, &mode) != 0;
    if (!typedAtConsole_) _setmode(_fileno(stdin), _O_BINARY);
    // Asked once, before anything is shown, so that no call into the
    // window system falls in the middle of a name being typed.
    seen_ = typedAtConsole_ && seenByAPerson();
  }

  int readByte() override {
    while (next_ == typed_.size()) {
      // Nobody types at a console that nobody sees: its input ends, as if
      // nothing more were typed, instead of waiting for ever.
      if (typedAtConsole_ && !seen_) return -1;
      if (!(typedAtConsole_ ? readConsole() : readPiped())) return -1;
    }
    return typed_[next_++];
  }

  // A console whose only process is this one opened with it (a double
  // click or a drop in Explorer) and closes with it. One without a window
  // that a person sees (a scheduled task, a service, CREATE_NO_WINDOW)
  // has nobody to press Enter.
  bool ownWindow() override {
    DWORD processes[2];
    return typedAtConsole_ && toConsole_ &&
           GetConsoleProcessList(processes, 2) == 1 && seen_ &&
           IsWindowVisible(GetConsoleWindow());
  }

  void waitForEnter() override {
    if (!typedAtConsole_) return;
    // A fresh Enter: what was typed after the name does not count.
    FlushConsoleInputBuffer(input_);
    wchar_t keys[64];
    DWORD count = 0;
    while (ReadConsoleW(input_, keys, 64, &count, nullptr) && count > 0 &&
           std::wmemchr(keys, L'\r', count) == nullptr &&
           std::wmemchr(keys, L'\n', count) == nullptr) {
    }
  }

 protected:
  bool show(std::span<const Part> parts) override {
    if (toConsole_) {
      std::wstring shown;
      bool decoded = true;
      for (const Part& part : parts) {
        if (!part.name) {
          decoded = decoded && appendFromCodePage(kShiftJisCodePage,
                                                  part.bytes, true, &shown);
          if (part.reason != 0) {
            withReason(part.reason, [&shown](std::wstring_view reason) {
              shown.append(reason);
            });
          }
          continue;
        }
        // A name is only shown: bytes that are no UTF-8 show as they can.
        std::wstring name;
        decoded = decoded && appendFromCodePage(CP_UTF8, part.bytes, false,
                                                &name);
        appendVisibleName(name, &shown);
      }
      if (decoded) return writeConsole(shown);
      // A code page that is not installed: each part as its bytes, a
      // name's control characters still visible.
      bool whole = true;
      for (const Part& part : parts) whole = writePart(part) && whole;
      return whole;
    }
    std::string text;
    for (const Part& part : parts) {
      if (part.reason != 0 || part.forPerson) continue;  // for a console only
      if (part.name) {
        appendAnsiText(part.bytes, &text);
      } else {
        text.append(part.bytes);
      }
    }
    return writeBytes(text);
  }

  bool writePart(const Part& part) override {
    if (part.forPerson && !toConsole_) return true;
    if (part.reason != 0) {
      if (!toConsole_) return true;
      bool whole = writeBytes(part.bytes);
      withReason(part.reason, [this, &whole](std::wstring_view reason) {
        whole = writeConsole(reason) && whole;
      });
      return whole;
    }
    if (!part.name || !toConsole_) return writeBytes(part.bytes);
    bool whole = true;
    forEachVisiblePiece(part.bytes, c1ControlsOfConsole(),
                        [this, &whole](std::string_view piece) {
                          whole = whole && writeBytes(piece);
                        });
    return whole;
  }

 private:
  // Calls `out` with the system's reason for the error `error` in the
  // user's language, without its line end; not at all when the system has
  // none. Allocates nothing of its own.
  template <typename Out>
  static void withReason(int error, Out&& out) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    while (length > 0 && (text[length - 1] == L'\r' ||
                          text[length - 1] == L'\n' ||
                          text[length - 1] == L' ')) {
      --length;
    }
    if (length > 0) out(std::wstring_view(text, length));
    LocalFree(text);
  }

  // Returns where the bytes that the console reads in its output code page
  // have the C1 controls: in UTF-8 as its sequences, in a code page of
  // two-byte characters nowhere (their bytes 0x80 to 0x9F begin one), in
  // one of single bytes as those.
  static C1Controls c1ControlsOfConsole() {
    const UINT codePage = GetConsoleOutputCP();
    CPINFO info;
    if (codePage == CP_UTF8) return C1Controls::kUtf8;
    if (GetCPInfo(codePage, &info) && info.MaxCharSize > 1) {
      return C1Controls::kNone;
    }
    return C1Controls::kSingleByte;
  }

  // Writes all of `bytes` as they are; returns false when not all of them
  // went out.
  bool writeBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD size = bytes.size() > 0x40000000
                             ? 0x40000000
                             : static_cast<DWORD>(bytes.size());
      if (!WriteFile(output_, bytes.data(), size, &written, nullptr) ||
          written == 0) {
        return false;  // nobody is reading: nothing to show it on
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  // Appends `name` to `shown` with each control character (C0, DEL, C1)
  // as "<", its value in two upper-case hex digits, and ">".
  static void appendVisibleName(std::wstring_view name, std::wstring* shown) {
    for (wchar_t c : name) {
      if (!isControlCharacter(c, true)) {
        shown->push_back(c);
        continue;
      }
      constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
      shown->append({L'<', kDigits[c >> 4], kDigits[c & 15], L'>'});
    }
  }

  // Writes all of `text` to the console; returns false when not all of it
  // went out.
  bool writeConsole(std::wstring_view text) {
    while (!text.empty()) {
      // Older consoles take at most 64 KiB per call.
      const auto size = static_cast<DWORD>(wholeCharacters(text, 16384));
      DWORD written = 0;
      if (!WriteConsoleW(output_, text.data(), size, &written, nullptr) ||
          written == 0) {
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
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
    appendUtf8Characters(std::wstring_view(keys, count), kUnheldCharacter,
                         &typed_);
    return true;
  }

  // Reads the next character piped in (the ANSI code page's, a lead byte
  // with the byte after it) into typed_; returns false at the end of the
  // input.
  bool readPiped() {
    const int c = std::getchar();
    if (c == EOF) return false;
    std::string character(1, static_cast<char>(c));
    if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
      const int second = std::getchar();
      if (second != EOF) character.push_back(static_cast<char>(second));
    }
    typed_.clear();
    next_ = 0;
    appendUtf8FromAnsi(character, kUnheldCharacter, &typed_);
    return true;
  }

  // Returns true when a person may see the console and type at it: it has
  // a window (CREATE_NO_WINDOW gives it none) on a window station that is
  // shown on a screen (that of a service, or of a scheduled task that runs
  // whether its user is logged on or not, is not), or it is a pseudo
  // console, which a terminal shows (an ssh session runs on a window
  // station of a service). A hidden window counts as seen: a terminal that
  // shows the console (Windows Terminal, wine at a terminal) keeps the
  // console's own window hidden.
  static bool seenByAPerson() {
    const HWND window = GetConsoleWindow();
    if (window == nullptr) return false;
    USEROBJECTFLAGS station{};
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS,
                                   &station, sizeof station, nullptr) ||
        (station.dwFlags & WSF_VISIBLE) != 0) {
      return true;
    }
    // A pseudo console's stand-in for a window is of this class.
    wchar_t windowClass[24];
    const int length = GetClassNameW(window, windowClass, 24);
    return length > 0 && std::wstring_view(windowClass,
                                           static_cast<std::size_t>(length)) ==
                             L"PseudoConsoleWindow";
  }

  HANDLE output_;
  HANDLE input_;
  bool typedAtConsole_ = false;
  bool toConsole_ = false;
  bool seen_ = false;  // typed at a console that a person sees
  std::vector<int> typed_;  // what was read, not yet handed on: UTF-8
                            // bytes and kUnheldCharacter
  std::size_t next_ = 0;    // the next of typed_ to hand on
};

}  // namespace

// A process without standard handles has none that a file could take:
// Windows gives each file a handle of its own.
bool openClosedStandardStreams(bool* outputWasClosed) {
  *outputWasClosed = false;
  return true;
}

// No standard handle is ever opened for the program here, so none was
// closed.
Console& standardConsole(bool /*outputWasClosed*/) {
  static StandardConsole console;
  return console;
}
