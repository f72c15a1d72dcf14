#include "console.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// A console that has memory to show one part at a time, but for no text
// of several parts, nor for a part that holds "!"; it records what it
// shows and what it writes as bytes.
class ShortOfMemoryConsole : public Console {
 public:
  int readByte() override { return -1; }
  bool ownWindow() override { return false; }
  void waitForEnter() override {}

  std::vector<std::string> done;

 protected:
  void show(std::span<const Part> parts) override {
    if (parts.size() > 1 ||
        parts[0].bytes.find('!') != std::string_view::npos) {
      throw std::bad_alloc();
    }
    done.push_back("shown " + std::string(parts[0].bytes));
  }

  void writeBytes(std::string_view bytes) override {
    done.push_back("bytes " + std::string(bytes));
  }
};

// Short of memory for the text as a whole, each part is shown on its own,
// in order, and one that cannot be shown either goes out as its bytes.
TEST(ConsoleTest, ShowsEachPartOnItsOwnWhenMemoryRunsShort) {
  ShortOfMemoryConsole console;
  console.write({{"words("}, {"name!", true}, {")"}});
  const std::vector<std::string> done = {"shown words(", "bytes name!",
                                         "shown )"};
  EXPECT_EQ(console.done, done);
}

}  // namespace
