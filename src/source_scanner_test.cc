/*
 * Tests that SourceScanner, reading through an in-memory file system, delivers a file's lines the
 * way text mode reads them: CR LF read as LF, a lone CR kept, 0x1A ending the file, and NUL and
 * Shift_JIS bytes passed unchanged. Each line case is read in several piece sizes, so that line
 * ends fall across reads, and lines longer than the read buffer must stay whole. Other tests check
 * the padding after every line, open and read failures reported as statuses, the 25 header lines,
 * and how applyLabel cuts "Label=" lines and sets the label count, track name and data-line state
 * that later lines see.
 */
#include "source_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"

namespace {

using namespace std::string_literals;

using Line = std::string;

// Returns every line the scanner delivers from `content`, read `piece` bytes
// at a time.
std::vector<Line> scanLines(const std::string& content, std::size_t piece) {
  MemoryFileSystem files;
  files.files["src.txt"] = content;
  // A small piece size makes each read return only that many bytes, so a CR LF pair or a 0x1A can
  // be split between two reads.
  files.readPieceSize = piece;
  SourceScanner scanner(files);
  EXPECT_TRUE(scanner.open("src.txt").ok());
  std::vector<Line> lines;
  SourceLine line;
  while (scanner.nextLine(&line)) {
    lines.emplace_back(line.text);
  }
  EXPECT_TRUE(scanner.status().ok());
  // The scanner's own count must match the lines delivered, including a last line without LF and a
  // file that 0x1A ends early.
  EXPECT_EQ(scanner.lineCount(), static_cast<long long>(lines.size()));
  return lines;
}

struct LineCase {
  const char* what;
  std::string content;
  std::vector<Line> lines;
};

TEST(SourceScannerTest, DeliversLinesWithTextModeLineEnds) {
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"LF ends", "a\nbb\n", {"a", "bb"}},
      {"CR LF reads as LF", "a\r\nbb\r\n", {"a", "bb"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"a lone CR stays", "a\rb\n", {"a\rb"}},
      {"only the CR before LF goes", "a\r\r\n", {"a\r"}},
      {"last line without LF counts", "a\nbb", {"a", "bb"}},
      {"a CR at the very end stays", "a\r", {"a\r"}},
      {"0x1A ends the file",
       "a\nb\x1A"
       "c\n",
       {"a", "b"}},
      {"0x1A right after an LF",
       "a\n\x1A"
       "b\n",
       {"a"}},
      {"0x1A splits CR from LF", "a\r\x1A\n", {"a\r"}},
      {"0x1A first",
       "\x1A"
       "a\n",
       {}},
      {"NUL is an ordinary byte", "a\0b\n"s, {"a\0b"s}},
      {"Shift_JIS bytes pass", "\x95\x5C\x83\x7C\n", {"\x95\x5C\x83\x7C"}},
  };
  for (const LineCase& c : cases) {
    // Pieces of 1, 2, 3 and 7 bytes put line ends and 0x1A on either side of a read boundary; 1 <<
    // 20 reads each content in one piece.
    for (std::size_t piece : {1, 2, 3, 7, 1 << 20}) {
      EXPECT_EQ(scanLines(c.content, piece), c.lines)
          << c.what << ", read " << piece << " bytes at a time";
    }
  }
}

TEST(SourceScannerTest, KeepsALineLongerThanTheReadBufferWhole) {
  // 3 * 1024 * 1024 + 5 = 3145733 bytes; the first copy ends with CR LF and the last copy has no
  // line end at all.
  const std::string longLine(3 * 1024 * 1024 + 5, 'x');
  for (std::size_t piece : {4096, 1 << 22}) {
    std::vector<Line> lines =
        scanLines("a\n" + longLine + "\r\nb\n" + longLine, piece);
    // Four lines: "a", the long line with its CR dropped, "b", and the final long line that ends
    // at the end of the file.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "b");
    EXPECT_EQ(lines[3], longLine);
  }
}

// The splitter reads up to SourceLine::kPadding bytes past the end of a
// line; they must be there also for a line that ends where the scanner's
// buffer does (AddressSanitizer tells when they are not).
TEST(SourceScannerTest, EveryLineIsFollowedByItsPadding) {
  for (std::size_t size : {std::size_t{1} << 18, std::size_t{1} << 19}) {
    for (std::size_t lineLength : {size - 1, std::size_t{99}}) {
      std::string content;
      // Whole lines of lineLength plus LF are added while another still fits; for example, size
      // 262144 with lineLength 99 gives 2621 lines of 100 bytes, 262100 bytes in all.
      while (content.size() + lineLength + 1 <= size) {
        content += std::string(lineLength, 'x') + "\n";
      }
      // The bytes left over become one shorter line (44 left gives 43 'y' and an LF), so the
      // content is exactly `size` bytes and the last line ends at a power-of-two boundary.
      if (content.size() < size) {
        content += std::string(size - content.size() - 1, 'y') + "\n";
      }
      ASSERT_EQ(content.size(), size);
      MemoryFileSystem files;
      files.files["src.txt"] = content;
      SourceScanner scanner(files);
      ASSERT_TRUE(scanner.open("src.txt").ok());
      SourceLine line;
      std::size_t lines = 0;
      while (scanner.nextLine(&line)) {
        // volatile keeps these reads from being optimised away, so AddressSanitizer checks them;
        // the byte just after the text is the line's own LF.
        const volatile char* end = line.text.data() + line.text.size();
        EXPECT_EQ(end[0], '\n');
        // Only read, never compared: the test requires only that the last padding byte can be
        // read, not any particular value.
        static_cast<void>(end[SourceLine::kPadding - 1]);
        ++lines;
      }
      EXPECT_GE(lines, 1u);
    }
  }
}

TEST(SourceScannerTest, ReportsAMissingSource) {
  MemoryFileSystem files;
  SourceScanner scanner(files);
  Status status = scanner.open("missing.txt");
  // The failure carries both its code and the name that was asked for.
  EXPECT_EQ(status.code, Status::kCannotOpen);
  EXPECT_EQ(status.file, "missing.txt");
  SourceLine line;
  EXPECT_FALSE(scanner.nextLine(&line));
}

TEST(SourceScannerTest, StopsAtAReadFailure) {
  MemoryFileSystem files;
  files.files["src.txt"] = "a\nb\nc\n";
  files.readPieceSize = 2;
  files.failOperation = 3;  // open, read "a\n", then the read of "b\n" fails
  SourceScanner scanner(files);
  ASSERT_TRUE(scanner.open("src.txt").ok());
  SourceLine line;
  ASSERT_TRUE(scanner.nextLine(&line));
  EXPECT_EQ(line.text, "a");
  // The failed read ends delivery, so "b" never arrives, and status() keeps kCannotRead along with
  // the file's name.
  EXPECT_FALSE(scanner.nextLine(&line));
  EXPECT_EQ(scanner.status().code, Status::kCannotRead);
  EXPECT_EQ(scanner.status().file, "src.txt");
  // Once a read has failed, later calls keep returning false.
  EXPECT_FALSE(scanner.nextLine(&line));
}

TEST(SourceScannerTest, TheFirst25LinesAreTheHeader) {
  std::string content;
  for (int i = 0; i < 27; ++i) content += "Label=x\n";
  MemoryFileSystem files;
  files.files["src.txt"] = content;
  SourceScanner scanner(files);
  ASSERT_TRUE(scanner.open("src.txt").ok());
  SourceLine line;
  for (int i = 1; i <= 27; ++i) {
    ASSERT_TRUE(scanner.nextLine(&line));
    EXPECT_EQ(scanner.isHeaderLine(), i <= 25) << "line " << i;
  }
}

struct LabelCase {
  std::string line;
  bool counted;      // the label count grows
  std::string name;  // trackName("Layer") afterwards
  bool dataLine;     // isDataLine afterwards
};

TEST(SourceScannerTest, AppliesLabelLines) {
  // A line holding "Label" anywhere, case-sensitively, is counted. The bytes after the first '='
  // right after "Label" become the track name; when they are empty, or no '=' follows, trackName
  // returns its argument. A line without "Label" leaves the name "before" in place.
  const LabelCase cases[] = {
      {"Label=A", true, "A", false},
      {"Label=a=b", true, "a=b", false},
      {"Label=Data-1", true, "Data-1", false},
      {"==Label=x", true, "x", false},
      {"Label==x", true, "=x", false},
      {"Label= x ", true, " x ", false},
      {"Label=", true, "Layer", false},  // 7 bytes with its LF
      {"Label", true, "Layer", false},
      {"LabelX", true, "Layer", false},
      {"  Label=", true, "Layer", false},  // cut, but the value is empty
      {"Label no equals sign", true, "Layer", false},
      {"===Label", true, "Layer", false},
      {"Data Label=x", true, "x", true},    // "Data" stands before the cut
      {"LabelData", true, "Layer", true},   // no cut: the whole line counts
      {"label=x", false, "before", false},  // keywords are case-sensitive
      {"LABEL=x", false, "before", false},
      {"Labe=x", false, "before", false},
      {"abel=x", false, "before", false},
      {"L abel=x", false, "before", false},
      {"Data=1,2", false, "before", true},
      {"Dat=1,2", false, "before", false},
      {"ata=1,2", false, "before", false},
      {"data=1,2", false, "before", false},
      {"DATA=1,2", false, "before", false},
      {"Da ta=1,2", false, "before", false},
      {"xxData", false, "before", true},  // anywhere in the line
      {"Label=\x95\x5C\x83\x7C", true, "\x95\x5C\x83\x7C", false},
      {"Label=a\0b"s, true, "a\0b"s, false},
      {"Label=" + std::string(100000, 'n'), true, std::string(100000, 'n'),
       false},
  };
  for (const LabelCase& c : cases) {
    MemoryFileSystem files;
    // Starting with "Label=before" makes a line that leaves the label state alone show up as name
    // "before" with a count of 1.
    files.files["src.txt"] = "Label=before\n" + c.line + "\n";
    SourceScanner scanner(files);
    ASSERT_TRUE(scanner.open("src.txt").ok());
    SourceLine line;
    ASSERT_TRUE(scanner.nextLine(&line));
    scanner.applyLabel(&line);
    ASSERT_TRUE(scanner.nextLine(&line));
    scanner.applyLabel(&line);
    // A counted line adds one to the first line's count of 1, whatever its value.
    EXPECT_EQ(scanner.labelCount(), c.counted ? 2 : 1) << c.line;
    EXPECT_EQ(scanner.trackName("Layer"), c.name) << c.line;
    // isDataLine is asked after applyLabel, so it sees the cut text: in "Data Label=x" the "Data"
    // stands before the cut and remains.
    EXPECT_EQ(scanner.isDataLine(line), c.dataLine) << c.line;
  }
}

// The line search takes many bytes at a time: a "Label", an LF and a 0x1A
// are found at every place of a line, in every piece of the buffer.
TEST(SourceScannerTest, FindsLabelsAndLineEndsAtEveryPlace) {
  // `at` shifts every target by one byte, from 0 to 199, so "Label", LF, "Data" and 0x1A land at
  // every offset of the blocks searched at a time; pieces of 7 also move them across read
  // boundaries.
  for (std::size_t at = 0; at < 200; ++at) {
    const std::string before(at, '1');
    for (std::size_t piece : {7, 1 << 20}) {
      MemoryFileSystem files;
      files.files["src.txt"] = before + "Label=x" + std::string(150, '2') +
                               "\n" + before + "\nData" + before + "L\n" +
                               before + "z\x1A" + "Label=y\n";
      files.readPieceSize = piece;
      SourceScanner scanner(files);
      ASSERT_TRUE(scanner.open("src.txt").ok());
      std::vector<std::string> lines;
      SourceLine line;
      while (scanner.nextLine(&line)) {
        scanner.applyLabel(&line);
        lines.emplace_back(line.text);
      }
      // applyLabel cuts the first line to end at "Label"; the text after 0x1A, including
      // "Label=y", is never delivered, so only one label is counted.
      const std::vector<std::string> expected = {
          before + "Label", before, "Data" + before + "L", before + "z"};
      ASSERT_EQ(lines, expected) << at << ", read " << piece;
      EXPECT_EQ(scanner.labelCount(), 1) << at;
      // The name is the whole value after "Label=": "x" followed by the 150 '2' bytes.
      EXPECT_EQ(scanner.trackName("Layer"), "x" + std::string(150, '2'))
          << at;
    }
  }
}

TEST(SourceScannerTest, LabelStateLastsUntilTheNextLabelLine) {
  MemoryFileSystem files;
  files.files["src.txt"] =
      "Data=1,2\nLabel=A\nData=1,2\nother\nData=1,2\nLabel=\nData=1,2\n"
      "Label=B\nData=1,2\n";
  SourceScanner scanner(files);
  ASSERT_TRUE(scanner.open("src.txt").ok());
  std::vector<std::pair<std::string, long long>> tracks;
  SourceLine line;
  while (scanner.nextLine(&line)) {
    scanner.applyLabel(&line);
    // Only the "Data=" lines are sampled; label lines and "other" are not data lines.
    if (scanner.isDataLine(line)) {
      tracks.emplace_back(scanner.trackName("Layer"), scanner.labelCount());
    }
  }
  // The plain line "other" changes nothing. An empty "Label=" still counts, raising the count to
  // 2, and returns the name to the default until "Label=B" sets it again.
  const std::vector<std::pair<std::string, long long>> expected = {
      {"Layer", 0}, {"A", 1}, {"A", 1}, {"Layer", 2}, {"B", 3}};
  EXPECT_EQ(tracks, expected);
}

}  // namespace
