// Whether a conversion left early allocates while its output is discarded,
// and what memory running out does to a commit. Every allocation of this
// test program goes through the operator new below, so it is a program of
// its own: the replacement applies to no other test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "run_output.h"
#include "testutil.h"
#include "track_file_set.h"

namespace {
// The number of allocations made while countAllocations is set.
int allocations = 0;
bool countAllocations = false;
// The number (from 1) of the counted allocation that fails; 0 for none.
int failAllocation = 0;
}  // namespace

// (GCC takes the free() of a replaced operator delete for a mismatch.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (countAllocations && ++allocations == failAllocation) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A disk that allocates nothing once its files are created (a
// MemoryFileSystem allocates to record each operation), and whose files
// do well: the tests below give it the files they need.
class QuietDisk : public FileSystem {
 public:
  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>*) override {
    return Status::Failure(Status::kCannotOpen, path);
  }
  Status checkReplaceable(const std::string&) override { return Status::Ok(); }
  void removeLeftover(const std::string&) override {}
  Locking lock(const std::string&, bool, std::unique_ptr<FileLock>*) override {
    return Locking::kUnavailable;
  }
  void syncFolder(const std::string&) override {}
  bool identify(const std::string&, FileIdentity*) override { return false; }
  bool isFolder(const std::string&) override { return false; }
  bool listFiles(const std::string&, std::vector<FileName>*) override {
    return false;
  }
  bool listMatches(const std::string&, std::vector<FileName>*) override {
    return false;
  }
};

// A disk whose one block file fails every write.
class FailingWritesDisk : public QuietDisk {
 public:
  int writes = 0;
  int removed = 0;

  Status create(const std::string&,
                std::unique_ptr<WritableFile>* file) override {
    class FailingFile : public testutil::SucceedingFile {
     public:
      explicit FailingFile(FailingWritesDisk& disk) : disk_(disk) {}
      ~FailingFile() override { ++disk_.removed; }
      bool write(const char*, std::size_t) override {
        ++disk_.writes;
        return false;
      }

     private:
      FailingWritesDisk& disk_;
    };
    *file = std::make_unique<FailingFile>(*this);
    return Status::Ok();
  }
};

const std::set<FileIdentity> kNoSources;

// A run left early because memory ran out unwinds through the track file
// set and discards the output, which must then not allocate: a second
// bad_alloc would end the process. The new block file is removed unwritten.
TEST(TrackFileSetAllocationTest, LeftEarlyDiscardsItsFileWithoutAllocating) {
  FailingWritesDisk disk;
  RunOutput output(disk, kNoSources);
  // A stem too long for a string's inline room: copying the file's name
  // would allocate.
  ASSERT_TRUE(output.begin(std::string(100, 's'), 0, false));
  auto tracks = std::make_unique<TrackFileSet>(output);
  ASSERT_TRUE(tracks->prepareBlock().ok());
  tracks->beginTrack("t", 1);
  const std::string line = "Data=1,2" + std::string(SourceLine::kPadding, '9');
  tracks->addPoints(SourceLine{std::string_view(line.data(), 8)});
  allocations = 0;
  countAllocations = true;
  tracks.reset();
  output.discard();
  countAllocations = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(disk.writes, 0);
  EXPECT_EQ(disk.removed, 1);
}

// A disk of three block files that keeps which of them are the new ones.
class CommitDisk : public QuietDisk {
 public:
  static constexpr int kBlocks = 3;
  bool isNew[kBlocks] = {};
  int created = 0;
  bool renaming = false;  // a new file took its name

  Status create(const std::string&,
                std::unique_ptr<WritableFile>* file) override {
    class CommittedFile : public testutil::SucceedingFile {
     public:
      CommittedFile(CommitDisk& disk, int block) : disk_(disk), block_(block) {}
      bool commit() override {
        disk_.renaming = true;
        disk_.isNew[block_] = true;
        return true;
      }
      bool revert() override {
        disk_.isNew[block_] = false;
        return true;
      }

     private:
      CommitDisk& disk_;
      int block_;
    };
    *file = std::make_unique<CommittedFile>(*this, created++);
    return Status::Ok();
  }
};

// Memory running out at any allocation of a commit, each in turn, happens
// before the first name changes: the earlier block files all stay, and the
// commit allocates nothing once the names change, so that a commit that
// began to change them ends with all the new ones, and says so.
TEST(RunOutputAllocationTest, RunningOutOfMemoryInACommitLeavesOneWholeSet) {
  for (int failing = 1;; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing));
    CommitDisk disk;
    RunOutput output(disk, kNoSources);
    // A stem too long for a string's inline room: each name allocates.
    ASSERT_TRUE(output.begin(std::string(100, 's'), 0, false));
    for (int block = 0; block < CommitDisk::kBlocks; ++block) {
      WritableFile* file = nullptr;
      ASSERT_TRUE(output.createBlock(&file).ok());
    }
    allocations = 0;
    failAllocation = failing;
    countAllocations = true;
    bool ranOut = false;
    Status committed;
    try {
      committed = output.commit();
    } catch (const std::bad_alloc&) {
      ranOut = true;
    }
    countAllocations = false;
    failAllocation = 0;
    if (ranOut) {
      EXPECT_FALSE(disk.renaming) << "ran out of memory while renaming";
      output.discard();
      for (bool isNew : disk.isNew) EXPECT_FALSE(isNew);
      continue;
    }
    // Past the commit's last allocation: it went well.
    EXPECT_TRUE(committed.ok());
    for (bool isNew : disk.isNew) EXPECT_TRUE(isNew);
    EXPECT_EQ(output.blockCount(), CommitDisk::kBlocks);
    EXPECT_GT(failing, 2);
    break;
  }
}

}  // namespace
