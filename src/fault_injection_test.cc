// Fails every file operation of a whole run of several sources in turn, one
// per run, by an error and by memory running out, and checks that each
// failure ends the conversion of its source with one message naming the
// file, the right exit status, and no harm done: every source as it was,
// every block file the earlier one or the new complete one (all of a
// source's block files the one or the other), nothing of the tool's own left
// behind, and every other source converted as in a healthy run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion_driver.h"
#include "memory_file_system.h"
#include "string_console.h"
#include "testutil.h"

namespace {

using namespace testutil;

// A source of `tracks` tracks of 40 points, a label every third track.
std::string source(int tracks) {
  std::string text;
  for (int i = 1; i <= 25; ++i) text += "header\r\n";
  for (int t = 0; t < tracks; ++t) {
    if (t % 3 == 0) text += "Label=L" + std::to_string(t) + "\r\n";
    text += "Data=";
    for (int p = 0; p < 40; ++p) {
      text += "(35." + std::to_string(100000 + t) + ",139." +
              std::to_string(200000 + p) + "),";
    }
    text += "\r\n";
  }
  return text;
}

// The sources of the run, in the order the folder lists them: a big one of
// three block files whose earlier conversion made four, a small one that a
// conversion cut short left a temporary file of, and two of one stem,
// which are not converted.
const std::vector<std::string> kSources = {"a/DK0001.txt", "a/GK0002.txt",
                                           "a/KK3.txt", "a/KK3.v2.txt"};

MemoryFileSystem disk() {
  MemoryFileSystem disk;
  disk.directories = {"a"};
  disk.readPieceSize = 64 * 1024;
  disk.files = {{"a/DK0001.txt", source(2500)},
                {"a/GK0002.txt", source(2)},
                {"a/KK3.txt", source(1)},
                {"a/KK3.v2.txt", source(1)},
                {"a/GK0002.hMOR0000.~00", "cut short"}};
  for (int block = 0; block < 4; ++block) {
    disk.files["a/DK0001.hMOR000" + std::to_string(block) + ".trk"] =
        "earlier " + std::to_string(block);
  }
  return disk;
}

// What each source of a healthy run says.
std::map<std::string, std::string> healthyOutput() {
  return {{"a/DK0001.txt", message(kRemains, "a/DK0001.hMOR0003.trk")},
          {"a/GK0002.txt", ""},
          {"a/KK3.txt", ""},
          {"a/KK3.v2.txt", sameTrackFiles("a/KK3.v2.txt", "a/KK3.txt")}};
}

// What the whole of a healthy run says.
std::string expectedHealthyOutput() {
  std::string expected;
  for (const auto& name : kSources) expected += healthyOutput()[name];
  return expected;
}

// Returns the source whose conversion the operation `op` ("write NAME" and
// the like) is part of; empty for the listing of the folder.
std::string sourceOf(const std::string& op) {
  const std::string file = op.substr(op.find(' ') + 1);
  for (const std::string& name : kSources) {
    const std::string stem = name.substr(0, name.find('.'));
    if (file.compare(0, stem.size() + 1, stem + ".") == 0) return name;
  }
  return {};
}

// Returns the message of the failed operation `op` on `file`.
std::string messageFor(const std::string& op, const std::string& file) {
  const std::string kind = op.substr(0, op.find(' '));
  if (kind == "open") return message(kCannotOpen, file);
  if (kind == "list") return message(kCannotOpen, file);
  if (kind == "read") return nothingReplaced(kCannotRead, file);
  if (kind == "create") return nothingReplaced(kCannotCreate, file);
  if (kind == "check" || kind == "keep" || kind == "replace") {
    return nothingReplaced(kCannotReplace, file);
  }
  return nothingReplaced(kCannotWrite, file);  // write, finish, sync
}

class FaultInjectionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    earlier_ = new MemoryFileSystem(disk());
    healthy_ = new MemoryFileSystem(disk());
    StringConsole console("");
    ASSERT_EQ(ConversionDriver(console, *healthy_, PathRules{})
                  .run(CommandLine{CommandLine::kConvert, {{"a", true}}}),
              1);
    ASSERT_EQ(console.output, expectedHealthyOutput());
  }
  static void TearDownTestSuite() {
    delete healthy_;
    delete earlier_;
  }

  // Runs the conversion of folder "a" with operation `k` failing; returns
  // the disk afterwards, and sets `output` and `status`.
  static MemoryFileSystem runFailing(std::size_t k, bool outOfMemory,
                                     std::string* output, int* status) {
    MemoryFileSystem failing = disk();
    failing.failOperation = static_cast<int>(k);
    failing.failByRunningOutOfMemory = outOfMemory;
    StringConsole console("");
    *status = ConversionDriver(console, failing, PathRules{})
                  .run(CommandLine{CommandLine::kConvert, {{"a", true}}});
    *output = console.output;
    return failing;
  }

  // Expects every file of `after` to be a source as it was, or a block
  // file of the earlier run or of the healthy one; the block files of each
  // source all of one or the other, unless `mixed` is that source; and
  // nothing else. Returns the sources whose block files are the new ones.
  static std::set<std::string> expectNoHarm(const MemoryFileSystem& after,
                                            const std::string& mixed) {
    std::map<std::string, std::set<std::string>> kinds;  // per source
    std::set<std::string> names;
    for (const auto& [name, content] : after.files) names.insert(name);
    for (const auto& [name, content] : healthy_->files) names.insert(name);
    for (const std::string& name : names) {
      const auto now = after.files.find(name);
      const auto before = earlier_->files.find(name);
      const auto healthy = healthy_->files.find(name);
      const bool isSource = std::find(kSources.begin(), kSources.end(),
                                      name) != kSources.end();
      if (isSource) {
        EXPECT_EQ(now->second, before->second) << name;
        continue;
      }
      if (name.find(".~") != std::string::npos) {
        // What the cut-short conversion left may stay where its source
        // was not converted; nothing of this run's may.
        EXPECT_TRUE(now == after.files.end() ||
                    (before != earlier_->files.end() &&
                     now->second == before->second))
            << name << " left behind";
        continue;
      }
      const bool isEarlier =
          now == after.files.end()
              ? before == earlier_->files.end()
              : before != earlier_->files.end() && now->second == before->second;
      const bool isNew = now != after.files.end() &&
                         healthy != healthy_->files.end() &&
                         now->second == healthy->second;
      EXPECT_TRUE(isEarlier || isNew) << name;
      if (isEarlier != isNew) {
        kinds[sourceOf("x " + name)].insert(isNew ? "new" : "earlier");
      }
    }
    std::set<std::string> converted;
    for (const auto& [source, seen] : kinds) {
      if (source != mixed) {
        EXPECT_EQ(seen.size(), 1u) << source;
      }
      if (seen.count("new") != 0 && seen.count("earlier") == 0) {
        converted.insert(source);
      }
    }
    return converted;
  }

  static MemoryFileSystem* earlier_;
  static MemoryFileSystem* healthy_;
};

MemoryFileSystem* FaultInjectionTest::earlier_ = nullptr;
MemoryFileSystem* FaultInjectionTest::healthy_ = nullptr;

TEST_F(FaultInjectionTest, EveryFailedOperationLeavesEachSourcesBlockFilesWhole) {
  const std::vector<std::string>& operations = healthy_->operations;
  std::set<std::string> kinds;
  for (const std::string& op : operations) {
    kinds.insert(op.substr(0, op.find(' ')));
  }
  ASSERT_EQ(kinds, (std::set<std::string>{
                       "list", "lock", "open", "read", "close", "remove",
                       "create", "write", "finish", "check", "sync", "keep",
                       "replace", "sync-folder"}));
  for (std::size_t k = 1; k <= operations.size(); ++k) {
    const std::string& failing = operations[k - 1];
    SCOPED_TRACE("failing operation " + std::to_string(k) + ": " + failing);
    std::string output;
    int status = 0;
    const MemoryFileSystem after = runFailing(k, false, &output, &status);
    const std::string kind = failing.substr(0, failing.find(' '));
    const std::string source = sourceOf(failing);
    const std::string file = failing.substr(failing.find(' ') + 1);
    const std::set<std::string> converted = expectNoHarm(after, "");

    // Closing a source read to its end, a leftover that stays, a file
    // system without locks or a folder that the system cannot sync loses
    // nothing: the run says what a healthy one says.
    if (kind == "close" || kind == "remove" || kind == "lock" ||
        kind == "sync-folder") {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(output, expectedHealthyOutput());
      // Where a leftover stays, it is the only difference.
      if (kind == "close" || kind == "sync-folder") {
        EXPECT_TRUE(after.files == healthy_->files);
      }
      continue;
    }
    std::string expected;
    if (kind == "list") {
      expected = messageFor(failing, file);
    } else {
      for (const std::string& name : kSources) {
        expected += name == source ? messageFor(failing, file)
                                   : healthyOutput()[name];
      }
    }
    EXPECT_EQ(output, expected);
    const bool output_failure = kind != "open" && kind != "read" &&
                                kind != "list";
    EXPECT_EQ(status, output_failure ? -1 : 1);
    // Every other source is converted.
    if (kind != "list") {
      for (const std::string& name : {kSources[0], kSources[1]}) {
        EXPECT_EQ(converted.count(name), name == source ? 0u : 1u) << name;
      }
    }
  }
}

TEST_F(FaultInjectionTest, RunningOutOfMemoryAnywhereLeavesEachSourcesBlockFilesWhole) {
  const std::vector<std::string>& operations = healthy_->operations;
  for (std::size_t k = 1; k <= operations.size(); ++k) {
    const std::string& failing = operations[k - 1];
    const std::string kind = failing.substr(0, failing.find(' '));
    // A commit allocates nothing once the names began to change: the names
    // and the room of the record are made before the first one changes.
    if (kind == "replace") continue;
    SCOPED_TRACE("out of memory at " + std::to_string(k) + ": " + failing);
    std::string output;
    int status = 0;
    const MemoryFileSystem after = runFailing(k, true, &output, &status);
    const std::string source = sourceOf(failing);
    const std::set<std::string> converted = expectNoHarm(after, "");
    EXPECT_EQ(status, 1);
    // A folder that cannot be synced for want of memory is as the system
    // leaves it: the source is converted all the same.
    if (kind == "sync-folder") {
      EXPECT_EQ(output, expectedHealthyOutput());
      EXPECT_TRUE(after.files == healthy_->files);
      continue;
    }
    std::string expected;
    if (kind == "list") {
      expected = message(kOutOfMemory, "a");
    } else {
      for (const std::string& name : kSources) {
        expected += name == source ? nothingReplaced(kOutOfMemory, name)
                                   : healthyOutput()[name];
      }
      for (const std::string& name : {kSources[0], kSources[1]}) {
        EXPECT_EQ(converted.count(name), name == source ? 0u : 1u) << name;
      }
    }
    EXPECT_EQ(output, expected);
  }
}

}  // namespace
