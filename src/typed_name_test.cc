#include "typed_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

const PathRules kPosix{};
const PathRules kWindows{true};  // names in UTF-8

// Reads the typed name from `input` by `rules`; "(none)" when no name came.
std::string typed(const std::string& input, const PathRules& rules) {
  std::size_t at = 0;
  std::string name;
  auto next = [&] {
    return at == input.size()
               ? -1
               : static_cast<int>(static_cast<unsigned char>(input[at++]));
  };
  return readTypedName(next, rules, &name) ? name : "(none)";
}

TEST(TypedNameTest, ReadsOneWordBetweenBlanks) {
  for (char blank : " \t\n\v\f\r"s) {
    const std::string b(1, blank);
    for (const PathRules* rules : {&kPosix, &kWindows}) {
      EXPECT_EQ(typed(b + b + "DK.txt" + b + "tail", *rules), "DK.txt")
          << static_cast<int>(blank);
      EXPECT_EQ(typed(b, *rules), "(none)") << static_cast<int>(blank);
    }
  }
  EXPECT_EQ(typed("", kPosix), "(none)");
  EXPECT_EQ(typed("DK.txt", kPosix), "DK.txt");
  EXPECT_EQ(typed("a\0b\n"s, kPosix), "a\0b"s);
  EXPECT_EQ(typed("\x95\x5C.txt\n", kPosix), "\x95\x5C.txt");
}

TEST(TypedNameTest, ReadsAQuotedNameOnWindowsOnly) {
  struct Case {
    const char* input;
    const char* windows;
    const char* posix;
  };
  const Case cases[] = {
      {"\"C:\\Users\\Public\\a b\\DK0001.txt\"\r\n",
       "C:\\Users\\Public\\a b\\DK0001.txt", "\"C:\\Users\\Public\\a"},
      {"  \"a b.txt\" tail\n", "a b.txt", "\"a"},
      {"\"a b.txt\r\nnext\"", "a b.txt", "\"a"},  // no closing quote
      {"\"a b.txt", "a b.txt", "\"a"},
      {"\"\"\n", "", "\"\""},
      {"a\"b c\"\n", "a\"b", "a\"b"},  // only a leading quote opens
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.input, kWindows), c.windows) << c.input;
    EXPECT_EQ(typed(c.input, kPosix), c.posix) << c.input;
  }
}

// The edges of the Windows rules: quoted names that hold a NUL or end at a
// lone LF or CR.
TEST(TypedNameTest, KeepsToTheEdgesOfTheWindowsRules) {
  EXPECT_EQ(typed("\"a\0b c.txt\" tail"s, kWindows), "a\0b c.txt"s);
  EXPECT_EQ(typed("\"a b\nc\"", kWindows), "a b");
  EXPECT_EQ(typed("\"a b\rc\"", kWindows), "a b");
  EXPECT_EQ(typed("\0DK.txt x"s, kPosix), "\0DK.txt"s);
}

// A name as long as the longest path of any system (Windows: 32767 UTF-16
// units of up to three UTF-8 bytes) is read whole; of a longer one only the
// start is held, one byte past that length, and the input after it is left
// unread: NUL bytes without end (standard input from /dev/zero) make no
// name, and no end of memory.
TEST(TypedNameTest, ReadsNoNameLongerThanAnyPathToItsEnd) {
  constexpr std::size_t kLongest = 98301;
  for (const PathRules* rules : {&kPosix, &kWindows}) {
    EXPECT_EQ(typed(std::string(kLongest, 'a') + "\n", *rules),
              std::string(kLongest, 'a'));
    for (char filler : {'a', '\0'}) {
      std::size_t read = 0;
      auto endless = [&] {
        ++read;
        return static_cast<int>(static_cast<unsigned char>(filler));
      };
      std::string name;
      ASSERT_TRUE(readTypedName(endless, *rules, &name));
      EXPECT_EQ(name, std::string(kLongest + 1, filler));
      EXPECT_EQ(read, kLongest + 1);
    }
  }
  // Also in double quotes, past a blank.
  EXPECT_EQ(typed("\"a " + std::string(kLongest + 10, 'b') + "\"", kWindows),
            "a " + std::string(kLongest - 1, 'b'));
}

}  // namespace
