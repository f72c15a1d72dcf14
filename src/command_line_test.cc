#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

bool sameBytes(char a, char b) { return a == b; }

// Compares as Windows compares file names, for the letters A to Z.
bool sameIgnoringCase(char a, char b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return lower(a) == lower(b);
}

TEST(CommandLineTest, MatchesPatterns) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool exact;       // with each character only itself
    bool anyCase;     // with A to Z the same as a to z
  };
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name, sameBytes), c.exact)
        << c.pattern << " " << c.name;
    EXPECT_EQ(matchesPattern(c.pattern, c.name, sameIgnoringCase), c.anyCase)
        << c.pattern << " " << c.name;
  }
}

TEST(CommandLineTest, MatchesWidePatterns) {
  auto same = [](wchar_t a, wchar_t b) { return a == b; };
  EXPECT_TRUE(matchesPattern(std::wstring_view(L"*.txt"),
                             std::wstring_view(L"\u5730\u56F3.txt"), same));
  EXPECT_TRUE(matchesPattern(std::wstring_view(L"\u5730?.txt"),
                             std::wstring_view(L"\u5730\u56F3.txt"), same));
  EXPECT_FALSE(matchesPattern(std::wstring_view(L"*.txt"),
                              std::wstring_view(L"a.txt_old"), same));
}

TEST(CommandLineTest, TakesOptions) {
  using Names = std::vector<std::string>;
  struct Case {
    Names arguments;
    bool windows;
    CommandLine::Request request;
    Names names;
  };
  const Case cases[] = {
      {{}, false, CommandLine::kConvert, {}},
      {{"DK0001.txt"}, false, CommandLine::kConvert, {"DK0001.txt"}},
      {{"b.txt", "a.txt", "c.txt"}, false, CommandLine::kConvert,
       {"b.txt", "a.txt", "c.txt"}},
      {{"--help"}, false, CommandLine::kUsage, {}},
      {{"--version"}, false, CommandLine::kVersion, {}},
      {{"--version", "--help"}, false, CommandLine::kUsage, {}},
      {{"--help", "--version"}, false, CommandLine::kUsage, {}},
      {{"a.txt", "--help", "b.txt"}, false, CommandLine::kUsage,
       {"a.txt", "b.txt"}},
      {{"a.txt", "--", "--help", "--version", "--", "-x"}, false,
       CommandLine::kConvert, {"a.txt", "--help", "--version", "--", "-x"}},
      {{"--version", "--", "--help"}, false, CommandLine::kVersion,
       {"--help"}},
      {{"-x"}, false, CommandLine::kConvert, {"-x"}},
      {{"-"}, false, CommandLine::kConvert, {"-"}},
      {{"--HELP", "--help=1", "-h"}, false, CommandLine::kConvert,
       {"--HELP", "--help=1", "-h"}},
      {{"/?"}, false, CommandLine::kConvert, {"/?"}},
      {{"/?"}, true, CommandLine::kUsage, {}},
      {{"--", "/?"}, true, CommandLine::kConvert, {"/?"}},
      {{"/h", "-?"}, true, CommandLine::kConvert, {"/h", "-?"}},
  };
  for (const Case& c : cases) {
    Names names = c.arguments;
    EXPECT_EQ(takeOptions(&names, c.windows), c.request)
        << testing::PrintToString(c.arguments) << " windows=" << c.windows;
    EXPECT_EQ(names, c.names) << testing::PrintToString(c.arguments)
                              << " windows=" << c.windows;
  }
}

TEST(CommandLineTest, TakesWideOptions) {
  std::vector<std::wstring> names = {L"/?", L"\u5730\u56F3.txt", L"-x"};
  EXPECT_EQ(takeOptions(&names, true), CommandLine::kUsage);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"\u5730\u56F3.txt", L"-x"}));
}

}  // namespace
