// The console the dialogue runs on: texts written out, the typed name read
// in. Every text is written as the bytes it is, in one piece, so that a
// console shows a two-byte Shift_JIS character whole.
#ifndef TARVENIK2TRK_CONSOLE_H_
#define TARVENIK2TRK_CONSOLE_H_

#include <string_view>

class Console {
 public:
  virtual ~Console() = default;
  /// Writes `text` byte for byte, in one piece, and shows it at once.
  virtual void write(std::string_view text) = 0;
  /// Returns the next byte of input (0 to 255), or -1 when the input ended.
  virtual int readByte() = 0;
};

/// Returns the console of the process: standard input and standard output,
/// both as raw bytes (no line end is translated on any system).
Console& standardConsole();

#endif  // TARVENIK2TRK_CONSOLE_H_
