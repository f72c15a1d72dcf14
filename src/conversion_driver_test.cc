#include "conversion_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "string_console.h"

namespace {

// "tarvenikで作成したファイルからtrkデータを作成します" and the prompt.
const std::string kBanner =
    "tarvenik\x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xBD\x83t\x83@\x83\x43\x83"
    "\x8B\x82\xA9\x82\xE7trk\x83\x66\x81[\x83^\x82\xF0\x8D\xEC\x90\xAC\x82"
    "\xB5\x82\xDC\x82\xB7\r\n";
const std::string kPrompt = "Input file >>";
// "ファイルが開けません(" and "ファイルが読めません(".
const std::string kCannotOpen =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1(";
const std::string kCannotRead =
    "\x83t\x83@"
    "\x83\x43\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1(";

std::string header() {
  std::string text;
  for (int i = 1; i <= 25; ++i) text += "Label=header Data=1,2\n";
  return text;
}

std::string track(const std::string& heading, const std::string& points) {
  return "\r\nH  " + heading + "\r\n\r\nH  Latitude     Longitude\r\n" + points;
}

// "Enterキーを押すと終了します" and CR LF.
const std::string kPressEnter =
    "Enter\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x8FI\x97\xB9\x82\xB5"
    "\x82\xDC\x82\xB7\r\n";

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
  std::vector<std::string> pauses;  // the requests to keep them in view
  std::map<std::string, std::string> files;
};

RunResult run(const std::string& typed,
              std::map<std::string, std::string> files, int failOperation = 0) {
  MemoryFileSystem disk;
  disk.files = std::move(files);
  disk.failOperation = failOperation;
  UnheldConsole console(typed);
  RunResult result;
  result.status = ConversionDriver(console, disk, PathRules{}).run();
  result.output = console.output;
  result.writes = console.writes;
  result.pauses = console.pauses;
  result.files = disk.files;
  return result;
}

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
  RunResult r =
      run("TK1.txt",
          {{"TK1.txt", header() + "Label=L\nData=(1,2),(3)\nData=5,6\n"}});
  EXPECT_EQ(r.status, 0);
  // "27行目: 経度のない緯度を飛ばしました"
  EXPECT_EQ(r.output, kBanner + kPrompt +
                          "27\x8Ds\x96\xDA: \x8Co\x93x\x82\xCC\x82\xC8\x82\xA2"
                          "\x88\xDC\x93x\x82\xF0\x94\xF2\x82\xCE\x82\xB5\x82"
                          "\xDC\x82\xB5\x82\xBD\r\n");
  EXPECT_EQ(r.files["TK1.hMOR0000.trk"],
            track("L(1)", "T  N1   E2\r\n") + track("L(1)", "T  N5   E6\r\n"));
}

// A window that would close with the program is asked to keep the run's
// messages in view, once, after the last of them; a clean run asks nothing.
TEST(ConversionDriverTest, AsksToKeepMessagesInViewAfterTheLast) {
  const std::string lone = header() + "Label=L\nData=1,2,3\nData=4,5,6\n";
  const struct {
    const char* what;
    std::string typed;
    std::map<std::string, std::string> files;
    int failOperation;
    std::size_t pauses;
  } cases[] = {
      {"converted", "DK.txt", {{"DK.txt", header() + "Data=1,2\n"}}, 0, 0},
      {"no name", "", {}, 0, 1},
      {"missing", "DK.txt", {}, 0, 1},
      {"two warnings", "DK.txt", {{"DK.txt", lone}}, 0, 1},
      {"warnings, then a read failure", "DK.txt", {{"DK.txt", lone}}, 4, 1},
  };
  for (const auto& c : cases) {
    RunResult r = run(c.typed, c.files, c.failOperation);
    EXPECT_EQ(r.pauses, std::vector<std::string>(c.pauses, kPressEnter))
        << c.what;
  }
}

TEST(ConversionDriverTest, ReportsASourceThatCannotBeOpened) {
  RunResult r = run("missing.txt\n", {});
  EXPECT_EQ(r.status, 1);
  // Each text in one write, so that a console never shows half a character.
  const std::vector<std::string> writes = {kBanner, kPrompt,
                                           kCannotOpen + "missing.txt)\r\n"};
  EXPECT_EQ(r.writes, writes);
  EXPECT_TRUE(r.files.empty());
}

// A name holding a character that the system's code page cannot hold names
// no file, not even one whose name holds "?" there; it is shown with "?".
TEST(ConversionDriverTest, RefusesANameTheCodePageCannotHold) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  RunResult r = run(" a\001DK.txt\n", {{"a?DK.txt", source}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + kPrompt + kCannotOpen + "a?DK.txt)\r\n");
  EXPECT_EQ(r.files.size(), 1u);
  // After the name, such a character is no part of it.
  r = run("aDK.txt \001\n", {{"aDK.txt", source}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.count("aDK.hMOR0000.trk"), 1u);
}

TEST(ConversionDriverTest, ReportsInputThatEndsBeforeAName) {
  RunResult r = run(" \n\t ", {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + kPrompt + kCannotOpen + ")\r\n");
}

TEST(ConversionDriverTest, ReportsAReadFailure) {
  // Operations: open the source, create the block file, then the first read.
  RunResult r = run("DK1.txt", {{"DK1.txt", header()}}, 3);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, kBanner + kPrompt + kCannotRead + "DK1.txt)\r\n");
}

TEST(ConversionDriverTest, ReportsRunningOutOfMemory) {
  // Operations: open the source, create the block file, then the first
  // read, which finds no memory.
  MemoryFileSystem disk;
  disk.files["DK1.txt"] = header() + "Label=a\nData=1,2\n";
  disk.failOperation = 3;
  disk.failByRunningOutOfMemory = true;
  StringConsole console("DK1.txt");
  EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run(), 1);
  // "メモリが足りません(DK1.txt)"
  EXPECT_EQ(console.output, kBanner + kPrompt +
                                "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82"
                                "\xE8\x82\xDC\x82\xB9\x82\xF1(DK1.txt)\r\n");
  EXPECT_EQ(disk.files["DK1.hMOR0000.trk"], "");
}

TEST(ConversionDriverTest, NeverOverwritesItsSource) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  RunResult r = run("DK01.hMOR0000.trk", {{"DK01.hMOR0000.trk", source}});
  EXPECT_EQ(r.status, 1);
  // "入力ファイルには書き込めません(DK01.hMOR0000.trk)"
  EXPECT_EQ(r.output, kBanner + kPrompt +
                          "\x93\xFC\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xC9"
                          "\x82\xCD\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC"
                          "\x82\xB9\x82\xF1(DK01.hMOR0000.trk)\r\n");
  EXPECT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files["DK01.hMOR0000.trk"], source);
}

TEST(ConversionDriverTest, ReportsOutputFailures) {
  const std::string source = header() + "Label=a\nData=1,2\n";
  // "ファイルが作成できません(" and "ファイルに書き込めません(".
  const std::string cannotCreate =
      "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82"
      "\xDC\x82\xB9\x82\xF1(";
  const std::string cannotWrite =
      "\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82"
      "\xDC\x82\xB9\x82\xF1(";
  MemoryFileSystem dryRun;
  dryRun.files["DK1.txt"] = source;
  StringConsole quiet("DK1.txt");
  ASSERT_EQ(ConversionDriver(quiet, dryRun, PathRules{}).run(), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"create DK1.hMOR0000.trk", cannotCreate},
      {"write DK1.hMOR0000.trk", cannotWrite},
      {"close DK1.hMOR0000.trk", cannotWrite}};
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.files["DK1.txt"] = source;
    for (std::size_t i = 0; i < dryRun.operations.size(); ++i) {
      if (dryRun.operations[i] == c.first) disk.failOperation = i + 1;
    }
    StringConsole console("DK1.txt");
    EXPECT_EQ(ConversionDriver(console, disk, PathRules{}).run(), -1)
        << c.first;
    EXPECT_EQ(console.output,
              kBanner + kPrompt + c.second + "DK1.hMOR0000.trk)\r\n")
        << c.first;
    EXPECT_EQ(disk.files["DK1.txt"], source);
  }
}

}  // namespace
