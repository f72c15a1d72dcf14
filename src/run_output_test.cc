#include "run_output.h"

#include <gtest/gtest.h>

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
    files_.files = {{"s.txt", "source"},
                    {"s.hMOR0000.trk", "old 0"},
                    {"s.hMOR0001.trk", "old 1"}};
    FileIdentity source;
    ASSERT_TRUE(files_.identify("s.txt", &source));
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
  output.begin("s", 0);
  writeBlocks(output, {"new 0", "new 1", "new 2"});
  // Until the commit, the earlier files are as they were, and the new ones
  // wait under names that are no track file's.
  const std::map<std::string, std::string> waiting = {
      {"s.txt", "source"},
      {"s.hMOR0000.trk", "old 0"},
      {"s.hMOR0001.trk", "old 1"},
      {"s.hMOR0000.trk.tarvenik2trk-tmp", "new 0"},
      {"s.hMOR0001.trk.tarvenik2trk-tmp", "new 1"},
      {"s.hMOR0002.trk.tarvenik2trk-tmp", "new 2"}};
  EXPECT_EQ(files_.files, waiting);
  files_.operations.clear();
  ASSERT_TRUE(output.commit().ok());
  const std::map<std::string, std::string> committed = {
      {"s.txt", "source"},
      {"s.hMOR0000.trk", "new 0"},
      {"s.hMOR0001.trk", "new 1"},
      {"s.hMOR0002.trk", "new 2"}};
  EXPECT_EQ(files_.files, committed);
  // Every name is checked before the first changes.
  const std::vector<std::string> steps = {
      "check s.hMOR0000.trk",   "check s.hMOR0001.trk",
      "check s.hMOR0002.trk",   "replace s.hMOR0000.trk",
      "replace s.hMOR0001.trk", "replace s.hMOR0002.trk"};
  EXPECT_EQ(files_.operations, steps);
  EXPECT_EQ(output.blockCount(), 3);
}

TEST_F(RunOutputTest, ReplacesNoneWhenOneCannotBeReplaced) {
  const std::map<std::string, std::string> before = files_.files;
  for (int failing : {0, 1}) {
    MemoryFileSystem files = files_;
    const std::string refused = blockFileName("s", failing);
    RunOutput output(files, sources_);
    output.begin("s", 0);
    writeBlocks(output, {"new 0", "new 1"});
    files.failOperation = static_cast<int>(files.operations.size()) + 1 + failing;
    EXPECT_EQ(output.commit(),
              Status::Failure(Status::kCannotReplace, refused,
                              MemoryFileSystem::kInjectedError));
    output.discard();
    EXPECT_EQ(files.files, before) << refused;
  }
  // A folder of a block file's name cannot be replaced.
  files_.directories.push_back("s.hMOR0001.trk");
  RunOutput output(files_, sources_);
  output.begin("s", 0);
  writeBlocks(output, {"new 0", "new 1"});
  EXPECT_EQ(output.commit().code, Status::kCannotReplace);
  output.discard();
  EXPECT_EQ(files_.files, before);
}

TEST_F(RunOutputTest, LeavesNothingOfItsOwnWhenDiscarded) {
  const std::map<std::string, std::string> before = files_.files;
  {
    RunOutput output(files_, sources_);
    output.begin("s", 0);
    writeBlocks(output, {"new 0", "new 1", "new 2"});
    output.discard();
    EXPECT_EQ(files_.files, before);
    writeBlocks(output, {"new 0"});
  }  // destroyed uncommitted
  EXPECT_EQ(files_.files, before);
}

// A conversion killed before its commit left files under the temporary
// names; the next conversion of the stem removes them, and nothing else.
TEST_F(RunOutputTest, RemovesWhatAConversionCutShortLeft) {
  files_.files["s.hMOR0000.trk.tarvenik2trk-tmp"] = "cut short 0";
  files_.files["s.hMOR0002.trk.tarvenik2trk-tmp"] = "cut short 2";
  files_.files["t.hMOR0000.trk.tarvenik2trk-tmp"] = "another stem's";
  files_.files["s.hMOR0000.trk.bak"] = "the user's";
  RunOutput output(files_, sources_);
  output.begin("s", 0);
  const std::map<std::string, std::string> left = {
      {"s.txt", "source"},
      {"s.hMOR0000.trk", "old 0"},
      {"s.hMOR0001.trk", "old 1"},
      {"t.hMOR0000.trk.tarvenik2trk-tmp", "another stem's"},
      {"s.hMOR0000.trk.bak", "the user's"}};
  EXPECT_EQ(files_.files, left);
}

// A source given under a temporary file's name is the user's: it is
// neither removed as a leftover nor written as a new block file.
TEST_F(RunOutputTest, NeverTakesASourceForATemporaryFile) {
  const std::string temporary = "s.hMOR0000.trk.tarvenik2trk-tmp";
  files_.files[temporary] = "a source";
  FileIdentity source;
  ASSERT_TRUE(files_.identify(temporary, &source));
  sources_.insert(source);
  RunOutput output(files_, sources_);
  output.begin("s", 0);
  EXPECT_EQ(files_.files[temporary], "a source");
  WritableFile* file = nullptr;
  EXPECT_EQ(output.createBlock(&file),
            Status::Failure(Status::kIsSource, temporary));
  output.discard();
  EXPECT_EQ(files_.files[temporary], "a source");
}

TEST_F(RunOutputTest, NeverCreatesASourceOfTheRun) {
  files_.links["s.hMOR0001.trk"] = "s.txt";
  RunOutput output(files_, sources_);
  output.begin("s", 0);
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
  output.begin("s", 0);
  writeBlocks(output, {"new 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(files_.files["elsewhere"], "kept");
  EXPECT_EQ(files_.files["s.hMOR0000.trk"], "new 0");
}

TEST_F(RunOutputTest, KnowsWhatTheRunWrote) {
  RunOutput output(files_, sources_);
  output.begin("s", 0);
  EXPECT_EQ(output.earlierSource(), RunOutput::kNoSource);
  writeBlocks(output, {"new 0"});
  ASSERT_TRUE(output.commit().ok());
  // The earlier, longer conversion's second block file remains.
  EXPECT_EQ(output.leftBehind(), "s.hMOR0001.trk");
  // The same block files by another name: source 0 committed them.
  files_.links["S.hMOR0000.trk"] = "s.hMOR0000.trk";
  output.begin("S", 3);
  EXPECT_EQ(output.earlierSource(), 0u);
  output.begin("t", 4);
  EXPECT_EQ(output.earlierSource(), RunOutput::kNoSource);
  writeBlocks(output, {"t 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(output.leftBehind(), "");
  // A source is never taken for an earlier run's block file.
  files_.files["u.hMOR0001.trk"] = "a source";
  FileIdentity source;
  ASSERT_TRUE(files_.identify("u.hMOR0001.trk", &source));
  sources_.insert(source);
  output.begin("u", 5);
  writeBlocks(output, {"u 0"});
  ASSERT_TRUE(output.commit().ok());
  EXPECT_EQ(output.leftBehind(), "");
}

}  // namespace
