#include "track_file_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "run_output.h"
#include "status_printer.h"

namespace {

const std::set<FileIdentity> kNoSources;

// The output of one source of stem `stem` in `files`: the tests write its
// block files through a TrackFileSet and read them back once committed.
struct OneSource {
  OneSource(MemoryFileSystem& files, std::string stem,
      const std::set<FileIdentity>& sources = kNoSources)
      : output(files, sources) {
    EXPECT_TRUE(output.begin(std::move(stem), 0, false));
  }
  RunOutput output;
};

// Writes the point lines of the Data line `line`, which is followed by
// padding as a source line is (digits, which a copy too long would show).
bool addPoints(TrackFileSet& tracks, const std::string& line) {
  const std::string padded = line + std::string(SourceLine::kPadding, '9');
  return tracks.addPoints(
      SourceLine{std::string_view(padded.data(), line.size())});
}

TEST(TrackFileSetTest, WritesHeadingsAndPointLinesWithCrLf) {
  MemoryFileSystem files;
  {
    OneSource run(files, "DK01");
    TrackFileSet tracks(run.output);
    ASSERT_TRUE(tracks.prepareBlock().ok());
    tracks.beginTrack("RoadNum", 3);
    EXPECT_TRUE(addPoints(tracks, "Data=(35.5,139.7),(35.6,139.8)"));
    tracks.beginTrack("\x95\x5C", -12);  // a Shift_JIS name, a negative number
    ASSERT_TRUE(tracks.closeCurrent().ok());
    ASSERT_TRUE(run.output.commit().ok());
  }
  EXPECT_EQ(files.files["DK01.hMOR0000.trk"],
            "\r\n"
            "H  RoadNum(3)\r\n"
            "\r\n"
            "H  Latitude     Longitude\r\n"
            "T  N35.5   E139.7\r\n"
            "T  N35.6   E139.8\r\n"
            "\r\n"
            "H  \x95\x5C(-12)\r\n"
            "\r\n"
            "H  Latitude     Longitude\r\n");
}

TEST(TrackFileSetTest, WritesCoordinateTextsOfEveryLengthExactly) {
  // Texts of every length up to 20 and a long one, in Data lines where
  // other bytes follow them: a copy that reaches past a text's end, or
  // starts elsewhere, shows them.
  const std::string latitudes =
      "0123456789abcdefghijklmnopqrstuvwxyz" + std::string(100, 'L');
  const std::string longitudes =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ9876543210" + std::string(100, 'E');
  std::vector<std::size_t> lengths;
  for (std::size_t n = 1; n <= 20; ++n) lengths.push_back(n);
  lengths.push_back(120);
  MemoryFileSystem files;
  std::string expected = "\r\nH  t(1)\r\n\r\nH  Latitude     Longitude\r\n";
  {
    OneSource run(files, "s");
    TrackFileSet tracks(run.output);
    ASSERT_TRUE(tracks.prepareBlock().ok());
    tracks.beginTrack("t", 1);
    for (std::size_t n : lengths) {
      for (std::size_t m : {n, std::size_t{9}}) {
        const std::string latitude = latitudes.substr(0, n);
        const std::string longitude = longitudes.substr(0, m);
        EXPECT_TRUE(addPoints(tracks, "Data=(" + latitude + "," + longitude +
                                          "),(" + longitude + "=" + latitude +
                                          ")"));
        expected += "T  N" + latitude + "   E" + longitude + "\r\n";
        expected += "T  N" + longitude + "   E" + latitude + "\r\n";
      }
    }
    ASSERT_TRUE(tracks.closeCurrent().ok());
    ASSERT_TRUE(run.output.commit().ok());
  }
  EXPECT_EQ(files.files["s.hMOR0000.trk"], expected);
}

TEST(TrackFileSetTest, WritesDenseLinesAcrossFullBuffers) {
  // Lines of the shortest pairs give three to four times their length in
  // point lines; a few of them fill the output buffer more than once.
  std::string line = "Data=";
  std::string points;
  for (int i = 0; i < 30000; ++i) {
    line += std::to_string(i % 10) + "," + std::to_string(i % 7) + ",";
    points += "T  N" + std::to_string(i % 10) + "   E" + std::to_string(i % 7) +
              "\r\n";
  }
  ASSERT_LE(line.size(), OutputBuffer::kSize / 8);
  MemoryFileSystem files;
  std::string expected;
  {
    OneSource run(files, "s");
    TrackFileSet tracks(run.output);
    ASSERT_TRUE(tracks.prepareBlock().ok());
    for (int t = 1; t <= 20; ++t) {
      tracks.beginTrack("t", t);
      EXPECT_TRUE(addPoints(tracks, line));
      expected += "\r\nH  t(" + std::to_string(t) +
                  ")\r\n\r\nH  Latitude     Longitude\r\n" + points;
    }
    ASSERT_TRUE(tracks.closeCurrent().ok());
    ASSERT_TRUE(run.output.commit().ok());
  }
  ASSERT_GT(expected.size(), 3 * OutputBuffer::kSize);
  EXPECT_TRUE(files.files["s.hMOR0000.trk"] == expected);
}

TEST(TrackFileSetTest, TellsOfALoneLatitude) {
  MemoryFileSystem files;
  OneSource run(files, "s");
  TrackFileSet tracks(run.output);
  ASSERT_TRUE(tracks.prepareBlock().ok());
  tracks.beginTrack("t", 1);
  EXPECT_TRUE(addPoints(tracks, "Data=1,2"));
  EXPECT_FALSE(addPoints(tracks, "Data=3,4,5"));
  ASSERT_TRUE(tracks.closeCurrent().ok());
  ASSERT_TRUE(run.output.commit().ok());
  EXPECT_EQ(files.files["s.hMOR0000.trk"],
            "\r\nH  t(1)\r\n\r\nH  Latitude     Longitude\r\n"
            "T  N1   E2\r\nT  N3   E4\r\n");
}

// Feeds `count` tracks, numbered from 1, through a TrackFileSet the way the
// conversion loop does: prepareBlock() before every read, one track per
// read, and once more before the read that meets the end.
void writeTracks(MemoryFileSystem& files, long long count) {
  OneSource run(files, "s");
  TrackFileSet tracks(run.output);
  for (long long i = 1; i <= count; ++i) {
    ASSERT_TRUE(tracks.prepareBlock().ok());
    tracks.beginTrack("t", i);
    addPoints(tracks, "Data=1,2");
  }
  ASSERT_TRUE(tracks.prepareBlock().ok());
  ASSERT_TRUE(tracks.closeCurrent().ok());
  ASSERT_TRUE(run.output.commit().ok());
}

// Returns the numbers of the tracks in a block file, in order.
std::vector<long long> trackNumbers(const std::string& content) {
  std::vector<long long> numbers;
  for (std::size_t at = content.find("H  t("); at != std::string::npos;
       at = content.find("H  t(", at + 1)) {
    numbers.push_back(std::stoll(content.substr(at + 5)));
  }
  return numbers;
}

TEST(TrackFileSetTest, RotatesEvery1000Tracks) {
  struct Case {
    long long tracks;
    std::vector<long long> perFile;  // tracks in block file 0, 1, ...
  };
  const Case cases[] = {
      {0, {0}},
      {1, {1}},
      {999, {999}},
      {1000, {1000, 0}},
      {1001, {1000, 1}},
      {2000, {1000, 1000, 0}},
      {2500, {1000, 1000, 500}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    writeTracks(files, c.tracks);
    ASSERT_EQ(files.files.size(), c.perFile.size()) << c.tracks << " tracks";
    long long next = 1;
    for (std::size_t block = 0; block < c.perFile.size(); ++block) {
      const std::string name = blockFileName("s", static_cast<long long>(block));
      ASSERT_EQ(files.files.count(name), 1u) << name;
      std::vector<long long> expected;
      for (long long i = 0; i < c.perFile[block]; ++i)
        expected.push_back(next++);
      EXPECT_EQ(trackNumbers(files.files[name]), expected) << name;
    }
  }
}

TEST(TrackFileSetTest, WritesInLargeBlocks) {
  // One block file of about 8 MiB: 1000 tracks of 300 points each.
  std::string line = "Data=";
  for (int p = 0; p < 300; ++p) line += "(35.681236,139.767125),";
  MemoryFileSystem files;
  {
    OneSource run(files, "s");
    TrackFileSet tracks(run.output);
    ASSERT_TRUE(tracks.prepareBlock().ok());
    for (int i = 1; i <= 1000; ++i) {
      tracks.beginTrack("t", i);
      addPoints(tracks, line);
    }
    ASSERT_TRUE(tracks.closeCurrent().ok());
    ASSERT_TRUE(run.output.commit().ok());
  }
  const std::size_t size = files.files["s.hMOR0000.trk"].size();
  ASSERT_GT(size, std::size_t{7} * 1024 * 1024);
  const auto writes = static_cast<std::size_t>(
      std::count(files.operations.begin(), files.operations.end(),
                 "write s.hMOR0000.trk"));
  // Every write but the last hands over a nearly full 1 MiB buffer.
  EXPECT_LE(writes, size / (1024 * 1024) + 1);
}

TEST(TrackFileSetTest, KeepsATextLargerThanTheBufferWhole) {
  MemoryFileSystem files;
  const std::string huge(3 * 1024 * 1024, '9');
  {
    OneSource run(files, "s");
    TrackFileSet tracks(run.output);
    ASSERT_TRUE(tracks.prepareBlock().ok());
    tracks.beginTrack(huge, 1);
    addPoints(tracks, "Data=" + huge + "," + huge);
    ASSERT_TRUE(tracks.closeCurrent().ok());
    ASSERT_TRUE(run.output.commit().ok());
  }
  EXPECT_EQ(files.files["s.hMOR0000.trk"],
            "\r\nH  " + huge + "(1)\r\n\r\nH  Latitude     Longitude\r\n" +
                "T  N" + huge + "   E" + huge + "\r\n");
}

TEST(TrackFileSetTest, ReportsEachOutputFailureOnceAndStops) {
  struct Case {
    const char* failing;  // the operation that fails
    Status::Code code;
    const char* file;
  };
  // 1500 tracks: create 0000, write 0000, finish 0000, create 0001, write
  // 0001, finish 0001.
  const Case cases[] = {
      {"create s.hMOR0000.trk", Status::kCannotCreate, "s.hMOR0000.trk"},
      {"write s.hMOR0000.trk", Status::kCannotWrite, "s.hMOR0000.trk"},
      {"finish s.hMOR0000.trk", Status::kCannotWrite, "s.hMOR0000.trk"},
      {"create s.hMOR0001.trk", Status::kCannotCreate, "s.hMOR0001.trk"},
      {"write s.hMOR0001.trk", Status::kCannotWrite, "s.hMOR0001.trk"},
      {"finish s.hMOR0001.trk", Status::kCannotWrite, "s.hMOR0001.trk"},
  };
  MemoryFileSystem dryRun;
  writeTracks(dryRun, 1500);
  for (const Case& c : cases) {
    MemoryFileSystem files;
    for (std::size_t i = 0; i < dryRun.operations.size(); ++i) {
      if (dryRun.operations[i] == c.failing) files.failOperation = i + 1;
    }
    ASSERT_NE(files.failOperation, 0) << c.failing;
    OneSource run(files, "s");
    TrackFileSet tracks(run.output);
    Status first;
    for (int i = 0; i < 1500 && first.ok(); ++i) {
      first = tracks.prepareBlock();
      tracks.beginTrack("t", i);
      addPoints(tracks, "Data=1,2");
    }
    if (first.ok()) first = tracks.prepareBlock();
    EXPECT_EQ(tracks.closeCurrent(),
              Status::Failure(c.code, c.file, MemoryFileSystem::kInjectedError))
        << c.failing;
    // After the failure nothing is done.
    EXPECT_EQ(files.operations.size(),
              static_cast<std::size_t>(files.failOperation))
        << c.failing;
  }
}

// No block file replaces a source of the run: the one converted (here
// through a link) or any other, which stays as it was.
TEST(TrackFileSetTest, NeverReplacesASourceOfTheRun) {
  for (int block : {0, 1}) {
    MemoryFileSystem files;
    files.files["s.txt"] = "source";
    files.files["s.hMOR0001.trk"] = "another source";
    files.links["s.hMOR0000.trk"] = "s.txt";
    std::set<FileIdentity> sources;
    for (const char* name : {"s.txt", "s.hMOR0001.trk"}) {
      FileIdentity identity;
      ASSERT_TRUE(files.identify(name, &identity));
      sources.insert(identity);
    }
    if (block == 1) files.links.clear();
    const std::string refused = block == 0 ? "s.hMOR0000.trk" : "s.hMOR0001.trk";
    OneSource run(files, "s", sources);
    TrackFileSet tracks(run.output);
    for (int i = 0; i < 1000 * block; ++i) {
      ASSERT_TRUE(tracks.prepareBlock().ok());
      tracks.beginTrack("t", 1);
    }
    const Status isSource = Status::Failure(Status::kIsSource, refused);
    EXPECT_EQ(tracks.prepareBlock(), isSource) << block;
    EXPECT_EQ(tracks.closeCurrent(), isSource) << block;
    EXPECT_EQ(files.files["s.txt"], "source") << block;
    EXPECT_EQ(files.files["s.hMOR0001.trk"], "another source") << block;
    // The lock, then the first block file's creation, write and finish.
    EXPECT_EQ(files.operations.size(), block == 0 ? 1u : 4u) << block;
  }
}
}  // namespace

namespace {

TEST(TrackFileSetTest, WritesLongLinesUpToTheEndOfTheBuffer) {
  // Data lines longer than an eighth of the buffer, of texts of 16 bytes
  // (the longest written the short way) with some of 17 between them. Each
  // point line of two 16-byte texts is 42 bytes; headings of 42 lengths
  // let the end of the buffer fall at every place within one of them.
  const std::string a16 = "35.1234567890123", b16 = "139.123456789012";
  const std::string a17 = a16 + "4", b17 = b16 + "3";
  std::string line = "Data=";
  std::string points;
  for (int i = 0; i < 4000; ++i) {
    const std::string& latitude = i % 100 == 50 || i % 100 == 52 ? a17 : a16;
    const std::string& longitude = i % 100 == 51 || i % 100 == 52 ? b17 : b16;
    line += "(" + latitude + "," + longitude + "),";
    points += "T  N" + latitude + "   E" + longitude + "\r\n";
  }
  ASSERT_GT(line.size(), OutputBuffer::kSize / 8);
  for (std::size_t nameSize = 1; nameSize <= 42; ++nameSize) {
    const std::string name(nameSize, 'n');
    std::string expected =
        "\r\nH  " + name + "(1)\r\n\r\nH  Latitude     Longitude\r\n";
    MemoryFileSystem files;
    {
      OneSource run(files, "s");
      TrackFileSet tracks(run.output);
      ASSERT_TRUE(tracks.prepareBlock().ok());
      tracks.beginTrack(name, 1);
      for (int copy = 0; copy < 16; ++copy) {
        EXPECT_TRUE(addPoints(tracks, line));
        expected += points;
      }
      ASSERT_TRUE(tracks.closeCurrent().ok());
      ASSERT_TRUE(run.output.commit().ok());
    }
    ASSERT_GT(expected.size(), 2 * OutputBuffer::kSize);
    EXPECT_TRUE(files.files["s.hMOR0000.trk"] == expected)
        << "name of " << nameSize << " bytes";
  }
}

// A Data line that comes when the output buffer is within a few bytes of
// full, after a heading that nearly fills it, is converted whole: short
// lines with the end of the buffer at every place up to four times their
// length away (the densest gives three bytes of output for each of its
// bytes), and long ones, with it at every place within a point line. The
// texts are short, of 16 bytes (the longest written the short way) and
// longer. (Bytes written past the buffer show under AddressSanitizer.)
TEST(TrackFileSetTest, WritesADataLineThatComesWhenTheBufferIsNearlyFull) {
  const std::string a16 = "35.1234567890123", b16 = "139.123456789012";
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    Pairs pairs;
    std::size_t copies;  // of the pairs, each as "(latitude,longitude),"
  };
  const Pairs mixed = {{"1", "2"}, {a16, b16}, {"3", b16 + "7"}};
  const std::size_t longLine = OutputBuffer::kSize / 32;
  const Case cases[] = {
      {{{"1", "2"}}, 1},      {{{a16, b16}}, 1},       {{{a16 + "4", "5"}}, 1},
      {mixed, 1},             {{{"1", "2"}}, longLine}, {{{a16, b16}}, longLine},
      {mixed, longLine},
  };
  std::vector<std::string> lines, points;
  for (const Case& c : cases) {
    std::string line = "Data=", written;
    for (std::size_t i = 0; i < c.copies; ++i) {
      for (const auto& [latitude, longitude] : c.pairs) {
        line += "(" + latitude + "," + longitude + "),";
        written += "T  N" + latitude + "   E" + longitude + "\r\n";
      }
    }
    lines.push_back(line);
    points.push_back(written);
  }
  // The densest lines: pairs without brackets, and the last pair without a
  // delimiter after it.
  for (int pairs : {1, 20}) {
    std::string line = "Data=1,2", written = "T  N1   E2\r\n";
    for (int i = 1; i < pairs; ++i) {
      line += ",1,2";
      written += "T  N1   E2\r\n";
    }
    lines.push_back(line);
    points.push_back(written);
  }
  // A heading of a name of n bytes and the number 1 takes n + 39 bytes.
  const std::string names(OutputBuffer::kSize, 'n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines longer than an eighth of the buffer take another way.
    const bool isShort = lines[i].size() <= OutputBuffer::kSize / 8;
    ASSERT_TRUE(isShort || lines[i].size() > 6 * longLine) << "line " << i;
    const std::size_t mostLeft = isShort ? 4 * lines[i].size() + 64 : 64;
    for (std::size_t left = 0; left <= mostLeft; ++left) {
      const std::string_view name(names.data(),
                                  OutputBuffer::kSize - 39 - left);
      MemoryFileSystem files;
      {
        OneSource run(files, "s");
        TrackFileSet tracks(run.output);
        ASSERT_TRUE(tracks.prepareBlock().ok());
        tracks.beginTrack(name, 1);
        EXPECT_TRUE(addPoints(tracks, lines[i]));
        ASSERT_TRUE(tracks.closeCurrent().ok());
        ASSERT_TRUE(run.output.commit().ok());
      }
      const std::string& content = files.files["s.hMOR0000.trk"];
      const std::size_t heading = name.size() + 39;
      ASSERT_EQ(content.size(), heading + points[i].size())
          << "line " << i << ", " << left << " bytes left";
      EXPECT_TRUE(content.compare(heading - 35, std::string::npos,
                                  "n(1)\r\n\r\nH  Latitude     Longitude\r\n" +
                                      points[i]) == 0)
          << "line " << i << ", " << left << " bytes left";
    }
  }
}

TEST(TrackFileSetTest, CreatesEachBlockFileOnce) {
  // prepareBlock() comes before every read of a line, a Data line or not:
  // the lines before the first track of a block must not create its block
  // file anew.
  MemoryFileSystem files;
  OneSource run(files, "s");
  TrackFileSet tracks(run.output);
  for (long long i = 1; i <= 1000; ++i) {
    for (int read = 0; read < 3; ++read) {
      ASSERT_TRUE(tracks.prepareBlock().ok());
    }
    tracks.beginTrack("t", i);
    addPoints(tracks, "Data=1,2");
  }
  for (int read = 0; read < 3; ++read) ASSERT_TRUE(tracks.prepareBlock().ok());
  ASSERT_TRUE(tracks.closeCurrent().ok());
  const std::vector<std::string> expected = {
      "lock s.hMOR.lock",      "create s.hMOR0000.trk", "write s.hMOR0000.trk",
      "finish s.hMOR0000.trk", "create s.hMOR0001.trk",
      "finish s.hMOR0001.trk"};
  EXPECT_EQ(files.operations, expected);
}

}  // namespace
