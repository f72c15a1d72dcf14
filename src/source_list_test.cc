#include "source_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"

namespace {

const PathRules kPosix{};
const PathRules kWindows{true};

// The disk the cases list from: files in a folder in every case, files
// that are no source, a folder inside a folder, a link, an empty folder.
MemoryFileSystem disk() {
  MemoryFileSystem files;
  for (const char* name :
       {"DK1.txt", "DK2.txt", "README", "f/b.TXT", "f/A.txt", "f/a.txt",
        "f/C.txt", "f/c.txt.bak", "f/c.txs", "f/c_txt", "f/.txt",
        "f/sub.txt/DK.txt", "g/DK.txt", "g/DK.txt_old", "g/x.txt/DK.txt"}) {
    files.files[name] = "source";
  }
  files.links["link.txt"] = "DK1.txt";
  files.backslashSeparates = true;  // as in names by Windows rules
  files.directories = {"f", "f/sub.txt", "g", "g/x.txt", "empty"};
  return files;
}

// Returns each entry of `list` as its name, followed by " !" and the code
// of its problem where it has one.
std::vector<std::string> entries(const SourceList& list) {
  std::vector<std::string> result;
  for (const Source& source : list.sources()) {
    result.push_back(source.problem == Status::kOk
                         ? source.name.bytes
                         : source.name.bytes + " !" +
                               std::to_string(source.problem));
  }
  return result;
}

const std::string kCannotOpen = " !" + std::to_string(Status::kCannotOpen);
const std::string kNoSource = " !" + std::to_string(Status::kNoSource);
const std::string kOutOfMemory = " !" + std::to_string(Status::kOutOfMemory);
const std::string kSame = " !" + std::to_string(Status::kSameTrackFiles);

TEST(SourceListTest, ListsWhatEachNameGivenStandsFor) {
  struct Case {
    std::vector<std::string> names;
    const PathRules* rules;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{"DK2.txt", "DK1.txt"}, &kPosix, {"DK2.txt", "DK1.txt"}},
      {{"none.txt", "DK1.txt"}, &kPosix, {"none.txt" + kCannotOpen, "DK1.txt"}},
      {{""}, &kPosix, {kCannotOpen}},
      // A folder: its .txt files in name order, in any case, folders inside
      // it not entered; "f/" is "f".
      {{"f"}, &kPosix, {"f/A.txt", "f/a.txt", "f/b.TXT", "f/C.txt"}},
      {{"f/"}, &kPosix, {"f/A.txt", "f/a.txt", "f/b.TXT", "f/C.txt"}},
      // Under Windows rules "A.txt" and "a.txt" have the same block files:
      // neither is converted.
      {{"f"},
       &kWindows,
       {"f\\A.txt" + kSame, "f\\a.txt" + kSame, "f\\b.TXT", "f\\C.txt"}},
      {{"empty", "f/sub.txt"}, &kPosix,
       {"empty" + kNoSource, "f/sub.txt/DK.txt"}},
      // The same file twice, by any name of the same stem in the same
      // folder, is listed once, where it first stood; by a name of another
      // stem it has other block files, and is listed again.
      {{"DK1.txt", "link.txt", "DK1.txt"}, &kPosix, {"DK1.txt", "link.txt"}},
      // Other files of the same stem in the same folder: none is converted.
      {{"g/DK.txt_old", "g"},
       &kPosix,
       {"g/DK.txt_old" + kSame, "g/DK.txt" + kSame}},
      // Each of them is listed once, however often it is named.
      {{"g/DK.txt_old", "g", "g/DK.txt", "g/DK.txt_old", "g"},
       &kPosix,
       {"g/DK.txt_old" + kSame, "g/DK.txt" + kSame}},
      {{"f/a.txt", "f"}, &kPosix, {"f/a.txt", "f/A.txt", "f/b.TXT", "f/C.txt"}},
      {{"f", "f/a.txt", "f/"}, &kPosix,
       {"f/A.txt", "f/a.txt", "f/b.TXT", "f/C.txt"}},
      // Windows patterns, in their last part only, matched in any case; a
      // folder they match stands for its .txt files; "*.*" takes names
      // without a "." too; no match is no source.
      {{"g/*.txt"}, &kWindows, {"g/DK.txt", "g/x.txt\\DK.txt"}},
      {{"g/DK.*"}, &kWindows, {"g/DK.txt" + kSame, "g/DK.txt_old" + kSame}},
      {{"*.*"},
       &kWindows,
       {"DK1.txt", "DK2.txt", "empty" + kNoSource, "f\\A.txt" + kSame,
        "f\\a.txt" + kSame, "f\\b.TXT", "f\\C.txt", "g\\DK.txt", "README"}},
      {{"F/?.TXT"}, &kWindows, {"F/?.TXT" + kNoSource}},
      {{"f/?.TXT"},
       &kWindows,
       {"f/A.txt" + kSame, "f/a.txt" + kSame, "f/b.TXT", "f/C.txt"}},
      {{"*.none", "DK1.txt"}, &kWindows, {"*.none" + kNoSource, "DK1.txt"}},
      {{"g*/DK.txt"}, &kWindows, {"g*/DK.txt" + kCannotOpen}},
      // Elsewhere the shell expands patterns: one left is a name.
      {{"*.txt"}, &kPosix, {"*.txt" + kCannotOpen}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files = disk();
    SourceList list(files, *c.rules);
    for (const std::string& name : c.names) list.addGiven({name, true});
    EXPECT_EQ(entries(list), c.listed) << testing::PrintToString(c.names);
  }
}

// A folder's .txt files are listed in name order: byte by byte, with A to
// Z taken as a to z, and by their bytes as they are where that finds them
// alike. The disk lists them in byte order.
TEST(SourceListTest, OrdersNamesWithAToZTakenAsLowerCase) {
  struct Case {
    std::string first, second;  // `first` comes before `second`
  };
  const Case cases[] = {
      {"a", "B"},          // a letter's case does not count first
      {"[", "A"},          // "[" (0x5B) comes before "a" (0x61)
      {"a0", "A1"},        // a later byte decides over the case
      {"z0", "Z1"},
      {"A", "a"},          // alike but for case: by the bytes
      {"a", "a.txt"},      // the shorter first,
      {"b", "B.txt"},      // whatever its first byte's case
      {"a", "\x81"},       // bytes from 0x80 come after the letters
  };
  for (const Case& c : cases) {
    for (const PathRules* rules : {&kPosix, &kWindows}) {
      MemoryFileSystem files;
      files.directories = {"f"};
      files.files["f/" + c.second + ".txt"] = "source";
      files.files["f/" + c.first + ".txt"] = "source";
      SourceList list(files, *rules);
      list.addGiven({rules->windows ? "f/*" : "f", true});
      // (Names of one stem are listed, both marked as such.)
      std::vector<std::string> names;
      for (const Source& source : list.sources()) {
        names.push_back(source.name.bytes);
      }
      EXPECT_EQ(names, (std::vector<std::string>{"f/" + c.first + ".txt",
                                                 "f/" + c.second + ".txt"}))
          << c.first << " " << c.second;
    }
  }
}

// Under Windows rules two stems are one where case does not count: on
// Windows by the system's case rules, which NTFS keeps, beyond ASCII too
// (UTF-16 unit by unit); where those rules are only modelled, by A to Z
// alone. A character is never taken for another that only looks like it.
// Two files of one stem in one folder are not converted.
TEST(SourceListTest, TakesStemsAlikeButForCaseAsOneUnderWindowsRules) {
#ifdef _WIN32
  constexpr bool kSystemCase = true;
#else
  constexpr bool kSystemCase = false;
#endif
  enum Alike { kApart, kByAscii, kOnWindows };
  struct Case {
    std::string a, b;
    Alike alike;
  };
  const Case cases[] = {
      {"DK", "dk", kByAscii},
      {"\xC3\x84", "\xC3\xA4", kOnWindows},              // Ä ä
      {"Caf\xC3\xA9", "CAF\xC3\x89", kOnWindows},        // Café CAFÉ
      {"\xCE\xA9", "\xCF\x89", kOnWindows},              // Ω ω
      {"\xD0\x94", "\xD0\xB4", kOnWindows},              // Д д
      {"\xEF\xBC\xA1", "\xEF\xBD\x81", kOnWindows},      // Ａ ａ
      {"\xC3\x84", "A", kApart},                         // Ä A
      {"\xC3\x84", "A\xCC\x88", kApart},                 // Ä, A and ¨
      {"\xC3\x9F", "ss", kApart},                        // ß ss
      {"\xE2\x84\xAA", "k", kApart},                     // Kelvin, k
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", kApart},  // 𐐀 𐐨
  };
  for (const Case& c : cases) {
    for (const PathRules* rules : {&kPosix, &kWindows}) {
      MemoryFileSystem files;
      files.directories = {"f"};
      const std::vector<std::string> names = {"f/" + c.a + ".txt", "f/M.txt",
                                              "f/" + c.b + ".v2.txt"};
      for (const std::string& name : names) files.files[name] = "source";
      SourceList list(files, *rules);
      for (const std::string& name : names) list.addGiven({name, true});
      const bool one =
          rules->windows &&
          (c.alike == kByAscii || (c.alike == kOnWindows && kSystemCase));
      const std::string same = one ? kSame : "";
      EXPECT_EQ(entries(list), (std::vector<std::string>{
                                   names[0] + same, names[1], names[2] + same}))
          << c.a << " " << c.b << " " << rules->windows;
    }
  }
}

TEST(SourceListTest, RefusesANameThatIsNotExact) {
  MemoryFileSystem files = disk();
  SourceList list(files, kWindows);
  // "?" stands for a character that the code page cannot hold: no pattern,
  // no file, no folder.
  for (const char* name : {"DK?.txt", "f", "*.txt"}) list.addGiven({name, false});
  list.addTyped({"DK1.txt", false});
  EXPECT_EQ(entries(list),
            (std::vector<std::string>{"DK?.txt" + kCannotOpen, "f" + kCannotOpen,
                                      "*.txt" + kCannotOpen,
                                      "DK1.txt" + kCannotOpen}));
}

// A typed name is a file: a folder or a pattern is not expanded there, and
// the open tells what it is.
TEST(SourceListTest, TakesATypedNameAsAFile) {
  MemoryFileSystem files = disk();
  SourceList list(files, kWindows);
  list.addTyped({"f", true});
  list.addTyped({"*.txt", true});
  list.addTyped({"DK1.txt", true});
  EXPECT_EQ(entries(list),
            (std::vector<std::string>{"f", "*.txt" + kCannotOpen, "DK1.txt"}));
}

// Every source listed is known by its identity, whatever name it was
// given by, so that no block file replaces it.
TEST(SourceListTest, KnowsTheIdentityOfEverySource) {
  MemoryFileSystem files = disk();
  SourceList list(files, kPosix);
  list.addGiven({"link.txt", true});
  list.addGiven({"g", true});
  std::set<FileIdentity> expected;
  for (const char* name : {"DK1.txt", "g/DK.txt"}) {
    FileIdentity identity;
    ASSERT_TRUE(files.identify(name, &identity));
    expected.insert(identity);
  }
  EXPECT_EQ(list.identities(), expected);
}

// A folder, or a pattern's folder, that cannot be read is told as a name
// that cannot be opened, not as one without a source.
TEST(SourceListTest, TellsAFolderOrPatternThatCannotBeListed) {
  for (bool outOfMemory : {false, true}) {
    for (const char* name : {"f", "f/*.txt"}) {
      MemoryFileSystem files = disk();
      files.failOperation = 1;  // the listing
      files.failByRunningOutOfMemory = outOfMemory;
      SourceList list(files, kWindows);
      list.addGiven({name, true});
      list.addGiven({"DK1.txt", true});
      const std::string problem = outOfMemory ? kOutOfMemory : kCannotOpen;
      EXPECT_EQ(entries(list),
                (std::vector<std::string>{name + problem, "DK1.txt"}))
          << name << " " << outOfMemory;
    }
  }
}

}  // namespace

namespace {

// A name that is no file keeps the system's reason, as the open gives it.
TEST(SourceListTest, KeepsTheReasonANameIsNoFile) {
  MemoryFileSystem files = disk();
  SourceList list(files, kPosix);
  list.addGiven({"none.txt", true});
  list.addGiven({"DK1.txt", true});
  ASSERT_EQ(list.sources().size(), 2u);
  EXPECT_EQ(list.sources()[0].problem, Status::kCannotOpen);
  EXPECT_EQ(list.sources()[0].error, 2);  // ENOENT
  EXPECT_EQ(list.sources()[1].error, 0);
}

}  // namespace
