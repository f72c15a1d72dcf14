#include "file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#endif

namespace {

#ifndef _WIN32
// Gives each test a fresh folder, removed after it whatever its outcome.
class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("tarvenik2trk-fs-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// A folder that cannot be read (here: no file descriptor is left to read
// it with) is told as such, not taken for an empty one.
TEST_F(FileSystemTest, TellsOfAFolderThatCannotBeListed) {
  std::filesystem::create_directories(folder_ / "sub");
  { std::FILE* f = std::fopen((folder_ / "a.txt").c_str(), "w"); std::fclose(f); }
  FileSystem& disk = diskFileSystem();
  std::vector<FileName> names;
  ASSERT_TRUE(disk.listFiles(folder_.string(), &names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].bytes, "a.txt");

  // The lowest free descriptor is the next one opened: a limit there
  // leaves none.
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const bool folderSeen = disk.isFolder(folder_.string());
  const bool listed = disk.listFiles(folder_.string(), &names);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(folderSeen);
  EXPECT_FALSE(listed);
}
#endif

}  // namespace
