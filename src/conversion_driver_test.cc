#include "conversion_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "string_console.h"
#include "testutil.h"

namespace {

using namespace testutil;

// A console at which a character typed as byte 0x01 is one that the
// system's code page cannot hold.
class UnheldConsole : public StringConsole {
 public:
  using StringConsole::StringConsole;
  int readByte() override {
    const int c = StringConsole::readByte();
    return c == 0x01 ? kUnheldCharacter : c;
  }
};

struct RunResult {
  int status;
  std::string output;
  std::vector<std::string> writes;  // the console texts, one per write
  int waits;                        // the waits for Enter
  std::vector<std::string> names;   // the parts written as names
  std::map<std::string, std::string> files;
};

// How a run starts: the text typed at the prompt, or the names given on
// the command line; the disk; and the console.
struct Start {
  std::string typed = "";
  CommandLine commandLine = {};
  std::map<std::string, std::string> files = {};
  std::vector<std::string> folders = {};
  int failOperation = 0;
  bool outOfMemory = false;  // the failing operation finds no memory
  bool ownWindow = false;
  bool terminal = false;                  // the console is a terminal
  std::set<std::string> heldLocks = {};   // held by another run
};

RunResult run(const Start& start) {
  MemoryFileSystem disk;
  disk.files = start.files;
  disk.directories = start.folders;
  disk.failOperation = start.failOperation;
  disk.failByRunningOutOfMemory = start.outOfMemory;
  disk.heldLocks = start.heldLocks;
  UnheldConsole console(start.typed, start.ownWindow);
  console.terminal = start.terminal;
  RunResult result;
  result.status =
      ConversionDriver(console, disk, PathRules{}).run(start.commandLine);
  result.output = console.output;
  result.writes = console.writes;
  result.waits = console.waits;
  result.names = console.names;
  result.files = disk.files;
  return result;
}

RunResult run(const std::string& typed,
              std::map<std::string, std::string> files, int failOperation = 0) {
  return run({.typed = typed,
              .files = std::move(files),
              .failOperation = failOperation});
}

// Returns a command line that names `names`, each held by the code page
// unless it begins with byte 0x01.
CommandLine naming(std::vector<std::string> names) {
  CommandLine commandLine;
  for (std::string& name : names) {
    const bool held = name.empty() || name[0] != '\x01';
    if (!held) name[0] = '?';
    commandLine.names.push_back({name, held});
  }
  return commandLine;
}

const std::string kOneTrack = header() + "Label=a\nData=1,2\n";

TEST(ConversionDriverTest, ConvertsASource) {
  const std::string source = header() +
                             "Label=Route 1\n"
                             "Data=(35.5,139.7),(35.6,139.8)\n"
                             "ignored line\n"
                             "Data=(36.0,140.0)\n"
                             "Label=\n"
                             "Data=(1,2)";
  RunResult r = run(" DK0001.txt\n", {{"DK0001.txt", source}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kBanner + kPrompt);
  EXPECT_EQ(r.files["DK0001.hMOR0000.trk"],
            track("Route 1(1)", "T  N35.5   E139.7\r\nT  N35.6   E139.8\r\n") +
                track("Route 1(1)", "T  N36.0   E140.0\r\n") +
                track("RoadNum(2)", "T  N1   E2\r\n"));
  EXPECT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files["DK0001.txt"], source);
}

TEST(ConversionDriverTest, NamesUnlabelledTracksAfterTheStem) {
  RunResult r =
      run("dir/XX0001.txt",
          {{"dir/XX0001.txt", header() + "Data=1,2\nLabel=x=y\nData=3,4\n"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.files["dir/XX0001.hMOR0000.trk"],
      track("XX0001(0)", "T  N1   E2\r\n") + track("x=y(1)", "T  N3   E4\r\n"));
}

TEST(ConversionDriverTest, WritesOneEmptyFileWhenThereAreNoTracks) {
  RunResult r = run("GK12TK.txt", {{"GK12TK.txt", header()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.count("GK12TK.hMOR0000.trk"), 1u);
  EXPECT_EQ(r.files["GK12TK.hMOR0000.trk"], "");
}

TEST(ConversionDriverTest, WarnsAboutALatitudeWithoutLongitude) {
  const std::string source = header() + "Label=L\nData=(1,2),(3)\nData=5,6\n";
  RunResult r = run("TK1.txt", {{"TK1.txt", source}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kBanner + kPrompt + "27" + kLoneLatitude);
  EXPECT_EQ(r.files["TK1.hMOR0000.trk"],
            track("L(1)", "T  N1   E2\r\n") + track("L(1)", "T  N5   E6\r\n"));
  // Named on the command line, the source is one of several: the warning
  // names it.
  r = run({.commandLine = naming({"TK1.txt"}), .files = {{"TK1.txt", source}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "TK1.txt: 27" + kLoneLatitude);
}

TEST(ConversionDriverTest, ReportsASourceThatCannotBeOpened) {
  RunResult r = run("missing.txt\n", {});
  EXPECT_EQ(r.status, 1);
  // Each text in one write, so that a console never shows half a character.
  const std::vector<std::string> writes = {
      kBanner, kPrompt, message(kCannotOpen, "missing.txt")};
  EXPECT_EQ(r.writes, writes);
  EXPECT_TRUE(r.files.empty());
}

// A name holding a character that the system's code page cannot hold names
// no file, not even one whose name holds "?" there; it is shown with "?".
TEST(ConversionDriverTest, RefusesANameTheCodePageCannotHold) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  RunResult r = run(" a\001DK.txt\n", {{"a?DK.txt", source}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + kPrompt + message(kCannotOpen, "a?DK.txt"));
  EXPECT_EQ(r.files.size(), 1u);
  // After the name, such a character is no part of it.
  r = run("aDK.txt \001\n", {{"aDK.txt", source}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.count("aDK.hMOR0000.trk"), 1u);
  // The same for a name given on the command line.
  r = run({.commandLine = naming({"\001DK.txt"}),
           .files = {{"?DK.txt", source}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, message(kCannotOpen, "?DK.txt"));
  EXPECT_EQ(r.files.size(), 1u);
}

TEST(ConversionDriverTest, ReportsInputThatEndsBeforeAName) {
  RunResult r = run(" \n\t ", {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + kPrompt + message(kCannotOpen, ""));
}

TEST(ConversionDriverTest, ReportsAReadFailure) {
  // Operations: lock the block files, open the source, create the block
  // file, then the first read.
  RunResult r = run("DK1.txt", {{"DK1.txt", header()}}, 4);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            kBanner + kPrompt + nothingReplaced(kCannotRead, "DK1.txt"));
  EXPECT_EQ(r.files.size(), 1u);
}

TEST(ConversionDriverTest, ReportsRunningOutOfMemory) {
  // Operations: open the source, create the block file, then the first
  // read, which finds no memory.
  MemoryFileSystem disk;
  disk.files["DK1.txt"] = header() + "Label=a\nData=1,2\n";
  disk.failOperation = 3;
  disk.failByRunningOutOfMemory = true;
  StringConsole console("DK1.txt");
  EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run({}), 1);
  EXPECT_EQ(console.output,
            kBanner + kPrompt + nothingReplaced(kOutOfMemory, "DK1.txt"));
  EXPECT_EQ(disk.files.size(), 1u);
}

TEST(ConversionDriverTest, NeverOverwritesItsSource) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  RunResult r = run("DK01.hMOR0000.trk", {{"DK01.hMOR0000.trk", source}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + kPrompt +
                          nothingReplaced(kIsSource, "DK01.hMOR0000.trk"));
  EXPECT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files["DK01.hMOR0000.trk"], source);
}

// Block files that an earlier, longer conversion of the source left past
// the last one this run wrote are kept, with a warning naming the first of
// them; the run still succeeds.
TEST(ConversionDriverTest, WarnsOfBlockFilesLeftByAnEarlierRun) {
  const std::map<std::string, std::string> earlier = {
      {"d/DK.txt", kOneTrack},
      {"d/DK.hMOR0000.trk", "old 0"},
      {"d/DK.hMOR0001.trk", "old 1"},
      {"d/DK.hMOR0002.trk", "old 2"}};
  RunResult r = run("d/DK.txt", earlier);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            kBanner + kPrompt + message(kRemains, "d/DK.hMOR0001.trk"));
  EXPECT_EQ(r.files["d/DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
  EXPECT_EQ(r.files["d/DK.hMOR0001.trk"], "old 1");
  EXPECT_EQ(r.files["d/DK.hMOR0002.trk"], "old 2");

  // None left, or the next one is the source itself: no warning.
  r = run("DK.txt", {{"DK.txt", kOneTrack}, {"DK.hMOR0000.trk", "old"}});
  EXPECT_EQ(r.output, kBanner + kPrompt);
  r = run("DK.hMOR0001.trk", {{"DK.hMOR0001.trk", kOneTrack}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kBanner + kPrompt);
}

// Names given on the command line are converted one after another, each
// as if typed (a folder: every .txt file directly in it, in name order),
// without the banner and the prompt and without reading a name; a failure
// is told and the run goes on. The exit status is the most serious
// failure's: -1 over 1 over 0.
TEST(ConversionDriverTest, ConvertsEachNameGiven) {
  const std::string lone = header() + "Label=a\nData=1,2,3\n";
  const std::map<std::string, std::string> files = {
      {"DK1.txt", kOneTrack},
      {"DK2.txt", kOneTrack},
      {"f/b.TXT", kOneTrack},
      {"f/A.txt", kOneTrack},
      {"f/a.txt", kOneTrack},
      {"f/C.txt", kOneTrack},
      {"f/c.txt.bak", kOneTrack},
      {"f/c.txs", kOneTrack},
      {"f/c_txt", kOneTrack},
      {"f/.txt", kOneTrack},
      {"f/sub.txt/DK.txt", kOneTrack},
      {"bad/DK3.txt", kOneTrack},
      {"bad/DK4.txt", kOneTrack},
      {"?f/DK.txt", kOneTrack},
  };
  const std::vector<std::string> folders = {
      "f", "f/sub.txt", "bad", "bad/DK3.hMOR0000.trk", "empty", "?f"};
  struct Case {
    std::vector<std::string> names;
    int status;
    std::string output;
    std::vector<std::string> made;  // the block files made, in order
  };
  const Case cases[] = {
      {{"DK1.txt", "DK2.txt"}, 0, "", {"DK1.hMOR0000.trk", "DK2.hMOR0000.trk"}},
      {{"f"},
       0,
       "",
       {"f/A.hMOR0000.trk", "f/a.hMOR0000.trk", "f/b.hMOR0000.trk",
        "f/C.hMOR0000.trk"}},
      {{"f/"},
       0,
       "",
       {"f/A.hMOR0000.trk", "f/a.hMOR0000.trk", "f/b.hMOR0000.trk",
        "f/C.hMOR0000.trk"}},
      {{"empty"}, 1, message(kNoSource, "empty"), {}},
      {{"DK1.txt", "none.txt", "DK2.txt"},
       1,
       message(kCannotOpen, "none.txt"),
       {"DK1.hMOR0000.trk", "DK2.hMOR0000.trk"}},
      {{"bad", "none.txt", "DK1.txt"},
       -1,
       nothingReplaced(kCannotReplace, "bad/DK3.hMOR0000.trk") +
           message(kCannotOpen, "none.txt"),
       {"bad/DK4.hMOR0000.trk", "DK1.hMOR0000.trk"}},
      {{"none.txt", "bad"},
       -1,
       message(kCannotOpen, "none.txt") +
           nothingReplaced(kCannotReplace, "bad/DK3.hMOR0000.trk"),
       {"bad/DK4.hMOR0000.trk"}},
      {{"\001.txt", "DK1.txt"},
       1,
       message(kCannotOpen, "?.txt"),
       {"DK1.hMOR0000.trk"}},
      // A name the code page cannot hold is no folder either.
      {{"\001f"}, 1, message(kCannotOpen, "?f"), {}},
      {{""}, 1, message(kCannotOpen, ""), {}},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.names);
    MemoryFileSystem disk;
    disk.files = files;
    disk.directories = folders;
    StringConsole console("DK2.txt\n");  // never read
    EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run(naming(c.names)),
              c.status)
        << what;
    EXPECT_EQ(console.output, c.output) << what;
    std::vector<std::string> made;
    for (const std::string& op : disk.operations) {
      if (op.rfind("create ", 0) == 0 && disk.files.count(op.substr(7))) {
        made.push_back(op.substr(7));
      }
    }
    EXPECT_EQ(made, c.made) << what;
    for (const std::string& name : c.made) {
      EXPECT_EQ(disk.files[name], track("a(1)", "T  N1   E2\r\n")) << name;
    }
  }
}

// A run lists its sources before it converts any, and no source's output
// replaces another source or another's output: a source whose block files
// an earlier one of the run wrote is not converted, a block file that
// would be a source of the run is not created, the same file given twice
// converts once, and a file that did not exist before the run is no
// source. What was refused is told, and the run ends with 1.
TEST(ConversionDriverTest, NeverLetsOneSourceReplaceAnother) {
  std::string big = header() + "Label=b\n";
  for (int i = 0; i < 1500; ++i) big += "Data=3,4\n";
  const std::string bigBlock0 = [] {
    std::string block;
    for (int i = 0; i < 1000; ++i) block += track("b(1)", "T  N3   E4\r\n");
    return block;
  }();
  const std::string small = track("a(1)", "T  N1   E2\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::map<std::string, std::string> files;
    int status;
    std::string output;
    std::map<std::string, std::string> after;  // files that must hold this
    int creates;                               // block files created
  };
  const Case cases[] = {
      // Neither of two sources with the same block files is converted,
      // whatever the order of their names.
      {"one stem in a folder",
       {"f"},
       {{"f/DK.txt", big}, {"f/DK.v2.txt", kOneTrack}},
       1,
       sameTrackFiles("f/DK.v2.txt", "f/DK.txt"),
       {},
       0},
      // Told once, however often either is named.
      {"one stem, a name given again",
       {"f/DK.txt", "f/DK.v2.txt", "f", "f/DK.v2.txt"},
       {{"f/DK.txt", big}, {"f/DK.v2.txt", kOneTrack}},
       1,
       sameTrackFiles("f/DK.v2.txt", "f/DK.txt"),
       {},
       0},
      {"one stem in two cases",
       {"f"},
       {{"f/DK.txt", kOneTrack}, {"f/DK.TXT", big}},
       1,
       sameTrackFiles("f/DK.txt", "f/DK.TXT"),
       {},
       0},
      {"one stem three times",
       {"DK.b.txt", "DK.txt", "DK.a.txt", "TK.txt"},
       {{"DK.txt", big}, {"DK.a.txt", big}, {"DK.b.txt", big},
        {"TK.txt", kOneTrack}},
       1,
       sameTrackFiles("DK.txt", "DK.b.txt") +
           sameTrackFiles("DK.a.txt", "DK.b.txt"),
       {{"TK.hMOR0000.trk", small}},
       1},
      {"a block file given as a source",
       {"DK.txt", "DK.hMOR0001.trk"},
       {{"DK.txt", big}, {"DK.hMOR0001.trk", "given"}},
       1,
       sameTrackFiles("DK.hMOR0001.trk", "DK.txt"),
       {{"DK.hMOR0001.trk", "given"}},
       0},
      {"the first block file given as a source",
       {"DK.hMOR0000.trk", "DK.txt"},
       {{"DK.txt", kOneTrack}, {"DK.hMOR0000.trk", "given"}},
       1,
       sameTrackFiles("DK.txt", "DK.hMOR0000.trk"),
       {{"DK.hMOR0000.trk", "given"}},
       0},
      // A source that is another source's block file by a link is not
      // replaced; the link's own source has other block files.
      {"a block file that is a source by a link",
       {"Z.txt", "DK.txt"},
       {{"DK.txt", kOneTrack}, {"Z.txt", big}},
       1,
       nothingReplaced(kIsSource, "Z.hMOR0001.trk"),
       {{"DK.hMOR0000.trk", small}, {"DK.txt", kOneTrack}},
       2},
      {"a block file made by the run",
       {"DK.txt", "DK.hMOR0000.trk"},
       {{"DK.txt", kOneTrack}},
       1,
       message(kCannotOpen, "DK.hMOR0000.trk"),
       {{"DK.hMOR0000.trk", small}},
       1},
      {"the same source twice",
       {"f/DK.txt", "f", "f/DK.txt"},
       {{"f/DK.txt", kOneTrack}},
       0,
       "",
       {{"f/DK.hMOR0000.trk", small}},
       1},
      // One file under two stems gives two sets of block files.
      {"one file, two stems",
       {"GK.txt", "DK.txt"},
       {{"DK.txt", kOneTrack}},
       0,
       "",
       {{"DK.hMOR0000.trk", small}, {"GK.hMOR0000.trk", small}},
       2},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.files = c.files;
    disk.directories = {"f", "."};
    disk.links["GK.txt"] = "DK.txt";
    disk.links["Z.hMOR0001.trk"] = "DK.txt";
    StringConsole console("");
    EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run(naming(c.names)),
              c.status)
        << c.what;
    EXPECT_EQ(console.output, c.output) << c.what;
    for (const auto& [name, content] : c.after) {
      EXPECT_EQ(disk.files[name], content) << c.what << ": " << name;
    }
    int creates = 0;
    for (const std::string& op : disk.operations) {
      creates += op.rfind("create ", 0) == 0;
    }
    EXPECT_EQ(creates, c.creates) << c.what;
  }
}

// The warning about block files of an earlier run never names one that
// this run wrote (here through a link, another name of a file written).
TEST(ConversionDriverTest, WarnsOnlyOfBlockFilesThatTheRunDidNotWrite) {
  MemoryFileSystem disk;
  disk.files = {{"A.txt", kOneTrack}, {"B.txt", kOneTrack}};
  disk.links["A.hMOR0001.trk"] = "B.hMOR0000.trk";
  StringConsole console("");
  EXPECT_EQ(ConversionDriver(console, disk, PathRules{})
                .run(naming({"B.txt", "A.txt"})),
            0);
  EXPECT_EQ(console.output, "");
}

// A folder that cannot be listed is told as one that cannot be opened, or
// as memory running out, and the run goes on with the next name.
TEST(ConversionDriverTest, ReportsAFolderThatCannotBeListed) {
  const std::map<std::string, std::string> files = {{"f/DK1.txt", kOneTrack},
                                                    {"DK2.txt", kOneTrack}};
  for (bool outOfMemory : {false, true}) {
    // The first operation is the listing of the folder.
    RunResult r = run({.commandLine = naming({"f", "DK2.txt"}),
                       .files = files,
                       .folders = {"f"},
                       .failOperation = 1,
                       .outOfMemory = outOfMemory});
    EXPECT_EQ(r.status, 1) << outOfMemory;
    EXPECT_EQ(r.output, message(outOfMemory ? kOutOfMemory : kCannotOpen, "f"))
        << outOfMemory;
    EXPECT_EQ(r.files.count("f/DK1.hMOR0000.trk"), 0u) << outOfMemory;
    EXPECT_EQ(r.files["DK2.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"))
        << outOfMemory;
  }
}

// The usage and the version, whole, with the lines of the system's text
// files; nothing is converted.
TEST(ConversionDriverTest, WritesTheUsageOrTheVersion) {
  for (CommandLine::Request request :
       {CommandLine::kUsage, CommandLine::kVersion}) {
    CommandLine commandLine = naming({"DK1.txt"});
    commandLine.request = request;
    RunResult r = run({.typed = "DK1.txt",
                       .commandLine = commandLine,
                       .files = {{"DK1.txt", kOneTrack}}});
    EXPECT_EQ(r.status, 0);
#ifdef _WIN32
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    EXPECT_EQ(r.writes, std::vector<std::string>{
                            request == CommandLine::kUsage
                                ? usage(lineEnd)
                                : "tarvenik2trk " TARVENIK2TRK_VERSION + lineEnd})
        << request;
    EXPECT_EQ(r.files.size(), 1u);  // nothing converted
    // A text that cannot be written fails the run.
    MemoryFileSystem disk;
    StringConsole full("");
    full.failWrites = true;
    EXPECT_EQ(ConversionDriver(full, disk, PathRules{}).run(commandLine), 1)
        << request;
  }
}

// A window of the program's own closes with it: there each source says
// what it made, a failure says why, and the run waits for Enter before it
// ends. A terminal or console shared with a shell, a pipe or a file hears
// nothing of a source that converted, and nothing waits.
TEST(ConversionDriverTest, AWindowOfItsOwnSaysHowEachSourceEnded) {
  std::string big = header() + "Label=a\n";
  for (int i = 0; i < 2500; ++i) big += "Data=1,2\n";
  const std::map<std::string, std::string> files = {
      {"d/DK1.txt", kOneTrack}, {"DK2.txt", big}, {"DK3.txt", header()}};
  struct Case {
    const char* what;
    std::string typed;
    CommandLine commandLine;
    int status;
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {"typed",
       "d/DK1.txt\n",
       {},
       0,
       {kBanner, kPrompt, converted("d/DK1.txt", "DK1.hMOR0000.trk", 1),
        kPressEnter, "(Enter)"}},
      {"named",
       "",
       naming({"DK2.txt", "none.txt", "DK3.txt"}),
       1,
       {converted("DK2.txt",
                  "DK2.hMOR0000.trk" + kThrough + "DK2.hMOR0002.trk", 2500),
        message(kCannotOpen, "none.txt"),
        converted("DK3.txt", "DK3.hMOR0000.trk", 0), kPressEnter, "(Enter)"}},
      {"no name typed",
       "",
       {},
       1,
       {kBanner, kPrompt, message(kCannotOpen, ""), kPressEnter, "(Enter)"}},
  };
  for (const Case& c : cases) {
    RunResult r = run({.typed = c.typed,
                       .commandLine = c.commandLine,
                       .files = files,
                       .ownWindow = true});
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.writes, c.writes) << c.what;
    // Elsewhere: the same run without the summaries and the wait.
    r = run({.typed = c.typed, .commandLine = c.commandLine, .files = files});
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.waits, 0) << c.what;
    for (const std::string& text : r.writes) {
      EXPECT_EQ(text.find(kConverted), std::string::npos) << c.what;
      EXPECT_NE(text, kPressEnter) << c.what;
    }
  }
}

// Every file name in a text is written as a name, in the system's code
// page, which a console shows as such, never as the tool's own Shift_JIS
// words.
TEST(ConversionDriverTest, WritesFileNamesAsNames) {
  const std::string lone = header() + "Label=a\nData=1,2,3\n";
  const std::map<std::string, std::string> files = {
      {"DK1.txt", lone},
      {"DK2.txt", kOneTrack},
      {"DK2.hMOR0001.trk", "old"}};
  struct Case {
    const char* what;
    Start start;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"failure", {.typed = "none.txt"}, {"none.txt"}},
      {"lone latitude, named",
       {.commandLine = naming({"DK1.txt"})},
       {"DK1.txt"}},
      {"earlier block file", {.typed = "DK2.txt"}, {"DK2.hMOR0001.trk"}},
      {"summary",
       {.commandLine = naming({"DK1.txt"}), .ownWindow = true},
       {"DK1.txt", "DK1.txt", "DK1.hMOR0000.trk"}},
  };
  for (Case c : cases) {
    c.start.files = files;
    EXPECT_EQ(run(c.start).names, c.names) << c.what;
  }
}

// A name longer than any path names no file: typed, only its start is read
// (one byte past the longest path, 98301 bytes), and it is refused; a name
// of the longest length is taken. A message shows at most 4096 bytes of a
// name, then "...". At a terminal a failure's message ends with the
// system's reason (here: the name is too long); a pipe gets the message
// alone, as documented.
TEST(ConversionDriverTest, RefusesANameLongerThanAnyPath) {
#ifdef _WIN32
  const std::string reason = ": [error 206]";  // ERROR_FILENAME_EXCED_RANGE
#else
  const std::string reason = ": [error 36]";  // ENAMETOOLONG
#endif
  const std::string cut = kCannotOpen + std::string(4096, 'a') + "...)";
  for (bool terminal : {false, true}) {
    StringConsole console(std::string(98302, 'a') + "bc.txt\n");
    console.terminal = terminal;
    MemoryFileSystem disk;
    EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run({}), 1);
    EXPECT_EQ(console.output,
              kBanner + kPrompt + cut + (terminal ? reason : "") + "\r\n");
    EXPECT_EQ(console.readByte(), 'b');  // the rest is left unread
    EXPECT_TRUE(disk.operations.empty());
  }
  const std::string longest = std::string(98297, 'D') + ".txt";
  RunResult r = run(longest + "\n", {{longest, kOneTrack}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.count(std::string(98297, 'D') + ".hMOR0000.trk"), 1u);
  // Given, such a name is no file either, and its message is cut alike; one
  // of 4096 bytes is shown whole.
  r = run({.commandLine = naming({std::string(98302, 'a'),
                                  std::string(4096, 'b')})});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            cut + "\r\n" + message(kCannotOpen, std::string(4096, 'b')));
}

// A failure for which the system gave no reason (the input ended before a
// name) has none at a terminal either.
TEST(ConversionDriverTest, GivesNoReasonWhereTheSystemGaveNone) {
  for (bool terminal : {false, true}) {
    StringConsole console(" \n");
    console.terminal = terminal;
    MemoryFileSystem disk;
    EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run({}), 1);
    EXPECT_EQ(console.output, kBanner + kPrompt + message(kCannotOpen, ""));
  }
}

// Another run writing the same block files is waited for; a person at a
// terminal is told, a pipe gets the texts of a run that never waited.
TEST(ConversionDriverTest, WaitsForAnotherRunOfTheSameBlockFiles) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    RunResult r = run({.typed = "d/DK1.txt",
                       .files = {{"d/DK1.txt", header() + "Data=1,2\r\n"}},
                       .terminal = terminal,
                       .heldLocks = {"d/DK1.hMOR.lock"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              kBanner + kPrompt +
                  (terminal ? message(kWaiting, "d/DK1.hMOR0000.trk") : ""));
    EXPECT_EQ(r.files.count("d/DK1.hMOR0000.trk"), 1u);
  }
}

}  // namespace
