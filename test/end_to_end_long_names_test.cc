// End-to-end: names longer than any path, typed or given. Such a name
// names no file; it is never held whole, and a message shows its start.
// And names as long as a folder takes: every block file whose name fits
// is converted, the earlier one replaced.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// The most bytes of a name that a message shows, and its start as shown.
constexpr std::size_t kShown = 4096;

std::string cutMessage(const std::string& start, char filler) {
  return start + std::string(kShown, filler) + "...)\r\n";
}

// A typed name longer than any path (Windows takes 32767 UTF-16 units, at
// most 98301 bytes of UTF-8) is refused after its first 98302 bytes, which
// are all that is read of it: 80 MiB of it in 104 MiB of address space,
// and NUL bytes without end (standard input from /dev/zero) are refused
// alike, with the start of the name and "...", and exit status 1.
TEST_F(EndToEndTest, RefusesATypedNameLongerThanAnyPath) {
  if (!kSanitized && kLauncher.empty()) {
    EXPECT_EQ(run(std::string(80 << 20, 'a') + "\n", "ulimit -v 106496 && "),
              1);
    EXPECT_EQ(output(), cutMessage(kBannerAndPrompt + kCannotOpen, 'a'));
  }
  const std::string endless =
      "cd " + quoted(work().string()) + " && timeout 60 " +
      (kLauncher.empty() ? "" : kLauncher + " ") + quoted(kProgram) +
      " < /dev/zero";
  EXPECT_EQ(runCommand(endless), 1);  // 124: it went on reading
  EXPECT_EQ(output(), cutMessage(kBannerAndPrompt + kCannotOpen, '\0'));
  // As long as the longest path, a name is read whole, and names no file
  // here.
  EXPECT_EQ(run(std::string(98301, 'b') + "\n"), 1);
  EXPECT_EQ(output(), cutMessage(kBannerAndPrompt + kCannotOpen, 'b'));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{}));
}

// A name given on the command line that is too long to be a path cannot
// be opened; its message shows the first 4096 bytes and "...". One of
// 4096 bytes is shown whole.
TEST_F(EndToEndTest, ShowsTheStartOfANameTooLongToShowWhole) {
  EXPECT_EQ(runWith({std::string(kShown + 1, 'a'), std::string(kShown, 'b')}),
            1);
  EXPECT_EQ(output(), cutMessage(kCannotOpen, 'a') +
                          message(kCannotOpen, std::string(kShown, 'b')));
}

// At a terminal the message of a typed name too long ends with the
// system's reason, in the locale's language (English in these); a pipe
// gets the message alone (above).
TEST_F(EndToEndTest, SaysWhyATypedNameIsRefusedAtATerminal) {
  if (!kLauncher.empty()) GTEST_SKIP() << "the POSIX terminal";
  for (const char* setting : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
    TerminalRun terminal(work(), {setting}, {});
    ASSERT_TRUE(terminal.started());
    terminal.readUntil("Input file >>");
    // Just what is read of it: the terminal takes no more.
    EXPECT_TRUE(terminal.type(std::string(98302, 'a')));
    EXPECT_EQ(terminal.finish(), 1) << setting;
    const std::string end =
        "(" + std::string(kShown, 'a') + "...): File name too long\r\n";
    ASSERT_GT(terminal.shown().size(), end.size()) << setting;
    EXPECT_EQ(terminal.shown().substr(terminal.shown().size() - end.size()),
              end)
        << setting;
  }
}

// A block file's name of 255 bytes, the most that Linux's file systems
// take, is converted and replaces the earlier one: what the program writes
// while it works has no longer name. An ASCII stem and a Japanese one
// (UTF-8, three bytes a character).
TEST_F(EndToEndTest, ConvertsWhereverTheBlockFileNameFits) {
  if (kWindowsProgram) GTEST_SKIP() << "Linux's limit of 255 bytes a name";
  std::string japanese;
  for (int i = 0; i < 80; ++i) japanese += "\xE3\x81\x82";  // あ
  for (const std::string& stem :
       {std::string(242, 's'), japanese + "ab"}) {
    clearWork();
    const std::string block = stem + ".hMOR0000.trk";
    ASSERT_EQ(block.size(), 255u);
    put(stem + ".txt", header() + "Label=a\nData=1,2\n");
    put(block, "earlier");
    EXPECT_EQ(runWith({stem + ".txt"}), 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {stem + ".txt", header() + "Label=a\nData=1,2\n"},
                           {block, track("a(1)", "T  N1   E2\r\n")}}));
  }
}

}  // namespace
}  // namespace end_to_end
