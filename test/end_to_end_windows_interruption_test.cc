// End-to-end, the Windows program under wine: a re-conversion killed midway
// (as taskkill /F ends it) or stopped by a block file that another program
// holds open leaves each earlier block file byte for byte as it was, or
// takes the new one whole, and no file of its own. (Ctrl+C at wine's
// console is tested at a terminal: test/wine_interruption_test.sh.)
#include "end_to_end.h"

namespace end_to_end {
namespace {

/// Returns the name of block file `block` (below 10000) of DK.txt.
std::string blockName(int block) {
  const std::string number = std::to_string(block);
  return "DK.hMOR" + std::string(4 - number.size(), '0') + number + ".trk";
}

/// Returns true for a block file's temporary name (".~" and two digits in
/// place of ".trk").
bool isTemporaryName(const std::string& name) {
  return isOwnWorkingName(name) && !name.ends_with(".hMOR.lock");
}

// DK.txt, its new block files, and the block files that an earlier
// conversion of another content left in their place.
class WindowsInterruptionTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (!kWindowsProgram) GTEST_SKIP() << "the Windows program under wine";
  }

  // Makes DK.txt a source of `blocks` block files, converts it to learn
  // them, and puts the `earlierBlocks` block files of an earlier conversion
  // in their place.
  void prepare(int blocks, int earlierBlocks) {
    std::string source = header() + "Label=a\n";
    for (int i = 0; i < blocks * 1000 - 500; ++i) {
      source += "Data=(35." + std::to_string(100000 + i) + ",139.1)\n";
    }
    put("DK.txt", source);
    ASSERT_EQ(runWith({"DK.txt"}), 0);
    ASSERT_EQ(output(), "");
    converted_ = files();
    ASSERT_EQ(converted_.size(), static_cast<std::size_t>(blocks) + 1);
    for (int block = 0; block < earlierBlocks; ++block) {
      earlier_[blockName(block)] = "earlier " + std::to_string(block) + "\r\n";
    }
    putEarlier();
  }

  // Puts the earlier block files in place of every file beside the source.
  void putEarlier() {
    for (const auto& entry : fs::directory_iterator(work())) {
      if (entry.path().filename() != "DK.txt") fs::remove(entry.path());
    }
    for (const auto& [name, content] : earlier_) put(name, content);
  }

  // Expects the block files before `newUpTo` to be the new ones and the
  // rest the earlier ones, each byte for byte, and no other file beside the
  // source but up to `leftovers` under temporary names.
  void expectBlockFiles(int newUpTo, int leftovers = 0) {
    std::map<std::string, std::string> expected = earlier_;
    for (int block = 0; block < newUpTo; ++block) {
      expected[blockName(block)] = converted_[blockName(block)];
    }
    expected["DK.txt"] = converted_["DK.txt"];
    const std::map<std::string, std::string> actual = files();
    EXPECT_LE(temporaries(), leftovers) << "files left under temporary names";
    for (const auto& [name, content] : actual) {
      const auto found = expected.find(name);
      if (isTemporaryName(name)) {
        continue;
      } else if (found == expected.end()) {
        ADD_FAILURE() << name << " left behind";
      } else if (content != found->second) {
        ADD_FAILURE() << name << " is not the "
                      << (name < blockName(newUpTo) ? "new" : "earlier")
                      << " one";
      }
    }
    for (const auto& [name, content] : expected) {
      EXPECT_EQ(actual.count(name), 1u) << name << " is missing";
    }
  }

  // Returns the number of files under a temporary name beside the source.
  int temporaries() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(work())) {
      const std::string name = entry.path().filename().string();
      count += isTemporaryName(name) ? 1 : 0;
    }
    return count;
  }

  // Starts the Windows program `program` in the work directory with the
  // arguments `arguments` and standard output and error closed to
  // /dev/null, in the background; returns its process id, which is wine's
  // and the program's own (the launcher, wine and its loader each exec the
  // next), or -1.
  pid_t startInBackground(const std::string& program,
                          const std::vector<std::string>& arguments) {
    std::string command = "cd " + quoted(work().string()) + " && exec " +
                          kLauncher + " " + quoted(program);
    for (const std::string& argument : arguments) {
      command += ' ';
      command += quoted(argument);
    }
    command += " </dev/null >/dev/null 2>&1";
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }

  // Waits up to `seconds` for `reached` to hold, while the process `child`
  // (when above 0) runs; returns whether it held. An ended child is left
  // for waitpid.
  template <typename Condition>
  static bool waitFor(pid_t child, int seconds, Condition reached) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!reached()) {
      siginfo_t ended{};
      if (child > 0 &&
          waitid(P_PID, static_cast<id_t>(child), &ended,
                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid == child) {
        return false;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(1000);
    }
    return true;
  }

  std::map<std::string, std::string> converted_;
  std::map<std::string, std::string> earlier_;
};

// Killed while the new block files are written (after a fifth, half and
// four fifths of them) and while they take their names, as taskkill /F
// ends it (here by SIGKILL of wine's process: either way the program runs
// no more code): each block file is the earlier one or the new one, the
// new ones before the earlier, and none of the new conversion's own
// (DK.hMOR0200.trk and on) stands. The system removes the files under
// temporary names, marked for deletion, as the killed program's handles
// close; a file created but not yet marked when the kill came (the newest)
// is left, and so are the second names that the earlier block files took
// before the first rename; the next conversion removes them, ending with
// all the new block files.
TEST_F(WindowsInterruptionTest, LeavesEveryTrackFileWholeWhenKilled) {
  prepare(300, 200);
  const std::string first = blockName(0);
  const struct {
    const char* what;
    int temporaries;  // the point: so many new block files written
  } points[] = {
      {"a fifth written", 60},
      {"half written", 150},
      {"four fifths written", 240},
      {"taking their names", 0},  // the point: the first block file replaced
  };
  for (const auto& point : points) {
    SCOPED_TRACE(point.what);
    const pid_t child = startInBackground(kProgram, {"DK.txt"});
    ASSERT_GT(child, 0);
    const bool reached = waitFor(child, 60, [&] {
      return point.temporaries > 0
                 ? temporaries() >= point.temporaries
                 : readFile(work() / first) != earlier_[first];
    });
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(reached) << "the program ended before the point";
    // wineserver closes the handles of a process that died.
    const int leftovers = point.temporaries > 0 ? 1 : 201;
    waitFor(-1, 10, [&] { return temporaries() <= leftovers; });
    int newUpTo = 0;
    while (newUpTo < 300 && readFile(work() / blockName(newUpTo)) ==
                                converted_[blockName(newUpTo)]) {
      ++newUpTo;
    }
    EXPECT_EQ(newUpTo > 0, point.temporaries == 0);
    expectBlockFiles(newUpTo, leftovers);
    EXPECT_EQ(runWith({"DK.txt"}), 0);
    EXPECT_EQ(output(), "");
    expectBlockFiles(300);
    putEarlier();
  }
}

// A block file held open by another program without sharing its deletion
// (a viewer) cannot be replaced: it is found before any block file is, so
// that none is, told by name, with the status of an output failure. One
// past the new block files is in nobody's way: the run tells it as left by
// the earlier, longer conversion.
TEST_F(WindowsInterruptionTest, ReplacesNoneWhenOneIsHeldOpen) {
  const std::string holder = environment("TARVENIK2TRK_TEST_HOLDER", "");
  if (holder.empty()) {
    GTEST_SKIP() << "holds a file open with a Windows program "
                    "(TARVENIK2TRK_TEST_HOLDER)";
  }
  prepare(4, 5);
  const struct {
    int held;
    int status;
    std::string output;
    int newUpTo;
  } cases[] = {
      {0, 255, nothingReplaced(kCannotReplace, "DK.hMOR0000.trk"), 0},
      {3, 255, nothingReplaced(kCannotReplace, "DK.hMOR0003.trk"), 0},
      {4, 0, message(kRemains, "DK.hMOR0004.trk"), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(blockName(c.held) + " held");
    putEarlier();
    fs::remove(dir() / "ready");
    fs::remove(dir() / "stop");
    const pid_t holding =
        startInBackground(holder, {blockName(c.held), "..\\ready", "..\\stop"});
    ASSERT_GT(holding, 0);
    const bool ready =
        waitFor(holding, 60, [&] { return fs::exists(dir() / "ready"); });
    if (ready) {
      EXPECT_EQ(runWith({"DK.txt"}), c.status);
      EXPECT_EQ(output(), c.output);
    }
    writeFile(dir() / "stop", "");
    int status = -1;
    waitpid(holding, &status, 0);
    ASSERT_TRUE(ready) << "the file was not held";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectBlockFiles(c.newUpTo);
  }
}

// A block file held open by a viewer that shares its deletion passes the
// check, but wine renames onto it without POSIX semantics, and refuses
// (Windows 10 and later replace it): the run tells it by name, with the
// status of an output failure, and the block files already renamed (none
// for the first, two for the third) take their earlier names back, each
// whole, with no file of the run left beside them.
TEST_F(WindowsInterruptionTest, RevertsWhenARenameOntoAHeldFileIsRefused) {
  const std::string holder = environment("TARVENIK2TRK_TEST_HOLDER", "");
  if (holder.empty()) {
    GTEST_SKIP() << "holds a file open with a Windows program "
                    "(TARVENIK2TRK_TEST_HOLDER)";
  }
  prepare(4, 4);
  for (const int held : {0, 2, 3}) {
    SCOPED_TRACE(blockName(held) + " held");
    putEarlier();
    fs::remove(dir() / "ready");
    fs::remove(dir() / "stop");
    const pid_t holding = startInBackground(
        holder, {blockName(held), "..\\ready", "..\\stop", "delete"});
    ASSERT_GT(holding, 0);
    const bool ready =
        waitFor(holding, 60, [&] { return fs::exists(dir() / "ready"); });
    if (ready) {
      EXPECT_EQ(runWith({"DK.txt"}), 255);
      EXPECT_EQ(output(), nothingReplaced(kCannotReplace, blockName(held)));
    }
    writeFile(dir() / "stop", "");
    int status = -1;
    waitpid(holding, &status, 0);
    ASSERT_TRUE(ready) << "the file was not held";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectBlockFiles(0);
    for (const auto& entry : fs::directory_iterator(work())) {
      EXPECT_FALSE(isOwnWorkingName(entry.path().filename().string()))
          << entry.path().filename() << " left behind";
    }
  }
}

}  // namespace
}  // namespace end_to_end
