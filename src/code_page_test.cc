// The conversions between the code pages, UTF-16 and UTF-8. What a
// character becomes in the ANSI code page depends on the system the tests
// run on: each case states its bytes for a Japanese system (932), a Western
// one (1252) and one whose code page is UTF-8 (65001); on any other the
// tests of the ANSI code page are skipped.
#include "code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kUnheld = -1;

// Returns the ANSI code page when the tests know its bytes (932, 1252 or
// 65001), otherwise 0.
unsigned knownAnsiCodePage() {
  const unsigned codePage = GetACP();
  return codePage == 932 || codePage == 1252 || codePage == 65001 ? codePage
                                                                  : 0;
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

TEST(CodePageTest, TurnsCharactersIntoUtf8) {
  struct Case {
    std::wstring text;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {L"", {}},
      {L"Ab1\\", {0x41, 0x62, 0x31, 0x5C}},
      // The edges of each length: U+007F/U+0080, U+07FF/U+0800,
      // U+FFFF/U+10000 and the last character, U+10FFFF.
      {L"\u007F", {0x7F}},
      {L"\u0080\u00E9\u07FF", {0xC2, 0x80, 0xC3, 0xA9, 0xDF, 0xBF}},
      {L"\u0800\u8868\uFF3C\uFFFF",  // 表, fullwidth reverse solidus
       {0xE0, 0xA0, 0x80, 0xE8, 0xA1, 0xA8, 0xEF, 0xBC, 0xBC, 0xEF, 0xBF, 0xBF}},
      // A surrogate pair is one character (𠮷, U+10FFFF); a lone surrogate
      // none.
      {L"\xD842\xDFB7\xDBFF\xDFFF",
       {0xF0, 0xA0, 0xAE, 0xB7, 0xF4, 0x8F, 0xBF, 0xBF}},
      {L"\xD800\xDC00", {0xF0, 0x90, 0x80, 0x80}},  // U+10000
      {L"\xD83D" L"a", {kUnheld, 0x61}},
      {L"a\xDE00", {0x61, kUnheld}},
      {L"\xDE00\xD83D", {kUnheld, kUnheld}},
      {L"a\xD83D", {0x61, kUnheld}},
  };
  for (const Case& c : cases) {
    std::vector<int> bytes = {7};
    appendUtf8Characters(c.text, kUnheld, &bytes);
    std::vector<int> expected = {7};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(bytes, expected) << testing::PrintToString(c.text);
  }
}

TEST(CodePageTest, MakesUtf8Names) {
  struct Case {
    std::wstring text;
    std::string bytes;
    bool exact;
  };
  const Case cases[] = {
      {L"", "", true},
      {L"C:\\data\\DK0001.txt", "C:\\data\\DK0001.txt", true},
      {L"\u0141\u00F3d\u017A.txt", "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt", true},
      {L"\xD83D\xDCCD.txt", "\xF0\x9F\x93\x8D.txt", true},  // 📍
      {L"\xD800.txt", "?.txt", false},
      {L"a\xDE00\xD83D", "a??", false},
  };
  for (const Case& c : cases) {
    const FileName name = utf8Name(c.text);
    EXPECT_EQ(name.bytes, c.bytes) << testing::PrintToString(c.text);
    EXPECT_EQ(name.exact, c.exact) << testing::PrintToString(c.text);
  }
}

TEST(CodePageTest, ReadsPipedAnsiTextAsUtf8) {
  const unsigned codePage = knownAnsiCodePage();
  if (codePage == 0) GTEST_SKIP() << "ANSI code page " << GetACP();
  struct Case {
    std::string ansi;
    std::vector<int> cp932;
    std::vector<int> cp1252;  // and on 65001 the bytes as they are
  };
  const Case cases[] = {
      {"DK.txt", {0x44, 0x4B, 0x2E, 0x74, 0x78, 0x74},
       {0x44, 0x4B, 0x2E, 0x74, 0x78, 0x74}},
      // 表 on 932, whose second byte is that of "\"; • and "\" on 1252.
      {"\x95\x5C", {0xE8, 0xA1, 0xA8}, {0xE2, 0x80, 0xA2, 0x5C}},
      {"\xB1", {0xEF, 0xBD, 0xB1}, {0xC2, 0xB1}},  // half-width ア; ±
      {"caf\xE9", {0x63, 0x61, 0x66, kUnheld}, {0x63, 0x61, 0x66, 0xC3, 0xA9}},
      // A lead byte of 932 with no second byte, or with one that makes no
      // character: the byte after it is read on its own.
      {"\x82", {kUnheld}, {0xE2, 0x80, 0x9A}},
      {"\x82 a", {kUnheld, 0x20, 0x61}, {0xE2, 0x80, 0x9A, 0x20, 0x61}},
  };
  for (const Case& c : cases) {
    std::vector<int> bytes = {7};
    appendUtf8FromAnsi(c.ansi, kUnheld, &bytes);
    std::vector<int> expected = {7};
    if (codePage == 65001) {
      for (char b : c.ansi) expected.push_back(static_cast<unsigned char>(b));
    } else {
      const std::vector<int>& own = codePage == 932 ? c.cp932 : c.cp1252;
      expected.insert(expected.end(), own.begin(), own.end());
    }
    EXPECT_EQ(bytes, expected) << testing::PrintToString(c.ansi);
  }
}

// What a pipe is given for a name: each character that the code page holds
// exactly as its bytes, any other as "?", never as a look-alike ("\" for ＼,
// "L" for Ł, "\" for ¥ on 932, "/" for ∕).
TEST(CodePageTest, WritesNamesInTheAnsiCodePage) {
  const unsigned codePage = knownAnsiCodePage();
  if (codePage == 0) GTEST_SKIP() << "ANSI code page " << GetACP();
  struct Case {
    std::string name;
    std::string cp932;
    std::string cp1252;  // and on 65001 the name as it is
  };
  const Case cases[] = {
      {"", "", ""},
      {"C:\\data\\DK0001.txt", "C:\\data\\DK0001.txt", "C:\\data\\DK0001.txt"},
      {"\xE8\xA1\xA8", "\x95\x5C", "?"},                          // 表
      {"\xE5\x9C\xB0\xE5\x9B\xB3.txt", "\x92\x6E\x90\x7D.txt", "??.txt"},  // 地図
      {"caf\xC3\xA9", "caf?", "caf\xE9"},                          // é
      {"\xE2\x82\xAC", "?", "\x80"},                              // €
      {"\xEF\xBD\xB1", "\xB1", "?"},                              // half-width ア
      {"\xEF\xBC\xBC", "\x81\x5F", "?"},                         // ＼
      {"\xE2\x88\x95", "?", "?"},                                  // ∕
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "??d?", "?\xF3" "d?"},  // Łódź
      {"\xC2\xA5", "?", "\xA5"},                                   // ¥
      {"\xF0\xA0\xAE\xB7\xE9\x87\x8E", "?\x96\xEC", "??"},     // 𠮷野
      {"\xF0\x9F\x93\x8D.txt", "?.txt", "?.txt"},                 // 📍
      {"a\x80" "b", "a?b", "a?b"},  // no UTF-8
  };
  for (const Case& c : cases) {
    std::string text = "x";
    appendAnsiText(c.name, &text);
    const std::string& own = codePage == 65001 ? c.name
                             : codePage == 932 ? c.cp932
                                               : c.cp1252;
    EXPECT_EQ(text, "x" + own) << c.name;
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
