// The console the tool talks to the person on: texts written out, a typed
// name read in, and the wait before a window of the program's own closes.
// The tool's own words are Shift_JIS (code page 932) bytes; names are bytes
// as the system holds them (on Windows UTF-8). To a pipe or a file the
// words go as the bytes they are, and a name as the system's code page
// writes it; a terminal or a console is shown them in its own characters.
// Either way each text goes out in one piece, so that a console never shows
// a character cut in two.
#ifndef TARVENIK2TRK_CONSOLE_H_
#define TARVENIK2TRK_CONSOLE_H_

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
  /// Shows `parts` as one text in one write. Throws std::bad_alloc when
  /// memory runs short for it, before anything is written.
  virtual void show(std::span<const Part> parts) = 0;

  /// Writes `bytes` as they are; allocates nothing.
  virtual void writeBytes(std::string_view bytes) = 0;
};

/// Returns the console of the process: standard input and standard output,
/// both without any translation of line ends.
Console& standardConsole();

#endif  // TARVENIK2TRK_CONSOLE_H_
