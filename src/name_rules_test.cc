#include "name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

const PathRules kPosix{};
const PathRules kWindows{true};  // names in UTF-8

// Reads the typed name from `input` by `rules`; "(none)" when no name came.
std::string typed(const std::string& input, const PathRules& rules) {
  std::size_t at = 0;
  std::string name;
  auto next = [&] {
    return at == input.size()
               ? -1
               : static_cast<int>(static_cast<unsigned char>(input[at++]));
  };
  return readTypedName(next, rules, &name) ? name : "(none)";
}

TEST(NameRulesTest, ReadsOneWordBetweenBlanks) {
  for (char blank : " \t\n\v\f\r"s) {
    const std::string b(1, blank);
    for (const PathRules* rules : {&kPosix, &kWindows}) {
      EXPECT_EQ(typed(b + b + "DK.txt" + b + "tail", *rules), "DK.txt")
          << static_cast<int>(blank);
      EXPECT_EQ(typed(b, *rules), "(none)") << static_cast<int>(blank);
    }
  }
  EXPECT_EQ(typed("", kPosix), "(none)");
  EXPECT_EQ(typed("DK.txt", kPosix), "DK.txt");
  EXPECT_EQ(typed("a\0b\n"s, kPosix), "a\0b"s);
  EXPECT_EQ(typed("\x95\x5C.txt\n", kPosix), "\x95\x5C.txt");
}

TEST(NameRulesTest, ReadsAQuotedNameOnWindowsOnly) {
  struct Case {
    const char* input;
    const char* windows;
    const char* posix;
  };
  const Case cases[] = {
      {"\"C:\\Users\\Public\\a b\\DK0001.txt\"\r\n",
       "C:\\Users\\Public\\a b\\DK0001.txt", "\"C:\\Users\\Public\\a"},
      {"  \"a b.txt\" tail\n", "a b.txt", "\"a"},
      {"\"a b.txt\r\nnext\"", "a b.txt", "\"a"},  // no closing quote
      {"\"a b.txt", "a b.txt", "\"a"},
      {"\"\"\n", "", "\"\""},
      {"a\"b c\"\n", "a\"b", "a\"b"},  // only a leading quote opens
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.input, kWindows), c.windows) << c.input;
    EXPECT_EQ(typed(c.input, kPosix), c.posix) << c.input;
  }
}

TEST(NameRulesTest, SplitsFolderAndStem) {
  struct Case {
    const char* name;
    const PathRules* rules;
    const char* folder;
    const char* stem;
  };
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

TEST(NameRulesTest, DerivesTheLayerName) {
  const std::pair<const char*, const char*> cases[] = {
      {"DK0001", "RoadNum"},
      {"GK0001", "GyouseiKai"},
      {"KK0001", "RiverNum"},
      {"SK0001", "WaterLineNum"},
      {"TK0001", "RailNum"},
      // Of two codes the later row of the table wins, in either order.
      {"DKGK", "GyouseiKai"},
      {"GKDK", "GyouseiKai"},
      {"GKKK", "RiverNum"},
      {"KKGK", "RiverNum"},
      {"KKSK", "WaterLineNum"},
      {"SKKK", "WaterLineNum"},
      {"SKTK", "RailNum"},
      {"TKSK", "RailNum"},
      {"GK12TK", "RailNum"},
      {"xxDKyy", "RoadNum"},
      {"dk0001", "dk0001"},  // codes are case-sensitive
      {"D K", "D K"},
      {"XX0001", "XX0001"},
      {"", ""},
      // One letter of a code, or both apart, names no layer.
      {"D0001", "D0001"},
      {"G0001", "G0001"},
      {"S0001", "S0001"},
      {"T0001", "T0001"},
      {"K0001", "K0001"},
      {"GxK", "GxK"},
      {"SxK", "SxK"},
      {"TxK", "TxK"},
      {"G-S-T", "G-S-T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layerNameFor(c.first), c.second) << c.first;
  }
}

TEST(NameRulesTest, NamesAFileInAFolder) {
  struct Case {
    const char* folder;
    const PathRules* rules;
    const char* name;
  };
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
// beyond ASCII; quoted names that hold a NUL or end at a lone LF or CR.
TEST(NameRulesTest, KeepsToTheEdgesOfTheWindowsRules) {
  struct Case {
    const char* name;
    const char* folder;
    const char* stem;
  };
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
  EXPECT_EQ(typed("\"a\0b c.txt\" tail"s, kWindows), "a\0b c.txt"s);
  EXPECT_EQ(typed("\"a b\nc\"", kWindows), "a b");
  EXPECT_EQ(typed("\"a b\rc\"", kWindows), "a b");
  EXPECT_EQ(typed("\0DK.txt x"s, kPosix), "\0DK.txt"s);
}

}  // namespace
