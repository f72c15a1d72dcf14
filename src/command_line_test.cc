/*
 * Checks takeOptions, which takes the options out of a list of arguments in place, returns the
 * request they make and leaves the other arguments as names in their order.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(CommandLineTest, TakesOptions) {
  using Names = std::vector<std::string>;
  struct Case {
    Names arguments;
    // Whether "/?" asks for usage: the cases show it does only when this is true.
    bool windows;
    CommandLine::Request request;
    Names names;
  };
  // "--help" wins over "--version" in either order. After the first "--", every argument stays a
  // name, a second "--" too. Options match only exactly, so "--HELP", "--help=1" and "-h" stay
  // names.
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
    // A copy, because takeOptions edits the list it is given.
    Names names = c.arguments;
    EXPECT_EQ(takeOptions(&names, c.windows), c.request)
        << testing::PrintToString(c.arguments) << " windows=" << c.windows;
    EXPECT_EQ(names, c.names) << testing::PrintToString(c.arguments)
                              << " windows=" << c.windows;
  }
}

TEST(CommandLineTest, TakesWideOptions) {
  // The wide form must also leave a name outside ASCII untouched.
  std::vector<std::wstring> names = {L"/?", L"\u5730\u56F3.txt", L"-x"};
  EXPECT_EQ(takeOptions(&names, true), CommandLine::kUsage);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"\u5730\u56F3.txt", L"-x"}));
}

}  // namespace
