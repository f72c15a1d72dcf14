/*
 * Table tests for the path rules: each case passes a name to splitName(), or a folder to
 * nameInFolder(), under POSIX or Windows rules, then compares the result and names the failing
 * input. The cases cover drives, both separators, leading dots, and UTF-8 names whose bytes beyond
 * ASCII must never split a name.
 */
#include "path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

const PathRules kPosix{};
// Aggregate initialization sets windows to true; kPosix keeps the default, false.
const PathRules kWindows{true};  // names in UTF-8

TEST(PathRulesTest, SplitsFolderAndStem) {
  struct Case {
    const char* name;
    const PathRules* rules;
    const char* folder;
    const char* stem;
  };
  // Under POSIX rules a backslash and "C:" are ordinary bytes, so those names keep no folder. A
  // name that ends in a separator gives an empty stem, and "..." keeps all its dots. Under Windows
  // rules, "1:" is no drive.
  const Case cases[] = {
      {"DK0001.txt", &kPosix, "", "DK0001"},
      {"DK0001", &kPosix, "", "DK0001"},
      {"a.b.c", &kPosix, "", "a"},
      {".hidden.txt", &kPosix, "", "hidden"},
      {"...", &kPosix, "", "..."},
      {"old.dir/DK01.txt", &kPosix, "old.dir/", "DK01"},
      {"./DK01.txt", &kPosix, "./", "DK01"},
      {"../x/DK01.txt", &kPosix, "../x/", "DK01"},
      {"/abs/DK01.txt", &kPosix, "/abs/", "DK01"},
      {"dir/", &kPosix, "dir/", ""},
      {"a\\b.txt", &kPosix, "", "a\\b"},
      {"C:DK01.txt", &kPosix, "", "C:DK01"},
      {"\x95\x5C\\DK.txt", &kPosix, "", "\x95\x5C\\DK"},
      {"a\\b.txt", &kWindows, "a\\", "b"},
      {"C:DK01.txt", &kWindows, "C:", "DK01"},
      {"C:\\data\\DK01.txt", &kWindows, "C:\\data\\", "DK01"},
      {"c:/data/DK01.txt", &kWindows, "c:/data/", "DK01"},
      {"1:DK01.txt", &kWindows, "", "1:DK01"},
      // No byte of a character beyond ASCII in UTF-8 is a separator: a
      // fullwidth reverse solidus, a division slash or a fullwidth colon
      // separates nothing.
      {"\xE8\xA1\xA8.txt", &kWindows, "", "\xE8\xA1\xA8"},  // 表
      {"\xE8\xA1\xA8\\DK.txt", &kWindows, "\xE8\xA1\xA8\\", "DK"},
      {"a\xEF\xBC\xBC" "DK.txt", &kWindows, "", "a\xEF\xBC\xBC" "DK"},  // ＼
      {"a\xE2\x88\x95" "DK.txt", &kWindows, "", "a\xE2\x88\x95" "DK"},  // ∕
      {"C\xEF\xBC\x9A" "DK.txt", &kWindows, "", "C\xEF\xBC\x9A" "DK"},  // ：
      {"C:\\\xC5\x81\xC3\xB3" "d\xC5\xBA\\TK.txt", &kWindows,  // Łódź
       "C:\\\xC5\x81\xC3\xB3" "d\xC5\xBA\\", "TK"},
      {"\xF0\xA0\xAE\xB7.x\\SK.txt", &kWindows,  // 𠮷
       "\xF0\xA0\xAE\xB7.x\\", "SK"},
  };
  for (const Case& c : cases) {
    NameParts parts = splitName(c.name, *c.rules);
    EXPECT_EQ(parts.folder, c.folder) << c.name;
    EXPECT_EQ(parts.stem, c.stem) << c.name;
  }
}

TEST(PathRulesTest, NamesAFileInAFolder) {
  struct Case {
    const char* folder;
    const PathRules* rules;
    const char* name;
  };
  // Under POSIX rules a folder "dir\" still gets "/", since its backslash is no separator. Under
  // Windows rules "dir/" already ends in a separator and "C:" is a drive, so neither gets one.
  const Case cases[] = {
      {"", &kPosix, "a.txt"},
      {"dir", &kPosix, "dir/a.txt"},
      {"dir/", &kPosix, "dir/a.txt"},
      {"/", &kPosix, "/a.txt"},
      {"dir\\", &kPosix, "dir\\/a.txt"},
      {"", &kWindows, "a.txt"},
      {"dir", &kWindows, "dir\\a.txt"},
      {"dir\\", &kWindows, "dir\\a.txt"},
      {"dir/", &kWindows, "dir/a.txt"},
      {"C:", &kWindows, "C:a.txt"},
      {"C:\\", &kWindows, "C:\\a.txt"},
      {"\xE8\xA1\xA8", &kWindows, "\xE8\xA1\xA8\\a.txt"},  // 表
      {"a\xEF\xBC\xBC", &kWindows, "a\xEF\xBC\xBC\\a.txt"},  // a＼
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameInFolder(c.folder, "a.txt", *c.rules), c.name) << c.folder;
  }
}

// The edges of the Windows rules: the first and last letters as drives and
// the bytes beside them, which are none; a name that ends in a character
// beyond ASCII.
TEST(PathRulesTest, KeepsToTheEdgesOfTheWindowsRules) {
  struct Case {
    const char* name;
    const char* folder;
    const char* stem;
  };
  // '@' and '[' lie just outside 'A' to 'Z' in ASCII, and '`' and '{' lie just outside 'a' to 'z',
  // so each pair checks one bound of the drive letters. "C:" alone gives an empty stem.
  const Case cases[] = {
      {"A:DK.txt", "A:", "DK"},  {"Z:DK.txt", "Z:", "DK"},
      {"a:DK.txt", "a:", "DK"},  {"z:DK.txt", "z:", "DK"},
      {"@:DK.txt", "", "@:DK"},  {"[:DK.txt", "", "[:DK"},
      {"`:DK.txt", "", "`:DK"},  {"{:DK.txt", "", "{:DK"},
      {"C:", "C:", ""},          {"d\\\xE8\xA1\xA8", "d\\", "\xE8\xA1\xA8"}};
  for (const Case& c : cases) {
    NameParts parts = splitName(c.name, kWindows);
    EXPECT_EQ(parts.folder, c.folder) << c.name;
    EXPECT_EQ(parts.stem, c.stem) << c.name;
  }
}

}  // namespace
