#include "point_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_system.h"
#include "output_buffer.h"
#include "source_line.h"
#include "testutil.h"
#include "vector_path.h"

namespace {

// The sizes of the coordinate texts: either side of the sizes the writer
// copies at once (16 and 32 bytes), of 64 (a block of the splitter, and a
// size a writer might copy), and several thousand. A text of 0 bytes is an
// empty field: no token, so the texts around it pair up anew.
constexpr std::size_t kSizes[] = {0,  1,  2,  3,  15, 16,   17,  31,
                                  32, 33, 63, 64, 65, 4096, 5001};

// A latitude of `size` bytes: "35." and then digits, each unlike its
// neighbours, so that a byte left out or copied to the wrong place shows.
std::string latitudeText(std::size_t size) {
  std::string text = "35.";
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += static_cast<char>('0' + i % 10);
  }
  text.resize(size);
  return text;
}

// A longitude of `size` bytes: "-139." and then digits counting down.
std::string longitudeText(std::size_t size) {
  std::string text = "-139.";
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += static_cast<char>('9' - i % 10);
  }
  text.resize(size);
  return text;
}

// The point line of a pair, from the format "T  N%s   E%s\n" with CR LF.
std::string pointLine(const std::string& latitude,
                      const std::string& longitude) {
  return "T  N" + latitude + "   E" + longitude + "\r\n";
}

enum class Where { kStart, kMiddle, kEnd };

const char* nameOf(Where where) {
  switch (where) {
    case Where::kStart:
      return "start";
    case Where::kMiddle:
      return "middle";
    case Where::kEnd:
      return "end";
  }
  return "?";
}

// A Data line and the point lines it must give.
struct DataLine {
  // The line, followed by padding as a source line is (bytes of no text,
  // which a copy too long would show).
  std::string padded;
  // The bytes of the line itself.
  std::size_t size = 0;
  // Its point lines.
  std::string points;
  // The bytes of the point lines of the pairs before the one tested.
  std::size_t before = 0;
  // False when a lone latitude is left at the end.
  bool complete = true;
};

// Returns the Data line that holds the pair `latitude`, `longitude` at the
// start, in the middle or at the end of other pairs, each pair in brackets
// as tarvenik writes them, but at the end without: its last text ends the
// line. A long line has a run of delimiters, which give no point line, to
// make it longer than an eighth of the buffer, after the pairs (at the end:
// before them).
DataLine dataLine(const std::string& latitude, const std::string& longitude,
                  Where where, bool isLong) {
  std::vector<std::string> fields;
  if (where != Where::kStart) fields = {"5", "6", "-35.6", "139.8"};
  const std::size_t fieldsBefore = fields.size();
  fields.push_back(latitude);
  fields.push_back(longitude);
  if (where != Where::kEnd) {
    for (const char* field : {"35.7", "-139.9", "7", "8"}) {
      fields.push_back(field);
    }
  }
  std::string body;
  for (std::size_t i = 0; i < fields.size(); i += 2) {
    body += where == Where::kEnd && i + 2 == fields.size()
                ? fields[i] + "," + fields[i + 1]
                : "(" + fields[i] + "," + fields[i + 1] + "),";
  }
  DataLine line;
  // A run of delimiters counts as one, so an empty field is no token; the
  // tokens are taken two by two.
  std::vector<std::string> tokens;
  for (const std::string& field : fields) {
    if (!field.empty()) tokens.push_back(field);
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
    line.points += pointLine(tokens[i], tokens[i + 1]);
    if (i + 1 < fieldsBefore) line.before = line.points.size();
  }
  line.complete = tokens.size() % 2 == 0;
  std::string run;
  if (isLong) {
    for (std::size_t i = 0; i <= OutputBuffer::kSize / 8; ++i) {
      run += "),(=,\n"[i % 6];
    }
  }
  line.padded = "Data=" + (where == Where::kEnd ? run + body : body + run);
  line.size = line.padded.size();
  line.padded.append(SourceLine::kPadding, '~');
  return line;
}

// The file the tests' output buffer writes to: it keeps what comes after
// the bytes it is told to pass over.
class Sink final : public testutil::SucceedingFile {
 public:
  // Starts anew, passing over the first `passed` bytes.
  void start(std::size_t passed) {
    passed_ = passed;
    size_ = 0;
    kept_.clear();
  }
  bool write(const char* data, std::size_t size) override {
    const std::size_t pass =
        size_ < passed_ ? std::min(size, passed_ - size_) : std::size_t{0};
    kept_.append(data + pass, size - pass);
    size_ += size;
    return true;
  }

  // All the bytes written since start().
  std::size_t size() const { return size_; }
  // The bytes written after those passed over.
  const std::string& kept() const { return kept_; }

 private:
  std::size_t passed_ = 0;
  std::size_t size_ = 0;
  std::string kept_;
};

// The byte the buffer is filled with before a line: no text holds it, so a
// byte of a point line that the writer leaves unwritten shows as it.
constexpr char kUnwritten = '#';
// The bytes of the filler before a line that are compared too.
constexpr std::size_t kFillerShown = 64;

// The name of the path this test program takes.
const char* pathName() {
  switch (vectorPath()) {
    case VectorPath::kAvx2:
      return "avx2";
    case VectorPath::kSsse3:
      return "ssse3";
    case VectorPath::kPlain:
      return "plain";
  }
  return "?";
}

// Writes the tests' Data lines with a PointWriter (on the path of this
// test program, see CMakeLists.txt) into one output buffer, after a filler
// that leaves a chosen room in it, and compares the bytes written.
class PointWriterTest : public testing::Test {
 protected:
  void SetUp() override { RecordProperty("path", pathName()); }

  // Writes `line` when `left` bytes of room are left in the output buffer
  // and returns what is wrong, or "" when the file holds the filler and
  // the point lines, exact to the byte, and the writer tells of a lone
  // latitude as it must.
  std::string check(const DataLine& line, std::size_t left) {
    const std::size_t filler = OutputBuffer::kSize - left;
    const std::size_t shown = std::min(filler, kFillerShown);
    sink_.start(filler - shown);
    out_.open(&sink_, "points");
    // After a close the buffer is empty, its cursor at its start.
    char* const start = out_.cursor();
    if (static_cast<std::size_t>(out_.limit() - start) != OutputBuffer::kSize) {
      return "the buffer grew";
    }
    out_.room(filler);
    // The point lines come after the filler or, after a flush, from the
    // start of the buffer: those bytes, and the filler's last ones, are
    // set to kUnwritten, so that none is left as an earlier case wrote it.
    const std::size_t reach = line.points.size() + 256;
    std::memset(start, kUnwritten, std::min(reach, OutputBuffer::kSize));
    std::memset(start + filler - shown, kUnwritten,
                std::min(shown + reach, OutputBuffer::kSize - filler + shown));
    const bool complete =
        writer_.write(out_, std::string_view(line.padded.data(), line.size));
    if (!out_.close().ok()) return "the close failed";
    std::string wrong;
    if (complete != line.complete) {
      wrong =
          complete ? "no lone latitude told of; " : "a lone latitude told of; ";
    }
    const std::string expected = std::string(shown, kUnwritten) + line.points;
    const std::string& kept = sink_.kept();
    if (sink_.size() != filler + line.points.size() || kept != expected) {
      const std::size_t at = static_cast<std::size_t>(
          std::mismatch(expected.begin(), expected.end(), kept.begin(),
                        kept.end())
              .first -
          expected.begin());
      const std::size_t from = at < 24 ? 0 : at - 24;
      wrong +=
          "the file holds " + std::to_string(sink_.size()) + " bytes for " +
          std::to_string(filler + line.points.size()) +
          "; of those after the filler's first " +
          std::to_string(filler - shown) + ", from byte " +
          std::to_string(from) + " (the first wrong " + std::to_string(at) +
          ") expected " + testing::PrintToString(expected.substr(from, 64)) +
          ", got " +
          testing::PrintToString(kept.substr(std::min(from, kept.size()), 64));
    }
    return wrong;
  }

  // Checks the Data lines of the pairs of texts of `pairs` (sizes),
  // short lines or long ones, the pair at the start, in the middle and at
  // the end of the line, each with each room of `rooms(line, the sizes of
  // the pair's texts together)` left in the buffer; reports the first few
  // wrong cases.
  template <typename Rooms>
  void checkAll(const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                bool isLong, Rooms rooms) {
    int failures = 0;
    for (const auto& [latitudeSize, longitudeSize] : pairs) {
      const std::string latitude = latitudeText(latitudeSize);
      const std::string longitude = longitudeText(longitudeSize);
      for (Where where : {Where::kStart, Where::kMiddle, Where::kEnd}) {
        const DataLine line = dataLine(latitude, longitude, where, isLong);
        ASSERT_EQ(line.size > OutputBuffer::kSize / 8, isLong);
        for (std::size_t left : rooms(line, latitudeSize + longitudeSize)) {
          const std::string wrong = check(line, left);
          if (wrong.empty()) continue;
          ADD_FAILURE() << "On the " << pathName() << " path, latitude of "
                        << latitudeSize << " bytes, longitude of "
                        << longitudeSize << " bytes, at the " << nameOf(where)
                        << " of a " << (isLong ? "long" : "short")
                        << " line of " << line.size << " bytes, " << left
                        << " bytes left in the buffer: " << wrong;
          ASSERT_LT(++failures, 10) << "and more";
        }
      }
    }
  }

  PointWriter writer_;
  OutputBuffer out_;
  Sink sink_;
};

// Every two sizes of kSizes, for the latitude and the longitude.
std::vector<std::pair<std::size_t, std::size_t>> everyTwoSizes() {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t latitude : kSizes) {
    for (std::size_t longitude : kSizes)
      pairs.emplace_back(latitude, longitude);
  }
  return pairs;
}

// Each size of kSizes for the latitude, for the longitude (the other text
// of 1 byte) and for both.
std::vector<std::pair<std::size_t, std::size_t>> eachSize() {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t size : kSizes) {
    pairs.emplace_back(size, 1);
    if (size != 1) pairs.emplace_back(1, size);
    if (size != 1) pairs.emplace_back(size, size);
  }
  return pairs;
}

// Adds the rooms from `low` to `high` to `rooms`: all of them when they are
// few, else those within 96 bytes of either end.
void addRooms(std::vector<std::size_t>& rooms, std::size_t low,
              std::size_t high) {
  high = std::min(high, OutputBuffer::kSize);
  for (std::size_t left = low; left <= high; ++left) {
    if (high - low > 512 && left == low + 96) left = high - 96;
    rooms.push_back(left);
  }
}

// Lines of at most an eighth of the buffer, for which the writer may make
// room for up to four times the line (and a little more) first, with texts
// of every two sizes. The room left before the line sweeps past that, so
// that the end of the buffer falls at every place in the point lines and
// on either side of a flush before them; the line also comes at the start
// and in the middle of the buffer.
TEST_F(PointWriterTest, WritesTextsOfEverySizeInShortLinesExactly) {
  checkAll(everyTwoSizes(), false, [](const DataLine& line, std::size_t) {
    std::vector<std::size_t> rooms;
    addRooms(rooms, 0, 4 * line.size + 128);
    // Where the point lines just fit, for the lines with long texts.
    if (line.points.size() > 128) {
      addRooms(rooms, line.points.size() - 64, line.points.size() + 64);
    }
    rooms.push_back(OutputBuffer::kSize / 2 + 1);
    rooms.push_back(OutputBuffer::kSize);
    return rooms;
  });
}

// Lines longer than an eighth of the buffer, whose point lines the writer
// fits one by one into the room left. Each is some 128 KiB of delimiters
// to split, so the texts are fewer than for short lines: of each size for
// the latitude, the longitude and both. The end of the buffer falls at
// every place from the start of the point line of the pair tested (of at
// most `texts` bytes of texts and 12 more) to 96 bytes past it, and at the
// very start of the line; the line also comes at the start and in the
// middle of the buffer.
TEST_F(PointWriterTest, WritesTextsOfEachSizeInLongLinesExactly) {
  checkAll(eachSize(), true, [](const DataLine& line, std::size_t texts) {
    std::vector<std::size_t> rooms;
    addRooms(rooms, 0, 3);
    addRooms(rooms, line.before, line.before + texts + 12 + 96);
    rooms.push_back(OutputBuffer::kSize / 2 + 1);
    rooms.push_back(OutputBuffer::kSize);
    return rooms;
  });
}

}  // namespace
