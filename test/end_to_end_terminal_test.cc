// End-to-end: the program at a terminal (a pseudo-terminal): its texts in
// the terminal's characters, and the control characters of a name.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// At a terminal the texts are shown in its own characters: UTF-8 for a
// UTF-8 locale, also one that is named but not installed (as ja_JP.UTF-8
// often is on servers and in containers); the Shift_JIS bytes themselves
// for the C locale. The typed name is shown as typed.
TEST_F(EndToEndTest, ShowsItsTextsInTheTerminalsCharacters) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal";
  const std::string bannerUtf8 =
      "tarvenikで作成したファイルからtrkデータを作成します\r\nInput file >>";
  const std::string cannotOpenUtf8 = "ファイルが開けません(";
  // 地図.txt, whose bytes would read as Shift_JIS too (as 蝨ｰ蝗ｳ.txt).
  const std::string name = "地図.txt";
  struct Case {
    std::vector<std::string> environment;
    std::string shown;
  };
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, bannerUtf8 + message(cannotOpenUtf8, name)},
      // A locale installed nowhere. (LOCPATH would do as well, but the C
      // library's newlocale leaks a little memory with it, which
      // LeakSanitizer reports.)
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.UTF-8"},
       bannerUtf8 + message(cannotOpenUtf8, name)},
      {{"LC_ALL=C"}, kBannerAndPrompt + message(kCannotOpen, name)},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.environment);
    TerminalRun terminal(work(), c.environment, {});
    ASSERT_TRUE(terminal.started());
    terminal.readUntil("Input file >>");
    EXPECT_TRUE(terminal.type(name + "\n"));
    EXPECT_EQ(terminal.finish(), 1) << what;
    EXPECT_EQ(terminal.shown(), c.shown) << what;
  }
}

// At a terminal, the control characters of a name are shown as "<1B>" and
// the like, never sent to it: a name cannot retitle or clear the terminal.
// On a UTF-8 terminal the C1 controls too (U+009B, the one-byte CSI). A
// pipe gets the exact bytes.
TEST_F(EndToEndTest, ShowsTheControlCharactersOfANameAtATerminal) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal";
  const std::string name = "x\x1B]0;owned\a\x1B[2J\xC2\x9B" "2J\x7F.txt";
  put("f/" + name, header() + "Label=a\nData=1,2,3\n");
  const std::string cases[][2] = {
      {"LC_ALL=C.UTF-8", "x<1B>]0;owned<07><1B>[2J<C2><9B>2J<7F>.txt"},
      {"LC_ALL=C", "x<1B>]0;owned<07><1B>[2J\xC2\x9B" "2J<7F>.txt"},
  };
  for (const auto& [setting, shown] : cases) {
    TerminalRun terminal(work(), {setting}, {"f"});
    ASSERT_TRUE(terminal.started());
    EXPECT_EQ(terminal.finish(), 0) << setting;
    const std::string prefix = "f/" + shown + ": 27";
    EXPECT_EQ(terminal.shown().compare(0, prefix.size(), prefix), 0)
        << setting << ": " << testing::PrintToString(terminal.shown());
  }
  ASSERT_EQ(runWith({"f"}), 0);
  EXPECT_EQ(output(), "f/" + name + ": 27" + kLoneLatitude);
}

}  // namespace
}  // namespace end_to_end
