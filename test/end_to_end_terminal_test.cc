// End-to-end: the program at a terminal (a pseudo-terminal): its texts in
// the terminal's characters, and the control characters of a name.
#include <fcntl.h>
#include <sys/file.h>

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
  // At a terminal the message ends with the system's reason.
  const std::string reason = ": No such file or directory\r\n";
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, bannerUtf8 + cannotOpenUtf8 + name + ")" + reason},
      // A locale installed nowhere. (LOCPATH would do as well, but the C
      // library's newlocale leaks a little memory with it, which
      // LeakSanitizer reports.)
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.UTF-8"},
       bannerUtf8 + cannotOpenUtf8 + name + ")" + reason},
      {{"LC_ALL=C"}, kBannerAndPrompt + kCannotOpen + name + ")" + reason},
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
// The C1 controls too (CSI, U+009B), in the middle of a name and at its
// end: as UTF-8 where the terminal may be a UTF-8 one, the C locale
// included; as single bytes in an ISO 8859 locale (here one that is named
// but not installed). A pipe gets the exact bytes.
TEST_F(EndToEndTest, ShowsTheControlCharactersOfANameAtATerminal) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal";
  const std::string name = "x\x1B]0;owned\a\x1B[2J\xC2\x9B" "2J\x7F.txt";
  put("f/" + name, header() + "Label=a\nData=1,2,3\n");
  struct Case {
    std::vector<std::string> environment;
    std::string name;      // the source's name, shown
    std::string utf8End;   // "end" C2 9B, shown
    std::string byteEnd;   // "end" 9B, shown
  };
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, "x<1B>]0;owned<07><1B>[2J<C2><9B>2J<7F>.txt",
       "end<C2><9B>", "end\x9B"},
      {{"LC_ALL=C"}, "x<1B>]0;owned<07><1B>[2J<C2><9B>2J<7F>.txt",
       "end<C2><9B>", "end\x9B"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.ISO-8859-1"},
       "x<1B>]0;owned<07><1B>[2J\xC2<9B>2J<7F>.txt", "end\xC2<9B>",
       "end<9B>"},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.environment);
    TerminalRun terminal(work(), c.environment,
                         {"f", "end\xC2\x9B", "end\x9B"});
    ASSERT_TRUE(terminal.started());
    EXPECT_EQ(terminal.finish(), 1) << what;
    const std::string prefix = "f/" + c.name + ": 27";
    EXPECT_EQ(terminal.shown().compare(0, prefix.size(), prefix), 0)
        << what << ": " << testing::PrintToString(terminal.shown());
    for (const std::string& end : {c.utf8End, c.byteEnd}) {
      // (The system's reason may follow.)
      EXPECT_NE(terminal.shown().find("(" + end + ")"), std::string::npos)
          << what << ": " << testing::PrintToString(end) << " in "
          << testing::PrintToString(terminal.shown());
    }
  }
  ASSERT_EQ(runWith({"f", "end\xC2\x9B", "end\x9B"}), 1);
  EXPECT_EQ(output(), "f/" + name + ": 27" + kLoneLatitude +
                          message(kCannotOpen, "end\xC2\x9B") +
                          message(kCannotOpen, "end\x9B"));
}

// A run whose block files another run is writing waits for it; a person at
// a terminal is told so, in the terminal's characters, and the run goes on
// once the other has ended. (Here the test holds the other run's lock.)
TEST_F(EndToEndTest, SaysAtATerminalThatItWaitsForAnotherRun) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal and lock";
  put("DK.txt", header() + "Label=a\nData=1,2\n");
  const int held = open((work() / "DK.hMOR.lock").c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  TerminalRun terminal(work(), {"LC_ALL=C.UTF-8"}, {"DK.txt"});
  ASSERT_TRUE(terminal.started());
  const std::string waiting =
      "\xE4\xBB\x96\xE3\x81\xAE\xE5\xA4\x89\xE6\x8F\x9B\xE3\x81\x8C"  // 他の変換が
      "\xE3\x81\x93\xE3\x81\xAE\xE3\x83\x88\xE3\x83\xA9\xE3\x83\x83"  // このトラッ
      "\xE3\x82\xAF\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"  // クファイル
      "\xE3\x82\x92\xE6\x9B\xB8\xE3\x81\x8D\xE7\xB5\x82\xE3\x81\x88"  // を書き終え
      "\xE3\x82\x8B\xE3\x81\xAE\xE3\x82\x92\xE5\xBE\x85\xE3\x81\xA3"  // るのを待っ
      "\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99"              // ています
      "(DK.hMOR0000.trk)\r\n";
  EXPECT_EQ(terminal.readUntil(waiting), waiting);
  EXPECT_FALSE(fs::exists(work() / "DK.hMOR0000.trk"));
  close(held);
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_EQ(terminal.shown(), waiting);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
  EXPECT_FALSE(fs::exists(work() / "DK.hMOR.lock"));
}

}  // namespace
}  // namespace end_to_end
