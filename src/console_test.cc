#include "console.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "string_console.h"

using namespace std::string_literals;

namespace {

// A console that has memory to show one part at a time, but for no text
// of several parts, nor for a part that holds "!"; it records what it
// shows and what it writes as bytes, and fails to write a part that holds
// "#".
class ShortOfMemoryConsole : public Console {
 public:
  int readByte() override { return -1; }
  bool ownWindow() override { return false; }
  void waitForEnter() override {}

  std::vector<std::string> done;

 protected:
  bool show(std::span<const Part> parts) override {
    if (parts.size() > 1 ||
        parts[0].bytes.find('!') != std::string_view::npos) {
      throw std::bad_alloc();
    }
    done.push_back("shown " + std::string(parts[0].bytes));
    return true;
  }

  bool writePart(const Part& part) override {
    done.push_back("bytes " + std::string(part.bytes));
    return part.bytes.find('#') == std::string_view::npos;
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
  EXPECT_FALSE(console.writeFailed());
  // A part that could not be written whole is remembered, also when the
  // parts after it go out.
  console.write({{"words("}, {"name!#", true}, {")"}});
  EXPECT_TRUE(console.writeFailed());
}

// Once a text could not be written, writeFailed() stays true.
TEST(ConsoleTest, RemembersATextThatCouldNotBeWritten) {
  StringConsole console("");
  console.write("a");
  EXPECT_FALSE(console.writeFailed());
  console.failWrites = true;
  console.write({{"b("}, {"name", true}, {")"}});
  EXPECT_TRUE(console.writeFailed());
  console.failWrites = false;
  console.write("c");
  EXPECT_TRUE(console.writeFailed());
  EXPECT_EQ(console.output, "ac");
}

// A name's control characters come in a form a person reads, and that
// acts on no terminal: "<" two hex digits ">" for each of their bytes; the
// C1 controls only where they are controls, as UTF-8 sequences.
TEST(ConsoleTest, ShowsTheControlCharactersOfANameVisibly) {
  struct Case {
    std::string name;
    bool utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"DK.txt", true, "DK.txt"},
      {"", true, ""},
      {"x\x1B]0;owned\a\x1B[2J.txt", false,
       "x<1B>]0;owned<07><1B>[2J.txt"},
      {"\x00\x1F\x20\x7E\x7F"s, false, "<00><1F> ~<7F>"},
      // The C1 controls U+0080 and U+009F, next to U+00A0 and U+00E9.
      {"a\xC2\x80\xC2\x9F\xC2\xA0\xC3\xA9", true,
       "a<C2><80><C2><9F>\xC2\xA0\xC3\xA9"},
      // Elsewhere those bytes are other characters (Shift_JIS: ﾂﾀ).
      {"a\xC2\x80\xC2\x9F", false, "a\xC2\x80\xC2\x9F"},
      // A lone C2 at the end, and a lone 9B: no UTF-8 C1 control.
      {"\x9B[2J\xC2", true, "\x9B[2J\xC2"},
      // Shift_JIS 表 and ソ end in the byte of "\\".
      {"\x95\x5C\x83\x5C\x0A", false, "\x95\x5C\x83\x5C<0A>"},
  };
  for (const Case& c : cases) {
    std::string shown;
    forEachVisiblePiece(c.name, c.utf8, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      shown += piece;
    });
    EXPECT_EQ(shown, c.shown) << testing::PrintToString(c.name);
  }
}

}  // namespace
