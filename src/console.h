// The console the dialogue runs on: texts written out, the typed name read
// in. The tool's own texts are Shift_JIS (code page 932) bytes. To a pipe or
// a file every text goes as the bytes it is; a terminal or a console is
// shown them in its own characters. Either way each text goes out in one
// piece, so that a console never shows a character cut in two.
#ifndef TARVENIK2TRK_CONSOLE_H_
#define TARVENIK2TRK_CONSOLE_H_

#include <string_view>

class Console {
 public:
  /// What readByte() returns for a typed character that the system's code
  /// page cannot hold: a name holding one names no file.
  static constexpr int kUnheldCharacter = 256;

  virtual ~Console() = default;
  /// Writes the tool's own text `text` (Shift_JIS) in one piece and shows it
  /// at once.
  void write(std::string_view text) { writeWithName(text, {}, {}); }
  /// Writes `before`, the typed `name` and `after` as one text, in one piece:
  /// `before` and `after` are the tool's own texts (Shift_JIS), `name` the
  /// bytes of a typed name, in the system's code page.
  virtual void writeWithName(std::string_view before, std::string_view name,
                             std::string_view after) = 0;
  /// Returns the next byte of input (0 to 255), kUnheldCharacter, or -1
  /// when the input ended.
  virtual int readByte() = 0;
  /// Called once, at the end of a run that wrote a message. Where a console
  /// window opened for this program alone and would close with it, writes
  /// `request` (the tool's own text) and waits for Enter; elsewhere does
  /// nothing.
  virtual void pauseBeforeClosing(std::string_view request) = 0;
};

/// Returns the console of the process: standard input and standard output,
/// both as raw bytes (no line end is translated on any system).
Console& standardConsole();

#endif  // TARVENIK2TRK_CONSOLE_H_
