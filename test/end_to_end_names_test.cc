// End-to-end: names and paths, typed or given, as each system spells them,
// and where the track files go.
#include "end_to_end.h"

namespace end_to_end {
namespace {

TEST_F(EndToEndTest, ReadsTheNameAsOneWord) {
  put("GK12TK.txt", header() + "Label=\nData=1,2\n");
  ASSERT_EQ(run("  \t GK12TK.txt  trailing words\n"), 0);
  EXPECT_EQ(files()["GK12TK.hMOR0000.trk"],
            track("RailNum(1)", "T  N1   E2\r\n"));
}

TEST_F(EndToEndTest, PutsTrackFilesBesideTheSource) {
  expectTrackFilesBesideTheSource({
      {"old.dir/DK01.txt", "old.dir/DK01.txt", "old.dir/DK01.hMOR0000.trk",
       "RoadNum"},
      {"DK02.txt", "./DK02.txt", "DK02.hMOR0000.trk", "RoadNum"},
      {"sub/x/.XX03.txt.bak", "sub/x/../x/.XX03.txt.bak",
       "sub/x/XX03.hMOR0000.trk", "XX03"},
  });
}

TEST_F(EndToEndTest, KeepsNulAndShiftJisBytes) {
  // 表 (0x95 0x5C) and ポ (0x83 0x7C) hold the bytes of "\\" and "|".
  const std::string name =
      "\x95\x5C\x83\x7C"
      "DK.txt";
  put(diskName(name), header() + "Label=a\0b\x95\x5C\n"s + "Data=(1\0,2)\n"s +
                          "Label=\x83\x7C\nData=3,4\n");
  ASSERT_EQ(run(" \t" + name + " \n"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  EXPECT_EQ(files()[diskName("\x95\x5C\x83\x7C"
                             "DK.hMOR0000.trk")],
            track("a\0b\x95\x5C(1)"s, "T  N1\0   E2\r\n"s) +
                track("\x83\x7C(2)", "T  N3   E4\r\n"));

  // "表.DK.txt": the second byte of 表 is no separator, so the stem is 表,
  // and no layer code is in it.
  const std::string dotted = "\x95\x5C.DK.txt";
  put(diskName(dotted), header() + "Label=\nData=5,6\n");
  ASSERT_EQ(run(dotted), 0);
  EXPECT_EQ(files()[diskName("\x95\x5C.hMOR0000.trk")],
            track("\x95\x5C(1)", "T  N5   E6\r\n"));
}

// Each system's own path rules. On Windows "\\" separates folders too, "Z:"
// names a drive, a name in double quotes may hold blanks, and the lead
// bytes of the system's code page decide which "\\" bytes are separators;
// elsewhere all of these are bytes of a file name.
TEST_F(EndToEndTest, FollowsEachSystemsPathRules) {
  if (kWindowsProgram && kCodePage == "1252") {
    // é (0xE9) and ü (0xFC) are letters here, not the first halves of
    // double-byte characters: the "\\" after them separates.
    expectTrackFilesBesideTheSource({
        {diskName("TK\xE9\\DK0001.txt"), "TK\xE9\\DK0001.txt",
         diskName("TK\xE9\\DK0001.hMOR0000.trk"), "RoadNum"},
        {diskName("Caf\xE9\\XX0001.txt"), "Caf\xE9\\XX0001.txt",
         diskName("Caf\xE9\\XX0001.hMOR0000.trk"), "XX0001"},
        {diskName("v1.Caf\xE9\\DK0001.txt"), fullPath("v1.Caf\xE9\\DK0001.txt"),
         diskName("v1.Caf\xE9\\DK0001.hMOR0000.trk"), "RoadNum"},
        {diskName("\xFC\\a b\\SK1.txt"), "\"\xFC\\a b\\SK1.txt\"",
         diskName("\xFC\\a b\\SK1.hMOR0000.trk"), "WaterLineNum"},
    });
  } else if (kWindowsProgram) {
    // 表 (0x95 0x5C) and ソ (0x83 0x5C) end in the byte of "\\".
    expectTrackFilesBesideTheSource({
        {"sub/x.dir/DK1.txt", "sub\\x.dir\\DK1.txt",
         "sub/x.dir/DK1.hMOR0000.trk", "RoadNum"},
        {"DK2.txt", "Z:DK2.txt", "DK2.hMOR0000.trk", "RoadNum"},
        {diskName("\x95\x5C\\DK3.txt"), "\x95\x5C\\DK3.txt",
         diskName("\x95\x5C\\DK3.hMOR0000.trk"), "RoadNum"},
        {diskName("\x83\x5C\x83\x74\x83\x67\\v1.x\\TK4.txt"),
         fullPath("\x83\x5C\x83\x74\x83\x67\\v1.x\\TK4.txt"),
         diskName("\x83\x5C\x83\x74\x83\x67\\v1.x\\TK4.hMOR0000.trk"),
         "RailNum"},
        {diskName("\x92\x6E\x90\x7D \x83\x5C\\KK5.txt"),
         " \"\x92\x6E\x90\x7D \x83\x5C\\KK5.txt\" tail",
         diskName("\x92\x6E\x90\x7D \x83\x5C\\KK5.hMOR0000.trk"), "RiverNum"},
    });
  } else {
    expectTrackFilesBesideTheSource({
        {"sub\\x.dir\\DK1.txt", "sub\\x.dir\\DK1.txt", "sub\\x.hMOR0000.trk",
         "sub\\x"},
        {"Z:DK2.txt", "Z:DK2.txt", "Z:DK2.hMOR0000.trk", "RoadNum"},
        {"\x95\x5C\\DK3.txt", "\x95\x5C\\DK3.txt", "\x95\x5C\\DK3.hMOR0000.trk",
         "RoadNum"},
        {"v1.x/TK4.txt", fullPath("v1.x/TK4.txt"), "v1.x/TK4.hMOR0000.trk",
         "RailNum"},
        // A double quote is a byte of a name like any other.
        {"\"KK5", "\"KK5 b.txt\"", "\"KK5.hMOR0000.trk", "RiverNum"},
    });
  }
}

// A name given is used exactly as it is, whatever its characters and the
// code page: Łódź.txt converts itself, and never opens or writes a
// look-alike (Lódz, Lodz). A name that even Unicode cannot carry (a lone
// surrogate on a Windows command line) is refused, and names no file: not
// the one whose name holds U+FFFD in its place, as a lenient conversion
// would spell it.
TEST_F(EndToEndTest, ConvertsAGivenNameAsItIsNeverALookAlike) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // Łódź
  for (const char* lookAlike : {"L\xC3\xB3" "dz.txt", "Lodz.txt"}) {
    put(lookAlike, source);
  }
  put(lodz + ".txt", source);
  put("\xEF\xBF\xBD.txt", source);  // U+FFFD
  put("DK1.txt", source);
  std::map<std::string, std::string> expected = files();
  EXPECT_EQ(runWith({lodz + ".txt"}), 0);
  EXPECT_EQ(output(), "");
  expected[lodz + ".hMOR0000.trk"] = track("a(1)", "T  N1   E2\r\n");
  EXPECT_EQ(files(), expected);
  if (!kWindowsProgram || kStarter.empty()) return;
  // "\xED\xA0\x80" spells the lone surrogate U+D800 for the starter. The
  // program is named by its full path (a copy in the work directory):
  // a bare name would start whatever program of that name lies beside the
  // starter, or none (status 126).
  EXPECT_EQ(runWithCommandLine(droppedCommandLine({}) +
                               " \xED\xA0\x80" ".txt DK1.txt"),
            1);
  EXPECT_EQ(output(), message(kCannotOpen, "?.txt"));
  expected["DK1.hMOR0000.trk"] = track("a(1)", "T  N1   E2\r\n");
  std::map<std::string, std::string> left = files();
  left.erase("tarvenik2trk.exe");
  EXPECT_EQ(left, expected);
}

// A name in characters beyond the ANSI code page, one that Windows holds.
struct ForeignName {
  std::string name;     // as the disk has it: UTF-8
  std::string written;  // as a pipe is given it: in the ANSI code page
  std::string layer;    // the layer name in its track heading
};

// Returns names that the ANSI code page of the program under test cannot
// hold, under a folder whose name it cannot hold either: on 1252 Japanese
// ones and a character outside the BMP; on 932 (and elsewhere) European
// ones, Korean and a kanji outside the BMP. A stem without a layer code is
// the layer name, in the ANSI code page too.
std::vector<ForeignName> foreignNames() {
  if (kWindowsProgram && kCodePage == "1252") {
    return {
        {"\xE6\x9D\xB1\xE4\xBA\xAC \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF",
         "?? ???", ""},  // 東京 データ
        {"\xE5\x9C\xB0\xE5\x9B\xB3.txt", "??.txt", "??"},  // 地図
        {"\xF0\x9F\x93\x8D.txt", "?.txt", "?"},            // 📍
        {"GK\xE5\x9C\xB0\xE5\x9B\xB3.txt", "GK??.txt", "GyouseiKai"},
    };
  }
  const bool ansi = kWindowsProgram;  // else the bytes are the name
  return {
      {"\xC3\x86r\xC3\xB8", ansi ? "?r?" : "\xC3\x86r\xC3\xB8", ""},  // Ærø
      {"Caf\xC3\xA9.txt", ansi ? "Caf?.txt" : "Caf\xC3\xA9.txt",
       ansi ? "Caf?" : "Caf\xC3\xA9"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA.txt", ansi ? "??d?.txt" : "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt",
       ansi ? "??d?" : "\xC5\x81\xC3\xB3" "d\xC5\xBA"},  // Łódź
      {"\xED\x95\x9C\xEA\xB5\xAD.txt", ansi ? "??.txt" : "\xED\x95\x9C\xEA\xB5\xAD.txt",
       ansi ? "??" : "\xED\x95\x9C\xEA\xB5\xAD"},  // 한국
      // 𠮷野家: 野家 are characters of 932.
      {"\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6.txt",
       ansi ? "?\x96\xEC\x89\xC6.txt" : "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6.txt",
       ansi ? "?\x96\xEC\x89\xC6" : "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6"},
      {"DK\xED\x95\x9C\xEA\xB5\xAD.txt", ansi ? "DK??.txt" : "DK\xED\x95\x9C\xEA\xB5\xAD.txt",
       "RoadNum"},
  };
}

// Every name that Windows holds converts, on every code page: given, in a
// folder given, by a pattern and dropped. Its block files are named with
// the same characters, beside it. A message names it to a pipe in the
// ANSI code page, with "?" for each character that the code page cannot
// hold (and on Linux as the bytes it is).
TEST_F(EndToEndTest, ConvertsNamesBeyondTheCodePage) {
  const std::vector<ForeignName> names = foreignNames();
  const ForeignName& folder = names[0];
  const std::string source = header() + "Label=\nData=1,2\n";
  std::vector<std::string> sources;
  std::map<std::string, std::string> converted;
  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string& name = names[i].name;
    sources.push_back(folder.name + "/" + name);
    converted[sources.back()] = source;
    converted[folder.name + "/" + name.substr(0, name.size() - 4) +
              ".hMOR0000.trk"] =
        track(names[i].layer + "(1)", "T  N1   E2\r\n");
  }
  auto convertsWith = [&](const std::vector<std::string>& arguments,
                          const std::string& how) {
    clearWork();
    for (const std::string& name : sources) put(name, source);
    const int status = how == "dropped"
                           ? runWithCommandLine(droppedCommandLine(arguments))
                           : runWith(arguments);
    EXPECT_EQ(status, 0) << how;
    EXPECT_EQ(output(), "") << how;
    std::map<std::string, std::string> made = files();
    made.erase("tarvenik2trk.exe");
    EXPECT_EQ(made, converted) << how;
  };
  convertsWith(sources, "given");
  convertsWith({folder.name}, "in a folder");
  if (kWindowsProgram) {
    convertsWith({folder.name + "\\*.txt"}, "by a pattern");
    if (!kStarter.empty()) convertsWith(sources, "dropped");
  }

  // Missing, each is named in a message.
  std::vector<std::string> missing;
  std::string messages;
  for (const ForeignName& name : names) {
    missing.push_back(folder.name + "/" + name.name);
    messages += message(kCannotOpen, folder.written + "/" + name.written);
  }
  clearWork();
  EXPECT_EQ(runWith(missing), 1);
  EXPECT_EQ(output(), messages);
}

// A source and its block files in a folder whose full path is longer than
// MAX_PATH (260 characters) convert: a Windows program hands the system
// extended-length paths ("\\?\"), given, typed, in a folder, by a pattern
// and dropped. (wine takes long paths either way; the unit tests show the
// prefix.) A name ending in dots or blanks means there what it means at a
// short path: on Windows the name without them.
TEST_F(EndToEndTest, ConvertsInAFolderWithALongPath) {
  const std::string sep = kWindowsProgram ? "\\" : "/";
  const std::string deep = std::string(100, 'a') + "/" +
                           std::string(100, 'b') + "/" + std::string(60, 'c');
  std::string typed = deep;
  std::replace(typed.begin(), typed.end(), '/', sep[0]);
  ASSERT_GT(fullPath(typed).size(), 260u);
  const std::string source = header() + "Label=a\nData=1,2\n";
  const std::string converted = track("a(1)", "T  N1   E2\r\n");
  struct Case {
    std::vector<std::string> given;  // empty: typed
    std::string how;
  };
  const std::vector<Case> cases = {
      {{typed + sep + "DK1.txt"}, "given"},
      {{}, "typed"},
      {{typed}, "in a folder"},
      {{fullPath(typed + sep + "x" + sep + ".." + sep + "DK1.txt")}, "full path, with .."},
      {{typed + sep + "DK?.txt"}, "by a pattern"},
      {{"Z:" + typed + sep + "DK1.txt"}, "drive-relative"},
      {{deep + "/DK1.txt"}, "dropped"},
      {{typed + sep + "DK1.txt. ."}, "trailing dots and blanks"},
      {{"DK1.txt. ."}, "trailing dots and blanks, short"},
  };
  for (const Case& c : cases) {
    const bool windowsOnly = c.how == "by a pattern" || c.how == "dropped" ||
                             c.how == "drive-relative" ||
                             c.how.starts_with("trailing");
    if (!kWindowsProgram && windowsOnly) continue;
    if (c.how == "dropped" && kStarter.empty()) continue;
    clearWork();
    put(deep + "/DK1.txt", source);
    put("DK1.txt", source);
    fs::create_directories(work() / deep / "x");
    const int status =
        c.how == "typed"     ? run(typed + sep + "DK1.txt\n")
        : c.how == "dropped" ? runWithCommandLine(droppedCommandLine(c.given))
                             : runWith(c.given);
    EXPECT_EQ(status, 0) << c.how;
    EXPECT_EQ(output(), c.how == "typed" ? kBannerAndPrompt : "") << c.how;
    const std::string made = c.how.ends_with("short") ? "" : deep + "/";
    EXPECT_EQ(files()[made + "DK1.hMOR0000.trk"], converted) << c.how;
    EXPECT_EQ(files().count("DK1.hMOR0000.trk") + files().count(deep + "/DK1.hMOR0000.trk"), 1u) << c.how;
  }
}

// A piped name holding the byte 0xFF (ÿ on code page 1252) is that name,
// not the end of the input.
TEST_F(EndToEndTest, ReadsAPipedNameHoldingByte0xFF) {
  if (kWindowsProgram && kCodePage != "1252") {
    GTEST_SKIP() << "0xFF is no character of code page " << kCodePage;
  }
  put(diskName("DK\xFF.txt"), header() + "Label=a\nData=1,2\n");
  ASSERT_EQ(run("DK\xFF.txt\n"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  EXPECT_EQ(files()[diskName("DK\xFF.hMOR0000.trk")],
            track("a(1)", "T  N1   E2\r\n"));
}

}  // namespace
}  // namespace end_to_end
