#include "run_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "status_printer.h"

namespace {

TEST(BlockFileNameTest, NamesBlockFiles) {
  const struct {
    const char* stem;
    long long block;
    const char* name;
  } cases[] = {
      {"DK01", 0, "DK01.hMOR0000.trk"},
      {"dir/DK01", 7, "dir/DK01.hMOR0007.trk"},
      {"s", 99, "s.hMOR0099.trk"},
      {"s", 100, "s.hMOR0100.trk"},
      {"s", 999, "s.hMOR0999.trk"},
      {"s", 1000, "s.hMOR1000.trk"},
      {"s", 9999, "s.hMOR9999.trk"},
      {"s", 10000, "s.hMOR10000.trk"},
      {"", 123456, ".hMOR123456.trk"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blockFileName(c.stem, c.block), c.name);
  }
}

// An earlier conversion's two block files of stem "s", beside a source.
class RunOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    files_.files = {{"s.hMOR0000.trk", "old 0"}, {"s.hMOR0001.trk", "old 1"}};
    putSource("s.txt", "source");
  }

  // Puts the file `name` holding `content`, a source of the run.
  void putSource(const std::string& name, const std::string& content) {
    files_.files[name] = content;
    FileIdentity source;
    ASSERT_TRUE(files_.identify(name, &source));
    sources_.insert(source);
  }

  // Creates, writes and finishes the new block files holding `contents`.
  void writeBlocks(RunOutput& output, const std::vector<std::string>& contents) {
    for (const std::string& content : contents) {
      WritableFile* file = nullptr;
      ASSERT_TRUE(output.createBlock(&file).ok());
      ASSERT_TRUE(file->write(content.data(), content.size()));
      ASSERT_TRUE(output.finishBlock().ok());
    }
  }

  MemoryFileSystem files_;
  std::set<FileIdentity> sources_;
};

TEST_F(RunOutputTest, ReplacesTheBlockFilesTogetherAtTheCommit) {
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  writeBlocks(output, {"new 0", "new 1", "new 2"});
  // Until the commit, the earlier files are as they were, and the new ones
  // wait under names that are no track file's.
  const std::map<std::string, std::string> waiting = {
      {"s.txt", "source"},
      {"s.hMOR0000.trk", "old 0"},
      {"s.hMOR0001.trk", "old 1"},
      {"s.hMOR0000.~00", "new 0"},
      {"s.hMOR0001.~00", "new 1"},
      {"s.hMOR0002.~00", "new 2"}};
  EXPECT_EQ(files_.files, waiting);
  files_.operations.clear();
  ASSERT_TRUE(output.commit().ok());
  const std::map<std::string, std::string> committed = {
      {"s.txt", "source"},
      {"s.hMOR0000.trk", "new 0"},
      {"s.hMOR0001.trk", "new 1"},
      {"s.hMOR0002.trk", "new 2"}};
  EXPECT_EQ(files_.files, committed);
  // Every name is checked, every file synced and every earlier one kept
  // before the first name changes; the folder is synced after the last.
  const std::vector<std::string> steps = {
      "check s.hMOR0000.trk",   "check s.hMOR0001.trk",
      "check s.hMOR0002.trk",   "sync s.hMOR0000.trk",
      "sync s.hMOR0001.trk",    "sync s.hMOR0002.trk",
      "keep s.hMOR0000.trk",    "keep s.hMOR0001.trk",
      "keep s.hMOR0002.trk",    "replace s.hMOR0000.trk",
      "replace s.hMOR0001.trk", "replace s.hMOR0002.trk",
      "sync-folder s.hMOR0000.trk"};
  EXPECT_EQ(files_.operations, steps);
  EXPECT_EQ(output.blockCount(), 3);
}

// Whichever step of the commit the system refuses, before the names change
// or while they do, every earlier file has its name when the commit
// returns, and nothing of the run's own is left.
TEST_F(RunOutputTest, ReplacesNoneWhenAStepOfTheCommitFails) {
  const std::map<std::string, std::string> before = files_.files;
  const struct {
    const char* step;
    Status::Code code;
  } cases[] = {
      {"check s.hMOR0000.trk", Status::kCannotReplace},
      {"check s.hMOR0002.trk", Status::kCannotReplace},
      {"sync s.hMOR0001.trk", Status::kCannotWrite},
      {"keep s.hMOR0000.trk", Status::kCannotReplace},
      {"keep s.hMOR0002.trk", Status::kCannotReplace},
      {"replace s.hMOR0000.trk", Status::kCannotReplace},
      {"replace s.hMOR0001.trk", Status::kCannotReplace},
      {"replace s.hMOR0002.trk", Status::kCannotReplace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    MemoryFileSystem files = files_;
    RunOutput output(files, sources_);
    ASSERT_TRUE(output.begin("s", 0, false));
    writeBlocks(output, {"new 0", "new 1", "new 2"});
    std::vector<std::string> steps;
    {
      // The step's number in a commit that goes well.
      MemoryFileSystem probe = files_;
      RunOutput probeOutput(probe, sources_);
      ASSERT_TRUE(probeOutput.begin("s", 0, false));
      writeBlocks(probeOutput, {"new 0", "new 1", "new 2"});
      const std::size_t start = probe.operations.size();
      ASSERT_TRUE(probeOutput.commit().ok());
      steps.assign(probe.operations.begin() + static_cast<long>(start),
                   probe.operations.end());
    }
    const auto at = std::find(steps.begin(), steps.end(), c.step);
    ASSERT_NE(at, steps.end());
    files.failOperation =
        static_cast<int>(files.operations.size() + (at - steps.begin()) + 1);
    const std::string block = std::string(c.step).substr(
        std::string(c.step).find(' ') + 1);
    EXPECT_EQ(output.commit(), Status::Failure(c.code, block,
                                               MemoryFileSystem::kInjectedError));
    output.discard();
    EXPECT_EQ(output.blockCount(), 0);
    EXPECT_EQ(files.files, before);
    EXPECT_TRUE(files.heldLocks.empty());
  }
}

// Where an earlier file cannot take its name back, the commit says how many
// block files stay replaced.
TEST_F(RunOutputTest, TellsWhatStaysReplacedWhenARevertFails) {
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  writeBlocks(output, {"new 0", "new 1", "new 2"});
  // Check, sync and keep of three files, two renames, the third refused;
  // then the revert of the second goes well and that of the first is
  // refused.
  const int start = static_cast<int>(files_.operations.size());
  files_.failOperation = start + 12;
  files_.failAlso = start + 14;
  EXPECT_EQ(output.commit(),
            Status::Failure(Status::kCannotReplace, "s.hMOR0002.trk",
                            MemoryFileSystem::kInjectedError));
  output.discard();
  EXPECT_EQ(output.blockCount(), 2);
  EXPECT_EQ(files_.files.at("s.hMOR0000.trk"), "new 0");
  EXPECT_EQ(files_.files.at("s.hMOR0001.trk"), "old 1");
  EXPECT_EQ(files_.files.count("s.hMOR0002.trk"), 0u);
  // The earlier first block file stays under its second name.
  EXPECT_EQ(files_.files.at("s.hMOR0000.~01"), "old 0");
}

TEST_F(RunOutputTest, ReplacesNoneWhenOneCannotBeReplaced) {
  const std::map<std::string, std::string> before = files_.files;
  for (int failing : {0, 1}) {
    MemoryFileSystem files = files_;
    const std::string refused = blockFileName("s", failing);
    RunOutput output(files, sources_);
    ASSERT_TRUE(output.begin("s", 0, false));
    writeBlocks(output, {"new 0", "new 1"});
    files.failOperation =
        static_cast<int>(files.operations.size()) + 1 + failing;
    EXPECT_EQ(output.commit(),
              Status::Failure(Status::kCannotReplace, refused,
                              MemoryFileSystem::kInjectedError));
    output.discard();
    EXPECT_EQ(files.files, before) << refused;
  }
  // A folder of a block file's name cannot be replaced.
  files_.directories.push_back("s.hMOR0001.trk");
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  writeBlocks(output, {"new 0", "new 1"});
  EXPECT_EQ(output.commit().code, Status::kCannotReplace);
  output.discard();
  EXPECT_EQ(files_.files, before);
}

TEST_F(RunOutputTest, LeavesNothingOfItsOwnWhenDiscarded) {
  const std::map<std::string, std::string> before = files_.files;
  {
    RunOutput output(files_, sources_);
    ASSERT_TRUE(output.begin("s", 0, false));
    writeBlocks(output, {"new 0", "new 1", "new 2"});
    output.discard();
    EXPECT_EQ(files_.files, before);
    writeBlocks(output, {"new 0"});
  }  // destroyed uncommitted
  EXPECT_EQ(files_.files, before);
}

// A conversion killed before its commit left files under the first
// temporary names; the next conversion of the stem removes them, and
// nothing else: not another stem's, not the user's, not a link.
TEST_F(RunOutputTest, RemovesWhatAConversionCutShortLeft) {
  files_.files["s.hMOR0000.~00"] = "cut short 0";
  files_.files["s.hMOR0000.~01"] = "kept 0";
  files_.files["s.hMOR0002.~00"] = "cut short 2";
  files_.files["s.hMOR0003.~07"] = "cut short 3";
  files_.files["t.hMOR0000.~00"] = "another stem's";
  files_.files["s.hMOR0000.trk.bak"] = "the user's";
  files_.files["elsewhere"] = "the user's too";
  files_.links["s.hMOR0001.~00"] = "elsewhere";
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  const std::map<std::string, std::string> left = {
      {"s.txt", "source"},
      {"s.hMOR0000.trk", "old 0"},
      {"s.hMOR0001.trk", "old 1"},
      {"t.hMOR0000.~00", "another stem's"},
      {"s.hMOR0000.trk.bak", "the user's"},
      {"elsewhere", "the user's too"}};
  EXPECT_EQ(files_.files, left);
  EXPECT_EQ(files_.links.count("s.hMOR0001.~00"), 1u);
}

// On Windows the system removes the files that a killed run had marked for
// deletion, but not its newest, made just before it was marked: that may
// stand past a block with nothing (here block 2), where the start stops
// looking. It goes as that block is created.
TEST_F(RunOutputTest, RemovesTheNewestFileOfAKilledRunPastAGap) {
  files_.files["s.hMOR0004.~00"] = "killed 4";
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  EXPECT_EQ(files_.files.count("s.hMOR0004.~00"), 1u);
  writeBlocks(output, {"new 0", "new 1", "new 2", "new 3", "new 4"});
  ASSERT_TRUE(output.commit().ok());
  const std::map<std::string, std::string> committed = {
      {"s.txt", "source"},          {"s.hMOR0000.trk", "new 0"},
      {"s.hMOR0001.trk", "new 1"}, {"s.hMOR0002.trk", "new 2"},
      {"s.hMOR0003.trk", "new 3"}, {"s.hMOR0004.trk", "new 4"}};
  EXPECT_EQ(files_.files, committed);
}

// Where the file system has no locks, what looks left behind may be
// another run's at work: it stays.
TEST_F(RunOutputTest, RemovesNothingWithoutALock) {
  files_.files["s.hMOR0000.~00"] = "another run's";
  files_.failOperation = 1;  // the lock
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  EXPECT_EQ(files_.files["s.hMOR0000.~00"], "another run's");
  writeBlocks(output, {"new 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(files_.files["s.hMOR0000.trk"], "new 0");
  EXPECT_EQ(files_.files["s.hMOR0000.~00"], "another run's");
}

// Another run that holds the lock of the stem is waited for, or, when the
// caller does not wait, nothing is begun.
TEST_F(RunOutputTest, WaitsForAnotherRunOfTheStem) {
  files_.heldLocks.insert("s.hMOR.lock");
  files_.files["s.hMOR0000.~00"] = "another run's";
  RunOutput output(files_, sources_);
  EXPECT_FALSE(output.begin("s", 0, false));
  EXPECT_EQ(files_.files["s.hMOR0000.~00"], "another run's");
  ASSERT_TRUE(output.begin("s", 0, true));
  writeBlocks(output, {"new 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_TRUE(files_.heldLocks.empty());
  // A lock of another stem is no matter.
  files_.heldLocks.insert("t.hMOR.lock");
  EXPECT_TRUE(output.begin("s", 0, false));
  output.discard();
  EXPECT_EQ(files_.heldLocks, std::set<std::string>{"t.hMOR.lock"});
}

// A source given under a temporary file's name is the user's: it is
// neither removed as a leftover nor written over; the new file takes the
// next free name.
TEST_F(RunOutputTest, NeverTakesASourceForATemporaryFile) {
  const std::string temporary = "s.hMOR0000.~00";
  putSource(temporary, "a source");
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  EXPECT_EQ(files_.files[temporary], "a source");
  writeBlocks(output, {"new 0"});
  EXPECT_EQ(files_.files["s.hMOR0000.~01"], "new 0");
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(files_.files[temporary], "a source");
  EXPECT_EQ(files_.files["s.hMOR0000.trk"], "new 0");
}

// Where every temporary name of a block file is had (here by sources of
// the run, which no run removes), the block file cannot be made.
TEST_F(RunOutputTest, CannotCreateWhereEveryTemporaryNameIsHad) {
  for (int number = 0; number < 100; ++number) {
    putSource(std::string("s.hMOR0000.~") + char('0' + number / 10) +
                  char('0' + number % 10),
              "a source");
  }
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  WritableFile* file = nullptr;
  EXPECT_EQ(output.createBlock(&file),
            Status::Failure(Status::kCannotCreate, "s.hMOR0000.trk", 17));
  output.discard();
  EXPECT_EQ(files_.files.size(), 103u);
  EXPECT_EQ(files_.files["s.hMOR0000.~99"], "a source");
  EXPECT_EQ(files_.files["s.hMOR0000.trk"], "old 0");
}

TEST_F(RunOutputTest, NeverCreatesASourceOfTheRun) {
  files_.links["s.hMOR0001.trk"] = "s.txt";
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  writeBlocks(output, {"new 0"});
  WritableFile* file = nullptr;
  EXPECT_EQ(output.createBlock(&file),
            Status::Failure(Status::kIsSource, "s.hMOR0001.trk"));
  output.discard();
  EXPECT_EQ(files_.files["s.txt"], "source");
}

// A link at a block file's name is replaced itself; what it leads to stays.
TEST_F(RunOutputTest, ReplacesALinkNotWhatItLeadsTo) {
  files_.files["elsewhere"] = "kept";
  files_.links["s.hMOR0000.trk"] = "elsewhere";
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  writeBlocks(output, {"new 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(files_.files["elsewhere"], "kept");
  EXPECT_EQ(files_.files["s.hMOR0000.trk"], "new 0");
}

TEST_F(RunOutputTest, KnowsWhatTheRunWrote) {
  RunOutput output(files_, sources_);
  ASSERT_TRUE(output.begin("s", 0, false));
  EXPECT_EQ(output.earlierSource(), RunOutput::kNoSource);
  writeBlocks(output, {"new 0"});
  ASSERT_TRUE(output.commit().ok());
  // The earlier, longer conversion's second block file remains.
  EXPECT_EQ(output.leftBehind(), "s.hMOR0001.trk");
  // The same block files by another name: source 0 committed them.
  files_.links["S.hMOR0000.trk"] = "s.hMOR0000.trk";
  ASSERT_TRUE(output.begin("S", 3, false));
  EXPECT_EQ(output.earlierSource(), 0u);
  ASSERT_TRUE(output.begin("t", 4, false));
  EXPECT_EQ(output.earlierSource(), RunOutput::kNoSource);
  writeBlocks(output, {"t 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(output.leftBehind(), "");
  // A source is never taken for an earlier run's block file.
  files_.files["u.hMOR0001.trk"] = "a source";
  FileIdentity source;
  ASSERT_TRUE(files_.identify("u.hMOR0001.trk", &source));
  sources_.insert(source);
  ASSERT_TRUE(output.begin("u", 5, false));
  writeBlocks(output, {"u 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(output.leftBehind(), "");
}

}  // namespace
