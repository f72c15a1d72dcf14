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
// C1 controls where the terminal's character set has them, in the middle
// of a name and at its end, and never in a character of two bytes.
TEST(ConsoleTest, ShowsTheControlCharactersOfANameVisibly) {
  constexpr C1Controls kUtf8 = C1Controls::kUtf8;
  constexpr C1Controls kSingleByte = C1Controls::kSingleByte;
  constexpr C1Controls kEuc = C1Controls::kEuc;
  constexpr C1Controls kNone = C1Controls::kNone;
  struct Case {
    std::string name;
    C1Controls c1;
    std::string shown;
  };
  const Case cases[] = {
      {"DK.txt", kUtf8, "DK.txt"},
      {"", kUtf8, ""},
      {"x\x1B]0;owned\a\x1B[2J.txt", kNone,
       "x<1B>]0;owned<07><1B>[2J.txt"},
      {"\x00\x1F\x20\x7E\x7F"s, kNone, "<00><1F> ~<7F>"},
      // C0 and DEL in every character set.
      {"a\x1B\x7F"s, kUtf8, "a<1B><7F>"},
      {"a\x1B\x7F"s, kSingleByte, "a<1B><7F>"},
      {"a\x1B\x7F"s, kEuc, "a<1B><7F>"},
      // UTF-8: the C1 controls U+0080 and U+009F, next to U+00A0 and
      // U+00E9; CSI (U+009B) in the middle, at the end, alone.
      {"a\xC2\x80\xC2\x9F\xC2\xA0\xC3\xA9", kUtf8,
       "a<C2><80><C2><9F>\xC2\xA0\xC3\xA9"},
      {"a\xC2\x9B" "2J.txt", kUtf8, "a<C2><9B>2J.txt"},
      {"a.txt\xC2\x9B", kUtf8, "a.txt<C2><9B>"},
      {"\xC2\x85", kUtf8, "<C2><85>"},
      // A lone C2 at the end, and a lone 9B: no UTF-8 C1 control.
      {"\x9B[2J\xC2", kUtf8, "\x9B[2J\xC2"},
      // ISO 8859: the single bytes 0x80 to 0x9F, not 0x7F's neighbours
      // above them.
      {"a\x9B" "2J\xE9.txt\x80", kSingleByte, "a<9B>2J\xE9.txt<80>"},
      {"\xC2\x9F\xA0\xFF", kSingleByte, "\xC2<9F>\xA0\xFF"},
      // EUC-JP: あ (A4 A2), half-width ｱ after SS2 (8E B1) and a JIS X 0212
      // character after SS3 (8F B0 A1) whole; a lone 9B, an SS2 or SS3
      // before no character, at the end too, are controls.
      {"\xA4\xA2\x8E\xB1\x8F\xB0\xA1.txt", kEuc,
       "\xA4\xA2\x8E\xB1\x8F\xB0\xA1.txt"},
      {"a\x9B" "2J\x8E\x9B\x8F" "A\x8E", kEuc,
       "a<9B>2J<8E><9B><8F>A<8E>"},
      // Shift_JIS: ム (83 80), 字 (8E 9A), ン (83 93) end in bytes 0x80 to
      // 0x9F, and half-width ﾂ (C2) before 乂 (9B 40) is no CSI: none is
      // cut. 表 and ソ end in the byte of "\\".
      {"\x83\x80\x8E\x9A\x83\x93\xC2\x9B\x40", kNone,
       "\x83\x80\x8E\x9A\x83\x93\xC2\x9B\x40"},
      {"\x95\x5C\x83\x5C\x0A\x83\x93\x1B", kNone,
       "\x95\x5C\x83\x5C<0A>\x83\x93<1B>"},
      // Elsewhere than in UTF-8 the bytes of a UTF-8 C1 control are other
      // characters (Shift_JIS: ﾂ and a lead byte).
      {"a\xC2\x80\xC2\x9F", kNone, "a\xC2\x80\xC2\x9F"},
  };
  for (const Case& c : cases) {
    std::string shown;
    forEachVisiblePiece(c.name, c.c1, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      shown += piece;
    });
    EXPECT_EQ(shown, c.shown) << testing::PrintToString(c.name);
  }
}

}  // namespace
