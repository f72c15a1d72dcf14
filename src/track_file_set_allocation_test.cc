// Whether a TrackFileSet allocates when it is destroyed. Every allocation of
// this test program goes through the operator new below, so it is a program
// of its own: the replacement applies to no other test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "track_file_set.h"

namespace {
// The number of allocations made while countAllocations is set.
int allocations = 0;
bool countAllocations = false;
}  // namespace

// (GCC takes the free() of a replaced operator delete for a mismatch.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A disk whose one block file fails every write, and which allocates nothing
// after the file is created. (A MemoryFileSystem allocates to record each
// operation.)
class FailingWritesDisk : public FileSystem {
 public:
  int writes = 0;
  int closes = 0;

  std::unique_ptr<ReadableFile> openForReading(const std::string&) override {
    return nullptr;
  }
  std::unique_ptr<WritableFile> create(const std::string&) override {
    class File : public WritableFile {
     public:
      explicit File(FailingWritesDisk& disk) : disk_(disk) {}
      bool write(const char*, std::size_t) override {
        ++disk_.writes;
        return false;
      }
      bool close() override {
        ++disk_.closes;
        return true;
      }

     private:
      FailingWritesDisk& disk_;
    };
    return std::make_unique<File>(*this);
  }
  bool identify(const std::string&, FileIdentity*) override {
    return false;
  }
  bool isFolder(const std::string&) override { return false; }
  bool listFiles(const std::string&, std::vector<FileName>*) override {
    return false;
  }
  bool listMatches(const std::string&, std::vector<FileName>*) override {
    return false;
  }
};

const std::set<FileIdentity> kNoSources;

// A run left early because memory ran out unwinds through the track file
// set, which must then not allocate: a second bad_alloc out of its
// destructor would end the process. It still tries to write out what it
// holds, and closes the file.
TEST(TrackFileSetAllocationTest, LeftEarlyClosesItsFileWithoutAllocating) {
  FailingWritesDisk disk;
  // A stem too long for a string's inline room: copying the file's name
  // would allocate.
  const std::string stem(100, 's');
  auto tracks = std::make_unique<TrackFileSet>(disk, stem, kNoSources);
  ASSERT_TRUE(tracks->prepareBlock().ok());
  tracks->beginTrack("t", 1);
  const std::string line = "Data=1,2" + std::string(SourceLine::kPadding, '9');
  tracks->addPoints(SourceLine{std::string_view(line.data(), 8)});
  allocations = 0;
  countAllocations = true;
  tracks.reset();
  countAllocations = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(disk.writes, 1);
  EXPECT_EQ(disk.closes, 1);
}

}  // namespace
