// End-to-end: sources that cannot be opened or read, track files that cannot
// be written, too little memory: the message, and the exit status.
#include "end_to_end.h"

namespace end_to_end {
namespace {

TEST_F(EndToEndTest, ReportsSourcesThatCannotBeOpened) {
  fs::create_directories(work() / "adir");
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::pair<std::string, std::string> cases[] = {
      {"missing.txt\n", "missing.txt"},
      {"adir\n", "adir"},
      {"a b.txt\n", "a"},
      {"", ""},
      {" \n \n", ""},
      {"DK.txt\0.x\n"s, "DK.txt\0.x"s},  // names no file: it holds a NUL
      // On Windows devices, no files.
      {"nul\n", "nul"},
      {"\\\\.\\nul\n", "\\\\.\\nul"},
  };
  for (const auto& c : cases) {
    put("DK.txt", source);
    EXPECT_EQ(run(c.first), 1) << c.first;
    EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotOpen, c.second)) << c.first;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"DK.txt", source}}))
        << c.first;
  }
}

TEST_F(EndToEndTest, ReportsASourceThatCannotBeRead) {
  // /proc/self/mem opens as a regular file, and its first read fails (EIO).
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  fs::create_symlink("/proc/self/mem", work() / "DK.txt");
  EXPECT_EQ(run("DK.txt\n"), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + nothingReplaced(kCannotRead, "DK.txt"));
}

// A folder of a block file's name cannot be replaced: nothing is, and the
// message names it.
TEST_F(EndToEndTest, ReportsOutputFailures) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("DK1.txt", source);
  fs::create_directories(work() / "DK1.hMOR0000.trk");
  EXPECT_EQ(run("DK1.txt"), 255);
  EXPECT_EQ(output(), kBannerAndPrompt +
                          nothingReplaced(kCannotReplace, "DK1.hMOR0000.trk"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"DK1.txt", source}}));
  EXPECT_TRUE(fs::is_directory(work() / "DK1.hMOR0000.trk"));
}

// A new block file takes the first free of its 100 temporary names. Where
// all are had (here by folders, which no run removes), the block file
// cannot be made: nothing is replaced, and the folders stay. On Linux the
// file is written before it has a name, which it takes when its block is
// finished, so the message is that it cannot be written; on Windows it is
// made under its name.
TEST_F(EndToEndTest, ReportsABlockFileWhoseTemporaryNamesAreAllHad) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("DK1.txt", source);
  put("DK1.hMOR0000.trk", "earlier\r\n");
  for (int number = 0; number < 100; ++number) {
    const std::string name = std::string("DK1.hMOR0000.~") +
                             char('0' + number / 10) + char('0' + number % 10);
    fs::create_directories(work() / name);
  }
  EXPECT_EQ(run("DK1.txt"), 255);
  EXPECT_EQ(output(),
            kBannerAndPrompt +
                nothingReplaced(kWindowsProgram ? kCannotCreate : kCannotWrite,
                                "DK1.hMOR0000.trk"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"DK1.txt", source},
                         {"DK1.hMOR0000.trk", "earlier\r\n"}}));
  EXPECT_TRUE(fs::is_directory(work() / "DK1.hMOR0000.~00"));
  EXPECT_TRUE(fs::is_directory(work() / "DK1.hMOR0000.~99"));
}

// A link, a FIFO or a device at a block file's name is never opened or
// written through: the name itself is replaced.
TEST_F(EndToEndTest, ReplacesALinkOrAFifoAtABlockFilesName) {
  if (kWindowsProgram) GTEST_SKIP() << "POSIX links and FIFOs";
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("DK1.txt", source);
  put("target", "kept");
  const fs::path block = work() / "DK1.hMOR0000.trk";
  for (int kind = 0; kind < 3; ++kind) {
    fs::remove(block);
    if (kind == 0) fs::create_symlink("target", block);
    if (kind == 1) {
      ASSERT_EQ(mkfifo(block.c_str(), 0644), 0);
    }
    if (kind == 2) fs::create_symlink("/dev/full", block);
    EXPECT_EQ(run("DK1.txt"), 0) << kind;
    EXPECT_EQ(output(), kBannerAndPrompt) << kind;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(block))) << kind;
    EXPECT_EQ(readFile(block), track("a(1)", "T  N1   E2\r\n")) << kind;
    EXPECT_EQ(readFile(work() / "target"), "kept") << kind;
  }
}

// In a folder with the sticky bit (/tmp) only the owner of a file or of the
// folder may replace the file; and nobody replaces a track file that they
// may not write (read-only). A block file that the user may not replace
// is found before any is replaced: the message names it and nothing is
// replaced. The program runs as a user other than root, who may replace
// any file.
TEST_F(EndToEndTest, KeepsToTheStickyFolderRule) {
  if (kWindowsProgram || !kLauncher.empty()) GTEST_SKIP() << "POSIX owners";
  if (geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "runs the program as another user (root, setpriv)";
  }
  constexpr uid_t kUser = 65534, kOther = 65533, kThird = 65532;
  // 1001 tracks: two block files.
  std::string source = header() + "Label=a\n";
  std::string first;
  for (int i = 0; i < 1001; ++i) source += "Data=1,2\n";
  for (int i = 0; i < 1000; ++i) first += track("a(1)", "T  N1   E2\r\n");
  const std::map<std::string, std::string> earlier = {
      {"s/DK.txt", source},
      {"s/DK.hMOR0000.trk", "earlier 0\r\n"},
      {"s/DK.hMOR0001.trk", "earlier 1\r\n"}};
  const std::map<std::string, std::string> converted = {
      {"s/DK.txt", source},
      {"s/DK.hMOR0000.trk", first},
      {"s/DK.hMOR0001.trk", track("a(1)", "T  N1   E2\r\n")}};
  const struct {
    std::string what;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t secondOwner;  // of the earlier second block file; the first is
                        // the user's
    mode_t secondMode;
    bool replaced;
  } cases[] = {
      {"another's file in another's folder", kOther, 01777, kThird, 0666,
       false},
      {"the user's own file, as in /tmp", 0, 01777, kUser, 0644, true},
      {"another's file in the user's folder", kUser, 01777, kOther, 0666,
       true},
      {"a folder without the sticky bit", kOther, 0777, kThird, 0666, true},
      {"another's file that the user may not write", kUser, 0755, kOther,
       0644, false},
      {"the user's own read-only file", kUser, 0755, kUser, 0444, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearWork();
    for (const auto& [name, content] : earlier) put(name, content);
    ASSERT_EQ(chown((work() / "s").c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod((work() / "s").c_str(), c.folderMode), 0);
    ASSERT_EQ(chown((work() / "s/DK.hMOR0000.trk").c_str(), kUser, kUser), 0);
    ASSERT_EQ(chown((work() / "s/DK.hMOR0001.trk").c_str(), c.secondOwner,
                    c.secondOwner),
              0);
    ASSERT_EQ(chmod((work() / "s/DK.hMOR0001.trk").c_str(), c.secondMode), 0);
    const int status = runCommand(
        startCommand("", "setpriv --reuid=65534 --regid=65534 --clear-groups ",
                     {"s/DK.txt"}));
    EXPECT_EQ(status, c.replaced ? 0 : 255);
    EXPECT_EQ(
        output(),
        c.replaced ? "" : nothingReplaced(kCannotReplace, "s/DK.hMOR0001.trk"));
    EXPECT_TRUE(files() == (c.replaced ? converted : earlier))
        << (c.replaced ? "not replaced" : "replaced");
  }
}

// A failure is told, and the run goes on with the next name; the exit
// status is the most serious failure's: an output failure over one with a
// source.
TEST_F(EndToEndTest, GoesOnAfterAFailureAndEndsWithTheMostSerious) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::string converted = track("a(1)", "T  N1   E2\r\n");
  put("DK1.txt", source);
  put("DK2.txt", source);
  put("bad/DK3.txt", source);
  fs::create_directories(work() / "bad" / "DK3.hMOR0000.trk");
  EXPECT_EQ(runWith({"DK1.txt", "missing.txt", "DK2.txt"}), 1);
  EXPECT_EQ(output(), message(kCannotOpen, "missing.txt"));
  EXPECT_EQ(files()["DK1.hMOR0000.trk"], converted);
  EXPECT_EQ(files()["DK2.hMOR0000.trk"], converted);
  fs::remove(work() / "DK1.hMOR0000.trk");
  fs::remove(work() / "DK2.hMOR0000.trk");
  EXPECT_EQ(runWith({"DK1.txt", "bad/DK3.txt", "missing.txt", "DK2.txt"}),
            255);
  EXPECT_EQ(output(), nothingReplaced(kCannotReplace, "bad/DK3.hMOR0000.trk") +
                          message(kCannotOpen, "missing.txt"));
  EXPECT_EQ(files()["DK1.hMOR0000.trk"], converted);
  EXPECT_EQ(files()["DK2.hMOR0000.trk"], converted);
}

}  // namespace
}  // namespace end_to_end
