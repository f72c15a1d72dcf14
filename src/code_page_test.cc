// The conversions between the code pages and UTF-16. What a character
// becomes in the ANSI code page depends on the system the tests run on:
// each case states its bytes for a Japanese system (932) and a Western one
// (1252); on any other the tests of the ANSI code page are skipped.
#include "code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kUnheld = -1;

// Returns the ANSI code page when the tests know its bytes (932 or 1252),
// otherwise 0.
unsigned knownAnsiCodePage() {
  const unsigned codePage = GetACP();
  return codePage == 932 || codePage == 1252 ? codePage : 0;
}

// A run meant for one code page (test/wine_tests.sh names it in
// TARVENIK2TRK_TEST_CODE_PAGE) fails when the system gave it another,
// rather than quietly testing the other one's bytes.
TEST(CodePageTest, RunsInTheCodePageItWasStartedFor) {
  const char* wanted = std::getenv("TARVENIK2TRK_TEST_CODE_PAGE");
  if (wanted == nullptr) GTEST_SKIP() << "no code page named";
  EXPECT_EQ(std::to_string(GetACP()), wanted);
}

TEST(CodePageTest, DecodesShiftJis) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"", L""},
      {"DK0001.txt", L"DK0001.txt"},
      {"\x95\x5C", L"\u8868"},  // 表: its second byte is that of "\"
      {"\x83t\x83@\x83\x43\x83\x8B", L"\u30D5\u30A1\u30A4\u30EB"},  // ファイル
      {"\xB1\xDD", L"\uFF71\uFF9D"},  // half-width アン
      {"\x81\x5F\x81`", L"\uFF3C\uFF5E"},  // ＼～
  };
  for (const Case& c : cases) {
    for (bool strict : {true, false}) {
      std::wstring wide = L"x";
      EXPECT_TRUE(appendFromCodePage(kShiftJisCodePage, c.bytes, strict, &wide))
          << c.bytes;
      EXPECT_EQ(wide, L"x" + c.wide) << c.bytes << " strict=" << strict;
    }
  }
}

TEST(CodePageTest, RefusesBytesThatAreNoShiftJisOnlyWhenStrict) {
  struct Case {
    std::string bytes;
    std::wstring lenient;  // what the system shows for them
  };
  const Case cases[] = {
      {"a\x85\x40" "b", L"a\u30FB" "b"},  // a double-byte code with no character
      {"a\x82\x20" "b", L"a\u30FB" "b"},  // a first byte, no second byte after it
      {"a\x82", L"a\u30FB"},               // a first byte at the end
  };
  for (const Case& c : cases) {
    std::wstring wide = L"x";
    EXPECT_FALSE(appendFromCodePage(kShiftJisCodePage, c.bytes, true, &wide))
        << c.bytes;
    EXPECT_EQ(wide, L"x") << c.bytes;
    EXPECT_TRUE(appendFromCodePage(kShiftJisCodePage, c.bytes, false, &wide))
        << c.bytes;
    EXPECT_EQ(wide, L"x" + c.lenient) << c.bytes;
  }
}

TEST(CodePageTest, FailsInACodePageThatIsNotInstalled) {
  std::wstring wide = L"x";
  EXPECT_FALSE(appendFromCodePage(59999, "abc", false, &wide));
  EXPECT_EQ(wide, L"x");
}

TEST(CodePageTest, TurnsKeysIntoAnsiCharacters) {
  const unsigned codePage = knownAnsiCodePage();
  if (codePage == 0) GTEST_SKIP() << "ANSI code page " << GetACP();
  struct Case {
    std::wstring keys;
    std::vector<int> cp932;
    std::vector<int> cp1252;
  };
  const Case cases[] = {
      {L"", {}, {}},
      {L"Ab1\\", {0x41, 0x62, 0x31, 0x5C}, {0x41, 0x62, 0x31, 0x5C}},
      {L"\u8868", {0x95, 0x5C}, {kUnheld}},  // 表
      {L"\u00E9", {kUnheld}, {0xE9}},        // é
      {L"\u20AC", {kUnheld}, {0x80}},        // €
      {L"\uFF71", {0xB1}, {kUnheld}},        // half-width ア
      // Where a code page has only a look-alike of a character, that
      // character is not held: "\" for ＼, "L" for Ł, "\" for ¥ on 932,
      // "-" for － (and for − on both), "～" for 〜 on 932.
      {L"\uFF3C", {0x81, 0x5F}, {kUnheld}},  // FULLWIDTH REVERSE SOLIDUS
      {L"\u0141", {kUnheld}, {kUnheld}},     // Ł
      {L"\u00A5", {kUnheld}, {0xA5}},        // ¥
      {L"\uFF0D", {0x81, 0x7C}, {kUnheld}},  // FULLWIDTH HYPHEN-MINUS
      {L"\u2212", {kUnheld}, {kUnheld}},     // MINUS SIGN
      {L"\u301C", {kUnheld}, {kUnheld}},     // WAVE DASH
      // A surrogate pair is one character; a lone surrogate none.
      {L"\xD83D\xDE00", {kUnheld}, {kUnheld}},
      {L"\xD83D" L"a", {kUnheld, 0x61}, {kUnheld, 0x61}},
      {L"a\xDE00", {0x61, kUnheld}, {0x61, kUnheld}},
      {L"\xDE00\xD83D", {kUnheld, kUnheld}, {kUnheld, kUnheld}},
      {L"a\u8868\u00E9b", {0x61, 0x95, 0x5C, kUnheld, 0x62},
       {0x61, kUnheld, 0xE9, 0x62}},
  };
  for (const Case& c : cases) {
    std::vector<int> bytes = {7};
    appendAnsiCharacters(c.keys, kUnheld, &bytes);
    std::vector<int> expected = {7};
    const std::vector<int>& own = codePage == 932 ? c.cp932 : c.cp1252;
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(bytes, expected) << testing::PrintToString(c.keys);
  }
}

TEST(CodePageTest, MakesAnsiNames) {
  const unsigned codePage = knownAnsiCodePage();
  if (codePage == 0) GTEST_SKIP() << "ANSI code page " << GetACP();
  struct Expected {
    std::string bytes;
    bool exact;
  };
  struct Case {
    std::wstring text;
    Expected cp932;
    Expected cp1252;
  };
  const Case cases[] = {
      {L"", {"", true}, {"", true}},
      {L"C:\\data\\DK0001.txt",
       {"C:\\data\\DK0001.txt", true},
       {"C:\\data\\DK0001.txt", true}},
      {L"\u8868.txt", {"\x95\x5C.txt", true}, {"?.txt", false}},
      {L"caf\u00E9.txt", {"caf?.txt", false}, {"caf\xE9.txt", true}},
      {L"\uFF3C\u0141", {"\x81\x5F?", false}, {"??", false}},
      {L"\xD83D\xDE00.txt", {"?.txt", false}, {"?.txt", false}},
      {L"\u8868\u00E9\xD800", {"\x95\x5C??", false}, {"?\xE9?", false}},
  };
  for (const Case& c : cases) {
    const FileName name = ansiName(c.text);
    const Expected& expected = codePage == 932 ? c.cp932 : c.cp1252;
    EXPECT_EQ(name.bytes, expected.bytes) << testing::PrintToString(c.text);
    EXPECT_EQ(name.exact, expected.exact) << testing::PrintToString(c.text);
  }
}

TEST(CodePageTest, NeverCutsASurrogatePair) {
  struct Case {
    std::wstring text;
    std::size_t limit;
    std::size_t whole;
  };
  const std::wstring pair = L"\xD83D\xDE00";
  const Case cases[] = {
      {L"", 4, 0},
      {L"abc", 4, 3},
      {L"abc", 3, 3},
      {L"abcd", 2, 2},
      {L"a" + pair + L"b", 1, 1},
      {L"a" + pair + L"b", 2, 1},  // would end between the pair's halves
      {L"a" + pair + L"b", 3, 3},
      {L"a" + pair + L"b", 4, 4},
      {pair + pair, 3, 2},
      {L"a\xDE00\xD83D" L"b", 2, 2},  // halves of no pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wholeCharacters(c.text, c.limit), c.whole)
        << testing::PrintToString(c.text) << " limit " << c.limit;
  }
}

}  // namespace
