// End-to-end: the sources of a run, from the names given on the command
// line, folders and patterns; each converted once, none replacing another.
#include "end_to_end.h"

namespace end_to_end {
namespace {

TEST_F(EndToEndTest, NeverWritesOverItsSource) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("DK01.hMOR0000.trk", source);
  EXPECT_EQ(run("DK01.hMOR0000.trk"), 1);
  EXPECT_EQ(output(),
            kBannerAndPrompt + nothingReplaced(kIsSource, "DK01.hMOR0000.trk"));
  EXPECT_EQ(
      files(),
      (std::map<std::string, std::string>{{"DK01.hMOR0000.trk", source}}));
  // Links are made on this (POSIX) side; a Windows build under wine sees
  // them as the files they lead to.
  put("DK02.txt", source);
  fs::create_symlink("DK02.txt", work() / "DK02.hMOR0000.trk");
  EXPECT_EQ(run("DK02.txt"), 1);
  EXPECT_EQ(output(),
            kBannerAndPrompt + nothingReplaced(kIsSource, "DK02.hMOR0000.trk"));
  EXPECT_EQ(files()["DK02.txt"], source);
  fs::create_hard_link(work() / "DK02.txt", work() / "DK03.hMOR0000.trk");
  fs::rename(work() / "DK02.txt", work() / "DK03.txt");
  fs::remove(work() / "DK02.hMOR0000.trk");
  EXPECT_EQ(run("DK03.txt"), 1);
  EXPECT_EQ(files()["DK03.txt"], source);
}

// A source that is its own second block file is refused there, and its
// first block file, already written, is not committed either.
TEST_F(EndToEndTest, ReplacesNothingWhenItsSecondBlockFileIsTheSource) {
  std::string source = header() + "Label=a\n";
  for (int i = 0; i < 1001; ++i) source += "Data=1,2\n";
  put("DK01.hMOR0001.trk", source);
  put("DK01.hMOR0000.trk", "earlier");
  EXPECT_EQ(run("DK01.hMOR0001.trk"), 1);
  EXPECT_EQ(output(),
            kBannerAndPrompt + nothingReplaced(kIsSource, "DK01.hMOR0001.trk"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"DK01.hMOR0000.trk", "earlier"},
                         {"DK01.hMOR0001.trk", source}}));
}

// The names given on the command line are converted one after another,
// each as if typed, without the banner, the prompt or a name read; each
// argument is one whole name, whatever it holds. A Windows program takes
// them from its Unicode command line, through no shell.
TEST_F(EndToEndTest, ConvertsEachNameGivenOnTheCommandLine) {
  std::vector<std::string> names = {"DK a b.txt", "DK R&D.txt",
                                    "DK a,b;c=d.txt", "DK ^%PATH%!x!.txt",
                                    "DK (1).txt", "-DK.txt"};
  if (!kWindowsProgram || kCodePage == "932") {
    names.push_back("\x92\x6E\x90\x7D DK.txt");  // 地図
  }
  if (!kWindowsProgram || kCodePage == "1252") {
    names.push_back("Caf\xE9 DK.txt");
  }
  std::vector<std::string> arguments;
  for (const std::string& name : names) {
    put(diskName(name), header() + "Label=\nData=1,2\n");
    arguments.push_back(diskName(name));
  }
  ASSERT_EQ(runWith(arguments), 0);
  EXPECT_EQ(output(), "");
  for (const std::string& name : names) {
    const std::string trackFile =
        diskName(name.substr(0, name.size() - 4) + ".hMOR0000.trk");
    EXPECT_EQ(files()[trackFile], track("RoadNum(1)", "T  N1   E2\r\n"))
        << trackFile;
  }
  EXPECT_EQ(files().size(), 2 * names.size());
}

// A folder stands for every .txt file directly in it, of any case; one
// without any is told, and the run ends with 1.
TEST_F(EndToEndTest, ConvertsEveryTextFileOfAFolderGiven) {
  const std::string source = header() + "Label=\nData=1,2\n";
  for (const char* folder : {"data one", "data one/"}) {
    clearWork();
    for (const char* name : {"data one/DK1.txt", "data one/DK2.TXT",
                             "data one/DK3.csv", "data one/sub.txt/DK4.txt"}) {
      put(name, source);
    }
    ASSERT_EQ(runWith({folder}), 0) << folder;
    EXPECT_EQ(output(), "") << folder;
    std::map<std::string, std::string> got = files();
    EXPECT_EQ(got.size(), 6u) << folder;
    for (const char* made : {"data one/DK1.hMOR0000.trk",
                             "data one/DK2.hMOR0000.trk"}) {
      EXPECT_EQ(got[made], track("RoadNum(1)", "T  N1   E2\r\n")) << made;
    }
  }
  put("csv only/DK3.csv", source);
  EXPECT_EQ(runWith({"csv only", "data one/DK1.txt"}), 1);
  EXPECT_EQ(output(), message(kNoSource, "csv only"));
  fs::create_directories(work() / "empty");
  EXPECT_EQ(runWith({"empty"}), 1);
  EXPECT_EQ(output(), message(kNoSource, "empty"));
}

// No source's track files replace another source, or the track files of
// another source of the run: two sources of one stem in one folder (in any
// case where the system ignores it), a source given with a block file of
// another. The later source is not converted, and the earlier one's files
// stay as they were written.
TEST_F(EndToEndTest, NeverLetsOneSourceReplaceAnother) {
  std::string big = header() + "Label=b\n";
  for (int i = 0; i < 1500; ++i) big += "Data=3,4\n";
  std::string first1000;
  for (int i = 0; i < 1000; ++i) first1000 += track("b(1)", "T  N3   E4\r\n");
  const std::string small = header() + "Label=a\nData=1,2\n";
  const std::string separator = kWindowsProgram ? "\\" : "/";

  put("f/DK.txt", big);
  put("f/DK.v2.txt", small);
  put("f/DK.hMOR0000.trk", "earlier");
  EXPECT_EQ(runWith({"f"}), 1);
  EXPECT_EQ(output(), sameTrackFiles("f" + separator + "DK.v2.txt",
                                     "f" + separator + "DK.txt"));
  EXPECT_EQ(files()["f/DK.hMOR0000.trk"], "earlier");
  EXPECT_EQ(files().size(), 3u);

  // Told once, however often either is named.
  clearWork();
  put("DK.txt", big);
  put("DK.v2.txt", small);
  const std::string dot = kWindowsProgram ? ".\\" : "./";
  EXPECT_EQ(runWith({"DK.txt", "DK.v2.txt", dot + "DK.v2.txt", "DK.txt"}), 1);
  EXPECT_EQ(output(), sameTrackFiles("DK.v2.txt", "DK.txt"));
  EXPECT_EQ(files().size(), 2u);

  // One stem in two cases: two files on Linux; on Windows two names whose
  // block files are one file, by its case rules for letters beyond ASCII
  // too (Ä and ä, apart on Linux), whatever wine's own lookup of names.
  // Neither is converted, whichever comes first. A pipe is given the names
  // in the ANSI code page: 1252 holds Ä and ä, 932 neither ("?").
  struct Pair {
    std::string earlier, later;  // on the disk, in UTF-8
    std::string shownEarlier, shownLater;
    bool one;  // their stems are one
  };
  const bool latin1 = kCodePage == "1252";
  const Pair pairs[] = {
      kWindowsProgram ? Pair{"DK.txt", "dk.v2.txt", "DK.txt", "dk.v2.txt", true}
                      : Pair{"DK.TXT", "DK.txt", "DK.TXT", "DK.txt", true},
      {"\xC3\x84.txt", "\xC3\xA4.v2.txt", latin1 ? "\xC4.txt" : "?.txt",
       latin1 ? "\xE4.v2.txt" : "?.v2.txt", kWindowsProgram},
  };
  for (const Pair& pair : pairs) {
    for (bool swapped : {false, true}) {
      clearWork();
      put(pair.earlier, big);
      put(pair.later, small);
      std::vector<std::string> names = {pair.earlier, pair.later};
      std::string told = sameTrackFiles(pair.shownLater, pair.shownEarlier);
      if (swapped) {
        std::swap(names[0], names[1]);
        told = sameTrackFiles(pair.shownEarlier, pair.shownLater);
      }
      EXPECT_EQ(runWith(names), pair.one ? 1 : 0) << names[0];
      EXPECT_EQ(output(), pair.one ? told : "") << names[0];
      // (Apart, the big source makes two block files, the small one one.)
      EXPECT_EQ(files().size(), pair.one ? 2u : 5u) << names[0];
    }
  }

  // A block file given as a source stays byte for byte as it was.
  for (const char* given : {"DK.hMOR0001.trk", "dk.hMOR0001.trk"}) {
    if (given[0] == 'd' && !kWindowsProgram) continue;
    clearWork();
    put("DK.txt", big);
    put(given, "given");
    EXPECT_EQ(runWith({"DK.txt", given}), 1) << given;
    EXPECT_EQ(output(), sameTrackFiles(given, "DK.txt")) << given;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {"DK.txt", big}, {given, "given"}}))
        << given;
  }
}

// A source given twice, by any name of its stem in its folder (a folder
// and a file in it, "./"), converts once: its warning is told once. A hard
// link of another stem has block files of its own, and converts too.
TEST_F(EndToEndTest, ConvertsASourceGivenTwiceOnce) {
  put("f/DK.txt", header() + "Label=a\nData=1,2,3\n");
  fs::create_hard_link(work() / "f" / "DK.txt", work() / "f" / "GK.txt");
  const std::string dot = kWindowsProgram ? ".\\" : "./";
  EXPECT_EQ(runWith({"f/DK.txt", "f", dot + "f/DK.txt", "f/GK.txt"}), 0);
  // (A folder's files are named with the system's separator.)
  const std::string separator = kWindowsProgram ? "\\" : "/";
  EXPECT_EQ(output(), "f/DK.txt: 27" + kLoneLatitude + "f" + separator +
                          "GK.txt: 27" + kLoneLatitude);
  EXPECT_EQ(files().size(), 4u);
  EXPECT_EQ(files()["f/GK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// A Windows program expands "*" and "?" itself, as cmd leaves them to it:
// to the long names that match (a.txt_old is no .txt, whatever its short
// name), or to "cannot open" when none does. Elsewhere the shell expands
// them, and to the program they are bytes of a name.
TEST_F(EndToEndTest, ExpandsPatternsOnWindowsOnly) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  for (const char* name : {"DK1.txt", "DK2.txt", "DK9.txt_old"}) {
    put(name, source);
  }
  if (!kWindowsProgram) {
    EXPECT_EQ(runWith({"DK?.txt"}), 1);
    EXPECT_EQ(output(), message(kCannotOpen, "DK?.txt"));
    EXPECT_EQ(files().size(), 3u);
    return;
  }
  EXPECT_EQ(runWith({"DK?.txt"}), 0);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(files().size(), 5u);
  clearWork();
  for (const char* name : {"DK1.txt", "DK9.txt_old"}) put(name, source);
  EXPECT_EQ(runWith({"*.txt", "none*.txt"}), 1);
  EXPECT_EQ(output(), message(kNoSource, "none*.txt"));
  const std::map<std::string, std::string> expected = {
      {"DK1.txt", source},
      {"DK9.txt_old", source},
      {"DK1.hMOR0000.trk", track("a(1)", "T  N1   E2\r\n")}};
  EXPECT_EQ(files(), expected);
  // A pattern matches in any case, gives its matches in name order, and
  // after a drive letter alone stands for that drive's current folder.
  clearWork();
  // ("_" comes before the letters, as it does before a to z.)
  for (const char* name : {"DKb.txt", "DKa.TXT", "DKC.txt", "DK_.txt"}) {
    put(name, header() + "Label=a\nData=1,2,3\n");
  }
  EXPECT_EQ(runWith({"Z:dk?.txt"}), 0);
  EXPECT_EQ(output(), "Z:DK_.txt: 27" + kLoneLatitude + "Z:DKa.TXT: 27" +
                          kLoneLatitude + "Z:DKb.txt: 27" + kLoneLatitude +
                          "Z:DKC.txt: 27" + kLoneLatitude);
  EXPECT_EQ(files().size(), 8u);
  // "*.*" takes every file, one without a "." too, as "dir *.*" lists them.
  clearWork();
  for (const char* name : {"DK1.txt", "DK5"}) put(name, source);
  EXPECT_EQ(runWith({"*.*"}), 0);
  EXPECT_EQ(files().size(), 4u);
  EXPECT_EQ(files()["DK5.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// --help and --version write their texts and convert nothing; "--" ends
// them, so that a file named "--help" can be converted. On Windows "/?"
// asks for the usage too.
TEST_F(EndToEndTest, FollowsTheConventionsOfCommandLineTools) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  put("--help", source);
  // Lines end as the system's text files do.
  const std::string lineEnd = kWindowsProgram ? "\r\n" : "\n";
  for (const char* option : {"--help", "--version", "/?"}) {
    const int status = runWith({option});
    EXPECT_EQ(files().size(), 1u) << option;
    if (option[0] == '/' && !kWindowsProgram) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(output(), message(kCannotOpen, option));
    } else if (option[2] == 'v') {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(output(), "tarvenik2trk " TARVENIK2TRK_VERSION + lineEnd);
    } else {
      EXPECT_EQ(status, 0) << option;
      EXPECT_EQ(output(), usage(lineEnd)) << option;
    }
  }
  EXPECT_EQ(runWith({"--", "--help"}), 0);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(files()["--help.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
  // A text that cannot be written (a full disk, a closed output) fails.
  if (kWindowsProgram || !fs::exists("/dev/full")) return;
  for (const char* option : {"--help", "--version"}) {
    for (const char* output : {">/dev/full", ">&-"}) {
      EXPECT_NE(runCommand(startCommand("", "", {option}) + " " + output +
                           "; exit $?"),
                0)
          << option << " " << output;
    }
  }
}

// Each source is closed after its conversion: 60 of them convert with 20
// file descriptors.
TEST_F(EndToEndTest, ConvertsManySourcesWithFewFileDescriptors) {
  if (!kLauncher.empty()) GTEST_SKIP() << "limits the native program";
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    names.push_back("DK" + std::to_string(i) + ".txt");
    put(names.back(), header() + "Label=a\nData=1,2\n");
  }
  EXPECT_EQ(runCommand(startCommand("", "ulimit -n 20 && ", names)), 0);
  EXPECT_EQ(output(), "");
  std::map<std::string, std::string> got = files();
  EXPECT_EQ(got.size(), 120u);
  for (int i = 0; i < 60; ++i) {
    const std::string made = "DK" + std::to_string(i) + ".hMOR0000.trk";
    EXPECT_EQ(got[made], track("a(1)", "T  N1   E2\r\n")) << made;
  }
}

}  // namespace
}  // namespace end_to_end
