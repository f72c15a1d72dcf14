// End-to-end: unattended runs and the standard streams: a prompt shown
// before the name is typed, readers that go away, closed streams and writes
// that come back short.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// The banner and the prompt stand on the screen before the program waits
// for the name: standard output is read while standard input stays open.
TEST_F(EndToEndTest, ShowsThePromptBeforeTheNameIsTyped) {
  put("DK.txt", header() + "Label=a\nData=1,2\n");
  int toProgram[2], fromProgram[2];
  ASSERT_EQ(pipe(toProgram), 0);
  ASSERT_EQ(pipe(fromProgram), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(toProgram[0], 0);
    dup2(fromProgram[1], 1);
    for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]})
      close(fd);
    const std::string command = "cd " + quoted(work().string()) + " && exec " +
                                (kLauncher.empty() ? "" : kLauncher + " ") +
                                quoted(kProgram) + " 2>/dev/null";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toProgram[0]);
  close(fromProgram[1]);
  // Reads what the program writes until it has shown `expected` or `seconds`
  // have passed.
  std::string shown;
  auto readUntil = [&](const std::string& expected, int seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (shown.size() < expected.size() &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd readable{fromProgram[0], POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char bytes[256];
      const ssize_t n = read(fromProgram[0], bytes, sizeof bytes);
      if (n <= 0) break;
      shown.append(bytes, static_cast<std::size_t>(n));
    }
  };
  readUntil(kBannerAndPrompt, 60);
  EXPECT_EQ(shown, kBannerAndPrompt) << "before the name is typed";
  const std::string name = "DK.txt\n";
  EXPECT_EQ(write(toProgram[1], name.data(), name.size()),
            static_cast<ssize_t>(name.size()));
  close(toProgram[1]);
  readUntil(kBannerAndPrompt + "more", 60);  // up to the end of the output
  close(fromProgram[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(shown, kBannerAndPrompt);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// A reader that went away ends no run: the texts are lost, and the
// conversion goes on to its end and its own exit status.
TEST_F(EndToEndTest, ConvertsWhenNobodyReadsTheOutput) {
  put("DK.txt", header() + "Label=a\nData=1,2\n");
  EXPECT_EQ(runIntoClosingPipe("DK.txt\n", 0), 0);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
  EXPECT_EQ(runIntoClosingPipe("missing.txt\n", 0), 1);
}

TEST_F(EndToEndTest, ConvertsToTheEndWhenTheReaderStopsHalfway) {
  // More warnings than a pipe holds, and a reader that leaves after 100
  // bytes, as "| head -c 100" does.
  std::string source = header() + "Label=a\n";
  for (int i = 0; i < 2500; ++i) source += "Data=1,2,3\n";
  put("DK.txt", source);
  EXPECT_EQ(runIntoClosingPipe("DK.txt\n", 100), 0);
  std::string half;
  for (int i = 0; i < 500; ++i) half += track("a(1)", "T  N1   E2\r\n");
  const std::map<std::string, std::string> expected = {
      {"DK.txt", source},
      {"DK.hMOR0000.trk", half + half},
      {"DK.hMOR0001.trk", half + half},
      {"DK.hMOR0002.trk", half}};
  EXPECT_TRUE(files() == expected);
}

// Standard output closed from the start: every text is lost, and the
// conversion goes on to its end and its own exit status.
TEST_F(EndToEndTest, ConvertsWithStandardOutputClosed) {
  if (!kLauncher.empty()) GTEST_SKIP() << "for the POSIX console's writes";
  const std::string source = header() + "Label=a\nData=1,2,3\n";
  put("DK.txt", source);
  for (const auto& [typed, exitStatus] :
       {std::pair{"DK.txt\n", 0}, std::pair{"missing.txt\n", 1}}) {
    const std::string command = startCommand(typed) + " >&- 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exitStatus)
        << typed;
  }
  const std::map<std::string, std::string> expected = {
      {"DK.txt", source}, {"DK.hMOR0000.trk", track("a(1)", "T  N1   E2\r\n")}};
  EXPECT_EQ(files(), expected);
}

// Writes to standard output that are interrupted (EINTR) or take a single
// byte lose nothing: each text goes on from where the last write stopped.
TEST_F(EndToEndTest, WritesEveryTextThroughShortAndInterruptedWrites) {
  if (!kLauncher.empty() || kSanitized) {
    GTEST_SKIP() << "preloads a library into the native program";
  }
  const std::string preload =
      "LD_PRELOAD=" + quoted(TARVENIK2TRK_SHORT_WRITES) + " ";
  put("DK.txt", header() + "Label=a\nData=1,2,3\n");
  EXPECT_EQ(run("DK.txt\n", preload), 0);
  EXPECT_EQ(output(), kBannerAndPrompt + "27" + kLoneLatitude);
  EXPECT_EQ(run("missing.txt\n", preload), 1);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kCannotOpen, "missing.txt"));
}

// Started with standard input and output closed (as cron or a service may
// start it), nothing goes into a track file: the source and the block file
// do not take their descriptors, and the warning is lost.
TEST_F(EndToEndTest, WritesNoTextIntoATrackFileWithTheStandardStreamsClosed) {
  if (!kLauncher.empty()) GTEST_SKIP() << "POSIX descriptors";
  const std::string source = header() + "Label=a\nData=1,2,3\n";
  put("DK.txt", source);
  for (const char* closing : {"<&- >&-", "<&- >&- 2>&-", ">&- 2>&-"}) {
    clearWork();
    put("DK.txt", source);
    const std::string command = "cd " + quoted(work().string()) + " && " +
                                quoted(kProgram) + " DK.txt " + closing;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << closing;
    const std::map<std::string, std::string> expected = {
        {"DK.txt", source},
        {"DK.hMOR0000.trk", track("a(1)", "T  N1   E2\r\n")}};
    EXPECT_EQ(files(), expected) << closing;
  }
}

// Writes to standard output that take nothing, at once or just after an
// interrupted one, end neither in a hang nor halfway: the texts are lost,
// and the conversion goes on to its end.
TEST_F(EndToEndTest, EndsWhenWritesToStandardOutputTakeNothing) {
  if (!kLauncher.empty() || kSanitized) {
    GTEST_SKIP() << "preloads a library into the native program";
  }
  put("DK.txt", header() + "Label=a\nData=1,2,3\n");
  for (const char* mode : {"zero", "eintr-zero"}) {
    const std::string prefix =
        "LD_PRELOAD=" + quoted(TARVENIK2TRK_SHORT_WRITES) +
        " TARVENIK2TRK_SHORT_WRITES_MODE=" + mode + " timeout 30 ";
    EXPECT_EQ(run("DK.txt\n", prefix), 0) << mode;  // 124 when it hung
    EXPECT_EQ(output(), "") << mode;
    EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"))
        << mode;
  }
}

}  // namespace
}  // namespace end_to_end
