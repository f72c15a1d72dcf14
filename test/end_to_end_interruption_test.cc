// End-to-end: a conversion cut short, by a signal at many points of it, by a
// kill, a full disk or a file-size limit, leaves each source's earlier track
// files whole, or its new ones all in their place, and nothing of its own
// but what a kill leaves under a temporary name, which the next conversion
// removes. The signals come from inside the program, raised by a preloaded
// library just before a chosen system call, so that each lands where it is
// meant to.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// A source of 3500 tracks (four block files), and what an earlier, longer
// conversion left: five block files.
class InterruptionTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (!kLauncher.empty() || kSanitized || kWindowsProgram) {
      GTEST_SKIP() << "preloads a library into the native program";
    }
    std::string source = header() + "Label=a\n";
    for (int i = 0; i < 3500; ++i) {
      source += "Data=(35." + std::to_string(100000 + i) +
                ",139.1),(35.2,139.2),(35.3,139.3),(35.4,139.4)\n";
    }
    put("DK.txt", source);
    ASSERT_EQ(runInterrupted("", "-", nullptr), 0);
    converted_ = files();
    ASSERT_EQ(converted_.size(), 5u);
    putEarlier();
    earlier_ = files();
  }

  // Puts the block files of the earlier conversion in place of any others.
  void putEarlier() {
    for (int block = 0; block <= 4; ++block) {
      put("DK.hMOR000" + std::to_string(block) + ".trk",
          "earlier " + std::to_string(block) + "\r\n");
    }
    for (const auto& entry : fs::directory_iterator(work())) {
      if (isOwnWorkingName(entry.path().filename().string())) {
        fs::remove(entry.path());
      }
    }
  }

  // Converts DK.txt with the signal `at` ("CALL N SIGNAL", see
  // test/interrupt_at.cc; empty for none) and the shell commands `prefix`
  // before the program; `counts`, when not "-", is where the number of
  // system calls goes. Returns the exit status, or 1000 + the signal that
  // ended the program; sets `signalled` to whether one did.
  int runInterrupted(const std::string& at, const std::string& counts,
                     bool* signalled, const std::string& prefix = "",
                     bool ignoreHangUp = false) {
    std::string environment = "LD_PRELOAD=" + quoted(TARVENIK2TRK_INTERRUPT_AT);
    if (!at.empty()) environment += " TARVENIK2TRK_INTERRUPT_AT=" + quoted(at);
    if (counts != "-") {
      environment += " TARVENIK2TRK_INTERRUPT_COUNTS=" + quoted(counts);
    }
    const std::string command =
        startCommand("", prefix + "exec env " + environment + " ",
                     {"DK.txt"}) +
        " > " + quoted((dir() / "stdout").string()) + " 2>/dev/null";
    const pid_t child = fork();
    if (child == 0) {
      for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
      if (ignoreHangUp) std::signal(SIGHUP, SIG_IGN);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -2000;
    if (signalled != nullptr) *signalled = WIFSIGNALED(status);
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
  }

  // Returns the number of calls of `call` in a healthy conversion.
  long healthyCalls(const std::string& call) {
    const std::string counts = (dir() / "counts").string();
    EXPECT_EQ(runInterrupted("", counts, nullptr), 0);
    std::istringstream in(readFile(counts));
    std::string name;
    long number = 0;
    while (in >> name >> number) {
      if (name == call) break;
    }
    putEarlier();
    return number;
  }

  // Expects every block file to be the earlier one, or, when `newFrom` is
  // not past the last, the new one from block 0 up to `newFrom` and the
  // earlier one after it; and nothing else but, when `leftovers`, files
  // under temporary names.
  void expectBlockFiles(int newUpTo, bool leftovers) {
    for (const auto& [name, content] : files()) {
      if (isOwnWorkingName(name)) {
        EXPECT_TRUE(leftovers) << name << " left behind";
        continue;
      }
      const int block = name == "DK.txt" ? -1 : name[10] - '0';
      const bool isNew = block >= 0 && block < newUpTo && block < 4;
      EXPECT_TRUE(content == (isNew ? converted_ : earlier_)[name])
          << name << (isNew ? " is not the new one" : " is not the earlier one");
    }
    EXPECT_EQ(files().count("DK.hMOR0004.trk"), 1u);
  }

  std::map<std::string, std::string> converted_;
  std::map<std::string, std::string> earlier_;
};

// SIGINT, SIGTERM and SIGHUP during the conversion: the earlier block
// files stay as they were, nothing is left, and the program ends by the
// signal. During the commit the signal waits until every block file is
// replaced.
TEST_F(InterruptionTest, LeavesTheEarlierOrTheNewTrackFilesWhole) {
  const long writes = healthyCalls("write");
  const long syncs = healthyCalls("fsync");
  const long renames = healthyCalls("rename");
  const long links = healthyCalls("linkat");
  ASSERT_GE(writes, 4);
  // Each block file's, then the folder's once the names have changed.
  ASSERT_EQ(syncs, 5);
  ASSERT_EQ(renames, 4);
  // Each new file's temporary name; then each earlier file's second name,
  // tried first at the name that the new file took.
  ASSERT_EQ(links, 4 + 2 * 4);
  const struct {
    std::string call;
    long number;
    bool committed;
  } points[] = {
      {"write", 1, false},      {"write", writes / 2, false},
      {"write", writes, false}, {"fsync", 1, false},
      {"fsync", syncs - 1, false}, {"linkat", 2, false},
      {"linkat", 6, false},     {"linkat", links, false},
      {"rename", 1, true},      {"rename", renames, true},
      {"fsync", syncs, true},
  };
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& point : points) {
      const std::string at = point.call + " " + std::to_string(point.number) +
                             " " + std::to_string(signal);
      SCOPED_TRACE(at);
      bool signalled = false;
      EXPECT_EQ(runInterrupted(at, "-", &signalled), 1000 + signal);
      EXPECT_TRUE(signalled);
      expectBlockFiles(point.committed ? 4 : 0, false);
      putEarlier();
    }
  }
}

// SIGKILL cannot be caught: what it leaves is never a track file, and the
// next conversion removes it. Killed while the names change, the block
// files before the kill are the new ones.
TEST_F(InterruptionTest, LeavesNoTrackFileThatIsNotWholeWhenKilled) {
  const long writes = healthyCalls("write");
  const std::pair<std::string, int> points[] = {
      {"write 1", 0},
      {"write " + std::to_string(writes / 2), 0},
      {"write " + std::to_string(writes), 0},
      {"linkat 3", 0},
      {"linkat 6", 0},
      {"rename 3", 2},
  };
  for (const auto& [point, newUpTo] : points) {
    const std::string at = point + " " + std::to_string(SIGKILL);
    SCOPED_TRACE(at);
    bool signalled = false;
    EXPECT_EQ(runInterrupted(at, "-", &signalled), 1000 + SIGKILL);
    expectBlockFiles(newUpTo, true);
    EXPECT_EQ(runInterrupted("", "-", nullptr), 0);
    expectBlockFiles(4, false);
    putEarlier();
  }
}

// A hang-up that the program was started to ignore (nohup) stays ignored:
// the conversion goes on to its end.
TEST_F(InterruptionTest, KeepsAnIgnoredHangUpIgnored) {
  bool signalled = true;
  EXPECT_EQ(runInterrupted("write 2 " + std::to_string(SIGHUP), "-",
                           &signalled, "", true),
            0);
  EXPECT_FALSE(signalled);
  expectBlockFiles(4, false);
}

// Past a file-size limit a write fails as on a full disk: the message, the
// exit status of an output failure, the earlier block files whole, and no
// signal (SIGXFSZ) ending the run.
TEST_F(InterruptionTest, TakesAFileSizeLimitForAFailedWrite) {
  bool signalled = true;
  // 100 blocks of 512 bytes: less than a block file.
  EXPECT_EQ(runInterrupted("", "-", &signalled, "ulimit -f 100 && "), 255);
  EXPECT_FALSE(signalled);
  EXPECT_EQ(readFile(dir() / "stdout"),
            nothingReplaced(kCannotWrite, "DK.hMOR0000.trk"));
  expectBlockFiles(0, false);
}

// On a full disk the same: here a small tmpfs of its own, which holds the
// earlier block files and the source but not the new block files beside
// them.
TEST_F(InterruptionTest, LeavesTheEarlierTrackFilesOnAFullDisk) {
  if (geteuid() != 0 || std::system("command -v unshare >/dev/null") != 0) {
    GTEST_SKIP() << "mounts a tmpfs in a mount namespace of its own (root)";
  }
  const std::string command =
      "unshare -m sh -c " +
      quoted("mount -t tmpfs -o size=512k none " + quoted(work().string()) +
             " 2>/dev/null || exit 99; cd " + quoted(work().string()) +
             " && cp ../DK.txt . && " +
             "for b in 0 1 2 3 4; do printf 'earlier %s\\r\\n' $b > DK.hMOR000$b.trk; done && " +
             quoted(kProgram) + " DK.txt; echo \"status $?\"; ls | sort; " +
             "for b in 0 1 2 3 4; do printf 'earlier %s\\r\\n' $b | cmp -s - DK.hMOR000$b.trk || echo changed $b; done");
  fs::copy_file(work() / "DK.txt", dir() / "DK.txt");
  const int status = runCommand(command);
  if (status == 99) GTEST_SKIP() << "no tmpfs could be mounted";
  // The block file that found the disk full is one of the first three.
  const std::string full = output().substr(kCannotWrite.size(), 15);
  ASSERT_TRUE(full == "DK.hMOR0000.trk" || full == "DK.hMOR0001.trk" ||
              full == "DK.hMOR0002.trk")
      << output();
  EXPECT_EQ(output(), nothingReplaced(kCannotWrite, full) +
                          "status 255\nDK.hMOR0000.trk\nDK.hMOR0001.trk\n"
                          "DK.hMOR0002.trk\nDK.hMOR0003.trk\nDK.hMOR0004.trk\n"
                          "DK.txt\n");
}

}  // namespace
}  // namespace end_to_end
