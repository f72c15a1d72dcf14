/*
 * Checks matchesPattern() row by row under two tests of sameness, byte for byte and with A to Z
 * the same as a to z, so each row gives both results. A last test runs the same template on wide
 * characters.
 */
#include "name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ascii_case.h"

namespace {

bool sameBytes(char a, char b) { return a == b; }

// Compares as Windows compares file names, for the letters A to Z.
bool sameIgnoringCase(char a, char b) { return asciiLower(a) == asciiLower(b); }

TEST(NamePatternTest, MatchesPatterns) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool exact;       // with each character only itself
    bool anyCase;     // with A to Z the same as a to z
  };
  // The two flags differ only where letter case alone differs, as "*.txt" against "a.TXT"; the
  // "*?" row shows that "?" needs a character even after a "*".
  const Case cases[] = {
      {"*.txt", "DK0001.txt", true, true},
      {"*.txt", "a.txt_old", false, false},
      {"*.txt", ".txt", true, true},
      {"*.txt", "a.txt.txt", true, true},
      {"*.txt", "a.TXT", false, true},
      {"DK*.TXT", "dk01.txt", false, true},
      {"a?c", "abc", true, true},
      {"a?c", "ac", false, false},
      {"a?c", "abbc", false, false},
      {"?", "", false, false},
      {"", "", true, true},
      {"", "a", false, false},
      {"*", "", true, true},
      {"*", "anything", true, true},
      {"**", "abc", true, true},
      {"a**b", "ab", true, true},
      {"a**b", "axxb", true, true},
      {"a**b", "axxc", false, false},
      {"*a*b", "xaxab", true, true},
      {"*ab", "aab", true, true},
      {"*?", "", false, false},
      {"abc", "ab", false, false},
      {"ab", "abc", false, false},
      {"\x95\x5C*", "\x95\x5C.txt", true, true},  // Shift_JIS "表"
      // A final ".*" takes a name without a "." too, as "dir *.*" does.
      {"*.*", "README", true, true},
      {"*.*", "a.txt", true, true},
      {"*.*", ".profile", true, true},
      {"*.*", "", true, true},
      {"a*.*", "abc", true, true},
      {"a*.*", "b", false, false},
      {"*.t*", "README", false, false},
      {"DK.*", "dk", false, true},
      {"*.txt", "README", false, false},
  };
  // Each row is run with both comparisons, and a failure names its pattern and name.
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name, sameBytes), c.exact)
        << c.pattern << " " << c.name;
    EXPECT_EQ(matchesPattern(c.pattern, c.name, sameIgnoringCase), c.anyCase)
        << c.pattern << " " << c.name;
  }
}

// Instantiates the template for wchar_t, where "?" stands for one wide character.
TEST(NamePatternTest, MatchesWidePatterns) {
  auto same = [](wchar_t a, wchar_t b) { return a == b; };
  EXPECT_TRUE(matchesPattern(std::wstring_view(L"*.txt"),
                             std::wstring_view(L"\u5730\u56F3.txt"), same));
  EXPECT_TRUE(matchesPattern(std::wstring_view(L"\u5730?.txt"),
                             std::wstring_view(L"\u5730\u56F3.txt"), same));
  EXPECT_FALSE(matchesPattern(std::wstring_view(L"*.txt"),
                              std::wstring_view(L"a.txt_old"), same));
}

}  // namespace
