// A Console for tests and fuzzing: the typed input comes from a string, and
// everything written is collected, one entry per write.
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
  explicit StringConsole(std::string input) : input_(std::move(input)) {}

  void writeWithName(std::string_view before, std::string_view name,
                     std::string_view after) override {
    std::string text(before);
    text.append(name).append(after);
    output.append(text);
    writes.push_back(std::move(text));
  }

  int readByte() override {
    if (at_ == input_.size()) return -1;
    return static_cast<unsigned char>(input_[at_++]);
  }

  void pauseBeforeClosing(std::string_view request) override {
    pauses.emplace_back(request);
  }

  /// Everything written so far.
  std::string output;
  /// Each text written, in order.
  std::vector<std::string> writes;
  /// The request of each pauseBeforeClosing() call, in order.
  std::vector<std::string> pauses;

 private:
  std::string input_;
  std::size_t at_ = 0;
};

#endif  // TARVENIK2TRK_STRING_CONSOLE_H_
