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

TEST(FileSystemTest, OrdersNamesWithAToZTakenAsLowerCase) {
  struct Case {
    std::string first, second;  // `first` comes before `second`
  };
  const Case cases[] = {
      {"a", "B"},        // a letter's case does not count first
      {"[", "A"},        // "[" (0x5B) comes before "a" (0x61)
      {"a0", "A1"},      // a later byte decides over the case
      {"z0", "Z1"},
      {"A", "a"},        // alike but for case: by the bytes
      {"a", "ab"},       // the shorter first,
      {"b", "Ba"},       // whatever its first byte's case
      {"a", "\x81"},     // bytes from 0x80 come after the letters
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(inNameOrder({c.first}, {c.second})) << c.first << " " << c.second;
    EXPECT_FALSE(inNameOrder({c.second}, {c.first})) << c.first << " " << c.second;
  }
  EXPECT_FALSE(inNameOrder({"a"}, {"a"}));
}

#ifndef _WIN32
// A folder that cannot be read (here: no file descriptor is left to read
// it with) is told as such, not taken for an empty one.
TEST(FileSystemTest, TellsOfAFolderThatCannotBeListed) {
  std::random_device random;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tarvenik2trk-fs-" + std::to_string(random()));
  std::filesystem::create_directories(folder / "sub");
  { std::FILE* f = std::fopen((folder / "a.txt").c_str(), "w"); std::fclose(f); }
  FileSystem& disk = diskFileSystem();
  std::vector<FileName> names;
  ASSERT_TRUE(disk.listFiles(folder.string(), &names));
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
  const bool folderSeen = disk.isFolder(folder.string());
  const bool listed = disk.listFiles(folder.string(), &names);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(folderSeen);
  EXPECT_FALSE(listed);
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
