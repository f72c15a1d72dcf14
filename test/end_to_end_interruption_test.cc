// End-to-end: a conversion cut short, by a signal at many points of it, by a
// kill, a full disk or a file-size limit, or by a system call that fails as
// a file system may fail it, leaves each source's earlier track files whole,
// or its new ones all in their place, and nothing of its own but what a kill
// leaves under a temporary name, which the next conversion removes. The
// signals and the failures come from inside the program, made by a
// preloaded library (test/interrupt_at.cc) at a chosen system call, so that
// each lands where it is meant to. Every test runs with each way of making
// new files.
#include <chrono>
#include <thread>

#include "end_to_end.h"

namespace end_to_end {
namespace {

// How the program makes its new files: without a name until they are
// finished (O_TMPFILE, named through /proc), or under a temporary name from
// the start, where the folder refuses O_TMPFILE or where /proc is hidden.
enum class NewFiles { kUnnamed, kNamedWhereRefused, kNamedWithoutProc };

// Returns the name of `way`, for the tests' names and messages.
std::string nameOf(NewFiles way) {
  switch (way) {
    case NewFiles::kUnnamed:
      return "Unnamed";
    case NewFiles::kNamedWhereRefused:
      return "NamedWhereRefused";
    case NewFiles::kNamedWithoutProc:
      return "NamedWithoutProc";
  }
  return "";
}

// Shows `way` by its name in the tests' messages.
void PrintTo(NewFiles way, std::ostream* out) { *out << nameOf(way); }

// The shell command that hides /proc, in a mount namespace of its own.
const std::string kHideProc = "mount -t tmpfs none /proc";

// Returned by runInterrupted() for a program that did not end in time.
constexpr int kDidNotEnd = -3000;

// How runInterrupted() starts the program.
struct RunSettings {
  std::string at = {};        // the signal: "CALL N SIGNAL"; empty: none
  std::string fail = {};      // the failing calls: "CALL ON N RESULT"; or none
  std::string counts = {};    // where the number of calls goes; or nowhere
  std::string prefix = {};    // shell commands before the program
  bool ignoreHangUp = false;  // started to ignore SIGHUP, as by nohup
  std::string source = "DK.txt";  // the source given
  std::string out = "stdout";     // the file of dir() that gets its output
};

// A source of 3500 tracks (four block files), and what an earlier, longer
// conversion left: five block files.
class InterruptionTest : public EndToEndTest,
                         public testing::WithParamInterface<NewFiles> {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (!kLauncher.empty() || kSanitized || kWindowsProgram) {
      GTEST_SKIP() << "preloads a library into the native program";
    }
    if (GetParam() == NewFiles::kNamedWithoutProc &&
        (geteuid() != 0 ||
         std::system(("unshare -m sh -c " + quoted(kHideProc) + " 2>/dev/null")
                         .c_str()) != 0)) {
      GTEST_SKIP() << "hides /proc in a mount namespace of its own (root)";
    }
    std::string source = header() + "Label=a\n";
    for (int i = 0; i < 3500; ++i) {
      source += "Data=(35." + std::to_string(100000 + i) +
                ",139.1),(35.2,139.2),(35.3,139.3),(35.4,139.4)\n";
    }
    put("DK.txt", source);
    ASSERT_EQ(runInterrupted({}), 0);
    converted_ = files();
    ASSERT_EQ(converted_.size(), 5u);
    putEarlier();
    earlier_ = files();
  }

  // Puts the block files of the earlier conversion in place of any others,
  // and removes every file but them and the source.
  void putEarlier() {
    for (const auto& entry : fs::directory_iterator(work())) {
      if (entry.path().filename() != "DK.txt") fs::remove(entry.path());
    }
    for (int block = 0; block <= 4; ++block) {
      put("DK.hMOR000" + std::to_string(block) + ".trk",
          "earlier " + std::to_string(block) + "\r\n");
    }
  }

  // Returns the shell words that start the program (given after them) as
  // `settings` say, in this test's way of making new files: with the
  // preloaded library, and behind /proc hidden where that is the way.
  std::string starter(const RunSettings& settings) {
    const std::string fail =
        GetParam() != NewFiles::kNamedWhereRefused ? settings.fail
        : settings.fail.empty() ? "open tmpfile 1+ EOPNOTSUPP"
                                : "open tmpfile 1+ EOPNOTSUPP;" + settings.fail;
    std::string start = "env LD_PRELOAD=" + quoted(TARVENIK2TRK_INTERRUPT_AT);
    if (!settings.at.empty()) {
      start += " TARVENIK2TRK_INTERRUPT_AT=" + quoted(settings.at);
    }
    if (!fail.empty()) start += " TARVENIK2TRK_FAIL_AT=" + quoted(fail);
    if (!settings.counts.empty()) {
      start += " TARVENIK2TRK_INTERRUPT_COUNTS=" + quoted(settings.counts);
    }
    if (GetParam() != NewFiles::kNamedWithoutProc) return start + " ";
    return "unshare -m sh -c " + quoted(kHideProc + " && exec \"$0\" \"$@\"") +
           " " + start + " ";
  }

  // Converts DK.txt as `settings` say, with standard output into the file
  // "stdout" of dir(). Returns the exit status, 1000 + the signal that
  // ended the program, or kDidNotEnd when it had not ended after a minute
  // (it is killed then); sets `signalled` to whether a signal ended it.
  int runInterrupted(const RunSettings& settings, bool* signalled = nullptr) {
    const pid_t child = start(settings);
    if (child < 0) return -2000;
    return waitForEnd(child, signalled);
  }

  // Starts the program as `settings` say, as runInterrupted() does, and
  // returns its process id (the shell's, which the program takes the place
  // of), or -1.
  pid_t start(const RunSettings& settings) {
    const std::string command =
        startCommand("", settings.prefix + "exec " + starter(settings),
                     {settings.source}) +
        " > " + quoted((dir() / settings.out).string()) + " 2>/dev/null";
    const pid_t child = fork();
    if (child == 0) {
      for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
      if (settings.ignoreHangUp) std::signal(SIGHUP, SIG_IGN);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }

  // Waits up to a minute for `child` (from start()) to end, as
  // runInterrupted() does; returns what that returns.
  int waitForEnd(pid_t child, bool* signalled = nullptr) {
    // The shell and what it starts each take the place of the one before.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return kDidNotEnd;
    }
    if (ended != child) return -2000;
    if (signalled != nullptr) *signalled = WIFSIGNALED(status);
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
  }

  // Returns the number of calls of each kind in the file `counts` that a
  // run wrote (see test/interrupt_at.cc).
  std::map<std::string, long> readCounts(const fs::path& counts) {
    std::map<std::string, long> all;
    std::istringstream in(readFile(counts));
    std::string name;
    long number = 0;
    while (in >> name >> number) all[name] = number;
    return all;
  }

  // Returns the number of calls of each kind in a healthy conversion.
  std::map<std::string, long> healthyCounts() {
    const fs::path counts = dir() / "counts";
    EXPECT_EQ(runInterrupted({.counts = counts.string()}), 0);
    putEarlier();
    return readCounts(counts);
  }

  // Returns the number of calls of `call` in a healthy conversion.
  long healthyCalls(const std::string& call) { return healthyCounts()[call]; }

  // Returns the call before which a file is made in this test's way of
  // making new files: its being named when finished, or its being opened
  // under a temporary name.
  std::string namingCall() const {
    return GetParam() == NewFiles::kUnnamed ? "linkat" : "open-new";
  }

  // Expects the work directory to hold exactly the files `expected`, but,
  // when `leftovers`, others beside them.
  void expectFiles(const std::map<std::string, std::string>& expected,
                   bool leftovers) {
    const std::map<std::string, std::string> now = files();
    for (const auto& [name, content] : expected) {
      const auto found = now.find(name);
      EXPECT_TRUE(found != now.end()) << name << " is missing";
      if (found == now.end()) continue;
      EXPECT_TRUE(found->second == content)
          << name << " is not as expected: " << found->second.size()
          << " bytes for " << content.size();
    }
    for (const auto& [name, content] : now) {
      EXPECT_TRUE(leftovers || expected.count(name) != 0)
          << name << " left behind";
    }
  }

  // Expects every block file to be the earlier one, or, when `newUpTo` is
  // not past the last, the new one from block 0 up to `newUpTo` and the
  // earlier one after it; and nothing else but the source and, when
  // `leftovers`, files under other names.
  void expectBlockFiles(int newUpTo, bool leftovers) {
    std::map<std::string, std::string> expected = earlier_;
    for (int block = 0; block < newUpTo && block < 4; ++block) {
      const std::string name = "DK.hMOR000" + std::to_string(block) + ".trk";
      expected[name] = converted_[name];
    }
    expectFiles(expected, leftovers);
  }

  std::map<std::string, std::string> converted_;
  std::map<std::string, std::string> earlier_;
};

// SIGINT, SIGTERM and SIGHUP during the conversion: the earlier block
// files stay as they were, nothing is left, and the program ends by the
// signal. During the commit the signal waits until every block file is
// replaced.
TEST_P(InterruptionTest, LeavesTheEarlierOrTheNewTrackFilesWhole) {
  const long writes = healthyCalls("write");
  const long syncs = healthyCalls("fsync");
  const long renames = healthyCalls("rename");
  const long links = healthyCalls("linkat");
  ASSERT_GE(writes, 4);
  // Each block file's, then the folder's once the names have changed.
  ASSERT_EQ(syncs, 5);
  ASSERT_EQ(renames, 4);
  // Each new file's temporary name where it is named when finished; then
  // each earlier file's second name, tried first at the name that the new
  // file took.
  ASSERT_EQ(links, (GetParam() == NewFiles::kUnnamed ? 4 : 0) + 2 * 4);
  const struct {
    std::string call;
    long number;
    bool committed;
  } points[] = {
      {"write", 1, false},      {"write", writes / 2, false},
      {"write", writes, false}, {"fsync", 1, false},
      {"fsync", syncs - 1, false}, {namingCall(), 2, false},
      {"linkat", links, false},
      {"rename", 1, true},      {"rename", renames, true},
      {"fsync", syncs, true},
  };
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& point : points) {
      const std::string at = point.call + " " + std::to_string(point.number) +
                             " " + std::to_string(signal);
      SCOPED_TRACE(at);
      bool signalled = false;
      EXPECT_EQ(runInterrupted({.at = at}, &signalled), 1000 + signal);
      EXPECT_TRUE(signalled);
      expectBlockFiles(point.committed ? 4 : 0, false);
      putEarlier();
    }
  }
}

// SIGKILL cannot be caught: what it leaves is never a track file, and the
// next conversion removes it. Killed while the names change, the block
// files before the kill are the new ones.
TEST_P(InterruptionTest, LeavesNoTrackFileThatIsNotWholeWhenKilled) {
  const long writes = healthyCalls("write");
  const long links = healthyCalls("linkat");
  const std::pair<std::string, int> points[] = {
      {"write 1", 0},
      {"write " + std::to_string(writes / 2), 0},
      {"write " + std::to_string(writes), 0},
      {namingCall() + " 3", 0},
      {"linkat " + std::to_string(links), 0},
      {"rename 3", 2},
  };
  for (const auto& [point, newUpTo] : points) {
    const std::string at = point + " " + std::to_string(SIGKILL);
    SCOPED_TRACE(at);
    bool signalled = false;
    EXPECT_EQ(runInterrupted({.at = at}, &signalled), 1000 + SIGKILL);
    expectBlockFiles(newUpTo, true);
    EXPECT_EQ(runInterrupted({}), 0);
    expectBlockFiles(4, false);
    putEarlier();
  }
}

// A hang-up that the program was started to ignore (nohup) stays ignored:
// the conversion goes on to its end.
TEST_P(InterruptionTest, KeepsAnIgnoredHangUpIgnored) {
  bool signalled = true;
  EXPECT_EQ(runInterrupted({.at = "write 2 " + std::to_string(SIGHUP),
                            .ignoreHangUp = true},
                           &signalled),
            0);
  EXPECT_FALSE(signalled);
  expectBlockFiles(4, false);
}

// Past a file-size limit a write fails as on a full disk: the message, the
// exit status of an output failure, the earlier block files whole, and no
// signal (SIGXFSZ) ending the run.
TEST_P(InterruptionTest, TakesAFileSizeLimitForAFailedWrite) {
  bool signalled = true;
  // 100 blocks of 512 bytes: less than a block file.
  EXPECT_EQ(runInterrupted({.prefix = "ulimit -f 100 && "}, &signalled), 255);
  EXPECT_FALSE(signalled);
  EXPECT_EQ(readFile(dir() / "stdout"),
            nothingReplaced(kCannotWrite, "DK.hMOR0000.trk"));
  expectBlockFiles(0, false);
}

// On a full disk the same: here a small tmpfs of its own, which holds the
// earlier block files and the source but not the new block files beside
// them.
TEST_P(InterruptionTest, LeavesTheEarlierTrackFilesOnAFullDisk) {
  if (geteuid() != 0 || std::system("command -v unshare >/dev/null") != 0) {
    GTEST_SKIP() << "mounts a tmpfs in a mount namespace of its own (root)";
  }
  const std::string command =
      "unshare -m sh -c " +
      quoted("mount -t tmpfs -o size=512k none " + quoted(work().string()) +
             " 2>/dev/null || exit 99; cd " + quoted(work().string()) +
             " && cp ../DK.txt . && " +
             "for b in 0 1 2 3 4; do printf 'earlier %s\\r\\n' $b > "
             "DK.hMOR000$b.trk; done && " +
             starter({}) + quoted(kProgram) +
             " DK.txt; echo \"status $?\"; ls | sort; " +
             "for b in 0 1 2 3 4; do printf 'earlier %s\\r\\n' $b | cmp -s - "
             "DK.hMOR000$b.trk || echo changed $b; done");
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

// Each way of making new files is the one meant: files without a name until
// they are finished where the folder can hold them and /proc is there,
// else files under a temporary name from the start.
TEST_P(InterruptionTest, MakesNewFilesTheWayMeant) {
  std::map<std::string, long> counts = healthyCounts();
  if (GetParam() == NewFiles::kUnnamed) {
    EXPECT_GE(counts["open-tmpfile"], 4);
    EXPECT_EQ(counts["open-new"], 0);
  } else {
    EXPECT_GE(counts["open-new"], 4);
  }
  if (GetParam() == NewFiles::kNamedWithoutProc) {
    EXPECT_EQ(counts["open-tmpfile"], 0);
  }
}

// A system call that fails as a file system may fail it. A write that is
// interrupted or short is done again for the rest until the block file is
// whole. A failure that no retry mends (a write that takes nothing, however
// often it is tried) ends the conversion: the message names the block file,
// the exit status is an output failure's, the earlier block files stay
// whole and nothing is left. A folder that refuses files without a name
// gets them under a temporary name. (A rename that fails after the first
// one is not here: what it leaves is told elsewhere.)
TEST_P(InterruptionTest, EndsEachFailedCallWholeOrWithTheEarlierFiles) {
  const std::string converted = message(kRemains, "DK.hMOR0004.trk");
  const struct {
    std::string fail;  // see test/interrupt_at.cc
    int status;
    std::string output;
    bool unnamedOnly;  // a call that only files without a name are made by
  } cases[] = {
      {"write 1 1 EINTR", 0, converted, false},
      {"write 3 1 EINTR", 0, converted, false},
      {"write * 1+ short", 0, converted, false},
      {"write 2 1+ EINTR,short", 0, converted, false},
      {"write 1 1+ zero", 255, nothingReplaced(kCannotWrite, "DK.hMOR0000.trk"),
       false},
      {"write 2 1+ EINTR,zero", 255,
       nothingReplaced(kCannotWrite, "DK.hMOR0001.trk"), false},
      {"write 4 1 ENOSPC", 255,
       nothingReplaced(kCannotWrite, "DK.hMOR0003.trk"), false},
      {"fsync file 1 EIO", 255,
       nothingReplaced(kCannotWrite, "DK.hMOR0000.trk"), false},
      {"fsync file 4 EIO", 255,
       nothingReplaced(kCannotWrite, "DK.hMOR0003.trk"), false},
      {"linkat unnamed 1 ENOSPC", 255,
       nothingReplaced(kCannotWrite, "DK.hMOR0000.trk"), true},
      {"linkat unnamed 3 EMLINK", 255,
       nothingReplaced(kCannotWrite, "DK.hMOR0002.trk"), true},
      {"rename hMOR0000.trk 1 EXDEV", 255,
       nothingReplaced(kCannotReplace, "DK.hMOR0000.trk"), false},
      {"rename hMOR0000.trk 1 EACCES", 255,
       nothingReplaced(kCannotReplace, "DK.hMOR0000.trk"), false},
      {"open tmpfile 1+ EOPNOTSUPP", 0, converted, true},
      {"open tmpfile 1+ EISDIR", 0, converted, true},
      {"open tmpfile 1+ EOPNOTSUPP;open new 1 EACCES", 255,
       nothingReplaced(kCannotCreate, "DK.hMOR0000.trk"), false},
      {"open tmpfile 1+ EOPNOTSUPP;open new 3 EROFS", 255,
       nothingReplaced(kCannotCreate, "DK.hMOR0002.trk"), false},
  };
  const fs::path counts = dir() / "counts";
  for (const auto& c : cases) {
    if (c.unnamedOnly && GetParam() != NewFiles::kUnnamed) continue;
    SCOPED_TRACE(c.fail);
    fs::remove(counts);
    EXPECT_EQ(runInterrupted({.fail = c.fail, .counts = counts.string()}),
              c.status);
    EXPECT_EQ(readFile(dir() / "stdout"), c.output);
    EXPECT_GE(readCounts(counts)["last-failed"], 1) << "no call failed";
    expectBlockFiles(c.status == 0 ? 4 : 0, false);
    putEarlier();
  }
}

// A new track file, with no earlier one of its name, has the mode that the
// umask leaves of 0666, however it was made.
TEST_P(InterruptionTest, GivesNewTrackFilesTheModeTheUmaskLeaves) {
  const std::pair<std::string, fs::perms> umasks[] = {
      {"022", static_cast<fs::perms>(0644)},
      {"077", static_cast<fs::perms>(0600)},
  };
  for (const auto& [umask, mode] : umasks) {
    SCOPED_TRACE("umask " + umask);
    for (int block = 0; block <= 4; ++block) {
      fs::remove(work() / ("DK.hMOR000" + std::to_string(block) + ".trk"));
    }
    EXPECT_EQ(runInterrupted({.prefix = "umask " + umask + " && "}), 0);
    EXPECT_EQ(readFile(dir() / "stdout"), "");
    expectFiles(converted_, false);
    for (int block = 0; block < 4; ++block) {
      const std::string name = "DK.hMOR000" + std::to_string(block) + ".trk";
      EXPECT_EQ(fs::status(work() / name).permissions(), mode) << name;
    }
  }
}

// The system refuses a rename partway through the commit (EIO, EBUSY, an
// immutable file's EPERM): the block files already replaced take their
// earlier files back, so that nothing is replaced, as the message says,
// and nothing is left.
TEST_P(InterruptionTest, UndoesACommitRefusedPartway) {
  const struct {
    std::string fail;
    std::string block;
  } cases[] = {
      {"rename hMOR0001.trk 1 EPERM", "DK.hMOR0001.trk"},
      {"rename hMOR0002.trk 1 EIO", "DK.hMOR0002.trk"},
      {"rename hMOR0003.trk 1 EBUSY", "DK.hMOR0003.trk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    EXPECT_EQ(runInterrupted({.fail = c.fail}), 255);
    EXPECT_EQ(readFile(dir() / "stdout"),
              nothingReplaced(kCannotReplace, c.block));
    expectBlockFiles(0, false);
    putEarlier();
  }
}

// Where an earlier file cannot take its name back either, the message does
// not say that nothing was replaced, and the earlier file stays under its
// second name, which the next conversion removes.
TEST_P(InterruptionTest, TellsWhatStaysReplacedWhenAnEarlierFileCannotComeBack) {
  // The third block file's rename is refused, then the rename that would
  // give the second its earlier file back.
  EXPECT_EQ(runInterrupted(
                {.fail = "rename hMOR0002.trk 1 EIO;rename hMOR0001.trk 2 EIO"}),
            255);
  EXPECT_EQ(readFile(dir() / "stdout"),
            message(kCannotReplace, "DK.hMOR0002.trk"));
  std::map<std::string, std::string> expected = earlier_;
  expected["DK.hMOR0001.trk"] = converted_["DK.hMOR0001.trk"];
  expected["DK.hMOR0001.~01"] = earlier_["DK.hMOR0001.trk"];
  expectFiles(expected, false);
  EXPECT_EQ(runInterrupted({}), 0);
  expectBlockFiles(4, false);
}

// A replaced track file keeps its permission bits, and its owner and group
// where the program may set them (root); one with no earlier file follows
// the umask.
TEST_P(InterruptionTest, KeepsThePermissionsOfEachReplacedFile) {
  const bool root = geteuid() == 0;
  fs::permissions(work() / "DK.hMOR0000.trk", static_cast<fs::perms>(0600));
  fs::permissions(work() / "DK.hMOR0001.trk", static_cast<fs::perms>(0640));
  fs::permissions(work() / "DK.hMOR0002.trk", static_cast<fs::perms>(0604));
  fs::remove(work() / "DK.hMOR0003.trk");
  if (root) {
    ASSERT_EQ(chown((work() / "DK.hMOR0001.trk").c_str(), 65534, 65533), 0);
  }
  EXPECT_EQ(runInterrupted({.prefix = "umask 022 && "}), 0);
  expectBlockFiles(4, false);
  const std::pair<std::string, unsigned> modes[] = {
      {"DK.hMOR0000.trk", 0600},
      {"DK.hMOR0001.trk", 0640},
      {"DK.hMOR0002.trk", 0604},
      {"DK.hMOR0003.trk", 0644},
  };
  for (const auto& [name, mode] : modes) {
    struct stat status;
    ASSERT_EQ(stat((work() / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode) << name;
    const bool given = root && name == "DK.hMOR0001.trk";
    EXPECT_EQ(status.st_uid, given ? 65534u : geteuid()) << name;
    EXPECT_EQ(status.st_gid, given ? 65533u : getegid()) << name;
  }
}

// What is at a temporary name that the program did not make (a link, a
// FIFO) is never written through nor removed: not when the run is
// interrupted, not when it converts; the new files take other names.
TEST_P(InterruptionTest, NeverTouchesWhatItDidNotMakeAtATemporaryName) {
  const fs::path link = work() / "DK.hMOR0000.~00";
  const fs::path fifo = work() / "DK.hMOR0001.~00";
  auto untouched = [&] {
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(work() / "target"), "kept");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  };
  for (const std::string& at :
       {"write 2 " + std::to_string(SIGINT), std::string()}) {
    SCOPED_TRACE(at.empty() ? "converted" : at);
    putEarlier();
    put("target", "kept");
    fs::create_symlink("target", link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    bool signalled = false;
    EXPECT_EQ(runInterrupted({.at = at}, &signalled),
              at.empty() ? 0 : 1000 + SIGINT);
    untouched();
    fs::remove(link);
    fs::remove(fifo);
    fs::remove(work() / "target");
    expectBlockFiles(at.empty() ? 4 : 0, false);
  }
}

// Two runs that write the same block files (DK.txt and DK.v2.txt, one
// stem) take turns: the later waits while the earlier, paused at a point
// of its work, holds them; it touches nothing of it, tells nothing to a
// file, and replaces the earlier run's block files when it has ended. Each
// run ends 0, and the folder holds the later run's set.
TEST_P(InterruptionTest, RunsOfOneStemTakeTurns) {
  std::string second = readFile(work() / "DK.txt");
  second.replace(second.find("Label=a"), 7, "Label=b");
  putEarlier();
  put("DK.v2.txt", second);
  ASSERT_EQ(runInterrupted({.source = "DK.v2.txt"}), 0);
  std::map<std::string, std::string> secondSet = files();
  ASSERT_NE(secondSet["DK.hMOR0000.trk"], converted_["DK.hMOR0000.trk"]);
  const std::string remains = message(kRemains, "DK.hMOR0004.trk");
  for (const std::string& point : {namingCall() + " 2", std::string("rename 1")}) {
    SCOPED_TRACE(point);
    putEarlier();
    put("DK.v2.txt", second);
    const pid_t first =
        start({.at = point + " " + std::to_string(SIGSTOP)});
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::map<std::string, std::string> paused = files();
    const pid_t later = start({.source = "DK.v2.txt", .out = "stdout2"});
    ASSERT_GT(later, 0);
    // Two seconds in which the later run must change nothing.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline && files() == paused &&
           waitpid(later, &status, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(files() == paused) << "the later run did not wait";
    EXPECT_EQ(readFile(dir() / "stdout2"), "");
    kill(first, SIGCONT);
    EXPECT_EQ(waitForEnd(first), 0);
    EXPECT_EQ(waitForEnd(later), 0);
    EXPECT_EQ(readFile(dir() / "stdout"), remains);
    EXPECT_EQ(readFile(dir() / "stdout2"), remains);
    std::map<std::string, std::string> expected = earlier_;
    for (int block = 0; block < 4; ++block) {
      const std::string name = "DK.hMOR000" + std::to_string(block) + ".trk";
      expected[name] = secondSet[name];
    }
    expected["DK.v2.txt"] = second;
    expectFiles(expected, false);
  }
}

INSTANTIATE_TEST_SUITE_P(, InterruptionTest,
                         testing::Values(NewFiles::kUnnamed,
                                         NewFiles::kNamedWhereRefused,
                                         NewFiles::kNamedWithoutProc),
                         [](const testing::TestParamInfo<NewFiles>& info) {
                           return nameOf(info.param);
                         });

}  // namespace
}  // namespace end_to_end
