// The console the tool talks to the person on: texts written out, a typed
// name read in, and the wait before a window of the program's own closes.
// The tool's own words are Shift_JIS (code page 932) bytes; names are bytes
// as the system holds them (on Windows UTF-8). To a pipe or a file the
// words go as the bytes they are, and a name as the system's code page
// writes it; a terminal or a console is shown them in its own characters.
// Either way each text goes out in one piece, so that a console never shows
// a character cut in two. A name never acts on a terminal or a console: its
// control characters are shown in a visible form there. A terminal or a
// console is also shown the system's reason for a failure.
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

  /// One part of a text: the tool's own words, or a name; or the system's
  /// reason for a failure, which only a terminal or a console is shown.
  struct Part {
    std::string_view bytes;
    bool name = false;  // a name as the system holds it, not Shift_JIS
    /// When not 0, a system's error code (errno on POSIX, a Windows error
    /// code on Windows): at a terminal or a console the part shows as its
    /// words and then the system's reason for that error in the user's
    /// language; to a pipe or a file it is left out, words and all.
    int reason = 0;
    /// Whether the part is for a person alone: shown at a terminal or a
    /// console, left out of a pipe or a file.
    bool forPerson = false;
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

/// Where a terminal's character set has the C1 controls (U+0080 to
/// U+009F), which a terminal acts on as on the C0 controls.
enum class C1Controls {
  /// As the UTF-8 sequences C2 80 to C2 9F: UTF-8, and wherever the
  /// terminal may be a UTF-8 one (the C locale).
  kUtf8,
  /// As the single bytes 0x80 to 0x9F: ISO 8859 and the like, one byte a
  /// character.
  kSingleByte,
  /// As the single bytes 0x80 to 0x9F, except 0x8E and 0x8F (SS2, SS3) that
  /// begin a character, before a byte 0xA1 to 0xFE: EUC.
  kEuc,
  /// Nowhere: the bytes 0x80 to 0x9F begin or end two-byte characters
  /// (Shift_JIS, GBK, Big5).
  kNone,
};

/// Returns true for a character of a name that a terminal or console would
/// act on instead of showing it: a C0 control (U+0000 to U+001F), DEL
/// (U+007F), and, when `c1`, a C1 control (U+0080 to U+009F).
constexpr bool isControlCharacter(unsigned c, bool c1) {
  return c < 0x20 || c == 0x7F || (c1 && c >= 0x80 && c <= 0x9F);
}

/// Returns the length of the control character that begins `bytes` (not
/// empty) in a character set whose C1 controls are `c1`: 1 or 2; 0 when
/// it begins with none.
constexpr std::size_t controlLength(std::string_view bytes, C1Controls c1) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  // The byte after the first; 0x100, no byte, at the end.
  const unsigned second =
      bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0x100u;
  if (isControlCharacter(first, false)) return 1;
  switch (c1) {
    case C1Controls::kUtf8:
      return first == 0xC2 && second >= 0x80 && second <= 0x9F ? 2 : 0;
    case C1Controls::kSingleByte:
      return isControlCharacter(first, true) ? 1 : 0;
    case C1Controls::kEuc:
      if ((first == 0x8E || first == 0x8F) && second >= 0xA1 &&
          second <= 0xFE) {
        return 0;
      }
      return isControlCharacter(first, true) ? 1 : 0;
    case C1Controls::kNone:
      return 0;
  }
  return 0;  // no case is left out above (-Wswitch says so)
}

/// Calls `out` with the pieces of `name` (bytes) as a terminal whose C1
/// controls are `c1` is to show them: runs of its bytes as they are, and
/// for each byte of a control character "<", its value in two upper-case
/// hex digits and ">" ("<1B>" for ESC, "<C2><9B>" for CSI in UTF-8). No
/// character of the set is cut in two for it. Allocates nothing.
template <typename Out>
void forEachVisiblePiece(std::string_view name, C1Controls c1, Out&& out) {
  std::size_t run = 0;  // where the run of plain bytes began
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = controlLength(name.substr(i), c1);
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
/// (and gets its texts); sets `outputWasClosed` to whether standard output
/// was one of them. Call it first thing, before anything is opened. Does
/// nothing on Windows, where no file takes a standard handle's place.
/// Returns false when the null device could not be opened for one of them.
[[nodiscard]] bool openClosedStandardStreams(bool* outputWasClosed);

/// Returns the console of the process: standard input and standard output,
/// both without any translation of line ends. `outputWasClosed` says that
/// standard output was closed when the program started: nothing written
/// reaches anybody, and writeFailed() is true from the start. The first
/// call makes the console; later ones return it as it is.
Console& standardConsole(bool outputWasClosed);

#endif  // TARVENIK2TRK_CONSOLE_H_
