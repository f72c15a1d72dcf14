// The console the tool talks to the person on: texts written out, a typed
// name read in, and the wait before a window of the program's own closes.
// The tool's own words are Shift_JIS (code page 932) bytes; names are bytes
// as the system holds them (on Windows UTF-8). To a pipe or a file the
// words go as the bytes they are, and a name as the system's code page
// writes it; a terminal or a console is shown them in its own characters.
// Either way each text goes out in one piece, so that a console never shows
// a character cut in two. A name never acts on a terminal or a console: its
// control characters are shown in a visible form there.
#ifndef TARVENIK2TRK_CONSOLE_H_
#define TARVENIK2TRK_CONSOLE_H_

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

class Console {
 public:
  /// What readByte() returns for a typed character that the tool cannot
  /// carry in a name (a lone surrogate, a piped byte that is no character
  /// of the ANSI code page): a name holding one names no file.
  static constexpr int kUnheldCharacter = 256;

  /// One part of a text: the tool's own words, or a name.
  struct Part {
    std::string_view bytes;
    bool name = false;  // a name as the system holds it, not Shift_JIS
  };

  virtual ~Console() = default;

  /// Writes the tool's own `words` in one piece.
  void write(std::string_view words) { write({Part{words}}); }

  /// Writes `parts` as one text, in one piece. When memory runs short for
  /// that, each part still goes out whole, one after another.
  void write(std::initializer_list<Part> parts);

  /// Returns true when some text could not be written whole (a full disk,
  /// a reader that went away), or standard output was closed when the
  /// program started; false while every text went out.
  [[nodiscard]] bool writeFailed() const { return writeFailed_; }

  /// Returns the next byte of input (0 to 255), kUnheldCharacter, or -1
  /// when the input ended.
  virtual int readByte() = 0;

  /// Returns true when the console is a window that opened for this
  /// program alone and closes when it ends (a double click or a drop in
  /// Explorer); false for a terminal or console shared with a shell, and
  /// for pipes and files.
  virtual bool ownWindow() = 0;

  /// Waits until Enter is pressed; what was typed before does not count.
  /// Returns at once when the input ends.
  virtual void waitForEnter() = 0;

 protected:
  /// Shows `parts` as one text in one write. Returns false when not all of
  /// it could be written. Throws std::bad_alloc when memory runs short for
  /// it, before anything is written.
  [[nodiscard]] virtual bool show(std::span<const Part> parts) = 0;

  /// Writes `part` as its bytes, but a name at a terminal or console with
  /// its control characters in their visible form; allocates nothing.
  /// Returns false when not all of it could be written.
  [[nodiscard]] virtual bool writePart(const Part& part) = 0;

  /// Makes writeFailed() true from now on.
  void noteWriteFailed() { writeFailed_ = true; }

 private:
  bool writeFailed_ = false;
};

/// Returns true for a character of a name that a terminal or console would
/// act on instead of showing it: a C0 control (U+0000 to U+001F), DEL
/// (U+007F), and, when `c1`, a C1 control (U+0080 to U+009F).
constexpr bool isControlCharacter(unsigned c, bool c1) {
  return c < 0x20 || c == 0x7F || (c1 && c >= 0x80 && c <= 0x9F);
}

/// Calls `out` with the pieces of `name` (bytes) as a terminal is to show
/// them: runs of its bytes as they are, and for each byte of a control
/// character "<", its value in two upper-case hex digits and ">" ("<1B>"
/// for ESC). When `utf8`, the C1 controls are the UTF-8 sequences C2 80 to
/// C2 9F ("<C2><9B>"). Allocates nothing.
template <typename Out>
void forEachVisiblePiece(std::string_view name, bool utf8, Out&& out) {
  std::size_t run = 0;  // where the run of plain bytes began
  for (std::size_t i = 0; i < name.size();) {
    const auto code = static_cast<unsigned char>(name[i]);
    std::size_t length = 0;  // of the control character at i; 0 for none
    if (isControlCharacter(code, false)) {
      length = 1;
    } else if (utf8 && code == 0xC2 && i + 1 < name.size() &&
               isControlCharacter(static_cast<unsigned char>(name[i + 1]),
                                  true)) {
      length = 2;
    }
    if (length == 0) {
      ++i;
      continue;
    }
    if (run < i) out(name.substr(run, i - run));
    for (std::size_t k = i; k < i + length; ++k) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      const auto value = static_cast<unsigned char>(name[k]);
      const char visible[4] = {'<', kDigits[value >> 4], kDigits[value & 15],
                               '>'};
      out(std::string_view(visible, 4));
    }
    i += length;
    run = i;
  }
  if (run < name.size()) out(name.substr(run));
}

/// Opens each of standard input, output and error that is closed on the
/// null device, so that no file the program opens later takes its place
/// (and gets its texts); a standard output closed so makes writeFailed()
/// of standardConsole() true. Call it first thing, before anything is
/// opened. Does nothing on Windows. Returns false when the null device
/// could not be opened for one of them.
[[nodiscard]] bool openClosedStandardStreams();

/// Returns the console of the process: standard input and standard output,
/// both without any translation of line ends.
Console& standardConsole();

#endif  // TARVENIK2TRK_CONSOLE_H_
