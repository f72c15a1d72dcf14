// A Console for tests and fuzzing: the typed input comes from a string, and
// everything written is collected, one entry per write; or, with
// failWrites, nothing written goes out. As a terminal it shows the
// system's reason for an error as "[error N]".
#ifndef TARVENIK2TRK_STRING_CONSOLE_H_
#define TARVENIK2TRK_STRING_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

class StringConsole : public Console {
 public:
  /// `input` is what is typed; `ownWindow` makes the console a window of
  /// the program's own.
  explicit StringConsole(std::string input, bool ownWindow = false)
      : input_(std::move(input)), ownWindow_(ownWindow) {}

  int readByte() override {
    if (at_ == input_.size()) return -1;
    return static_cast<unsigned char>(input_[at_++]);
  }

  bool ownWindow() override { return ownWindow_; }

  void waitForEnter() override {
    ++waits;
    writes.push_back("(Enter)");
  }

  /// Everything written so far.
  std::string output;
  /// Each text written, in order, and "(Enter)" for each wait for Enter.
  std::vector<std::string> writes;
  /// How many times waitForEnter() was called.
  int waits = 0;
  /// Each part written as a name (shown as the system holds names, not
  /// taken for the tool's own words), in order.
  std::vector<std::string> names;
  /// When true, every write fails: nothing goes out, as on a full disk.
  bool failWrites = false;
  /// When true, the console is a terminal, which is shown the reasons for
  /// errors; when false, it is a pipe, which is not.
  bool terminal = false;

 protected:
  bool show(std::span<const Part> parts) override {
    if (failWrites) return false;
    std::string text;
    for (const Part& part : parts) text.append(shown(part));
    output.append(text);
    writes.push_back(std::move(text));
    return true;
  }

  bool writePart(const Part& part) override {
    if (failWrites) return false;
    std::string text = shown(part);
    output.append(text);
    writes.push_back(std::move(text));
    return true;
  }

 private:
  // Returns `part` as this console shows it, and notes a name.
  std::string shown(const Part& part) {
    if (part.forPerson && !terminal) return "";
    if (part.name) names.emplace_back(part.bytes);
    if (part.reason == 0) return std::string(part.bytes);
    if (!terminal) return "";
    return std::string(part.bytes) + "[error " + std::to_string(part.reason) +
           "]";
  }

  std::string input_;
  std::size_t at_ = 0;
  bool ownWindow_;
};

#endif  // TARVENIK2TRK_STRING_CONSOLE_H_
