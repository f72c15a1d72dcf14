// End-to-end: what a conversion writes, byte for byte, whatever the source
// holds, and the track files it leaves.
#include "end_to_end.h"
#include "source_generator.h"

namespace end_to_end {
namespace {

TEST_F(EndToEndTest, ConvertsASourceByteForByte) {
  const std::string body =
      "Label=\x93\xB9\x98\x48 1\n"  // a Shift_JIS label
      "Data=(35.5,139.7),(35.6,139.8)\n"
      "not a keyword line\n"
      "Data=(36.0,140.0)\n"
      "Label=\n"
      "Data=(1.5,2.5)\n";
  const std::string expected =
      track("\x93\xB9\x98\x48 1(1)",
            "T  N35.5   E139.7\r\nT  N35.6   E139.8\r\n") +
      track("\x93\xB9\x98\x48 1(1)", "T  N36.0   E140.0\r\n") +
      track("RoadNum(2)", "T  N1.5   E2.5\r\n");
  for (const char* lineEnd : {"\n", "\r\n"}) {
    std::string source = header(lineEnd) + body;
    if (std::string(lineEnd) == "\r\n") {
      source = header(lineEnd);
      for (char c : body) source += c == '\n' ? "\r\n"s : std::string(1, c);
    }
    clearWork();
    put("DK0001.txt", source);
    ASSERT_EQ(run("DK0001.txt\n"), 0);
    EXPECT_EQ(output(), kBannerAndPrompt);
    const std::map<std::string, std::string> expectedFiles = {
        {"DK0001.txt", source}, {"DK0001.hMOR0000.trk", expected}};
    EXPECT_EQ(files(), expectedFiles)
        << "line ends " << (lineEnd[1] ? "CR LF" : "LF");
  }
}

// The sample the README converts gives the track file kept beside it.
TEST_F(EndToEndTest, ConvertsTheBundledSample) {
  const fs::path examples = TARVENIK2TRK_EXAMPLES;
  put("DK0001.txt", readFile(examples / "DK0001.txt"));
  ASSERT_EQ(run("DK0001.txt\n"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  EXPECT_EQ(files()["DK0001.hMOR0000.trk"],
            readFile(examples / "expected" / "DK0001.hMOR0000.trk"));
}

TEST_F(EndToEndTest, WritesOneEmptyFileWithoutTracks) {
  put("SK1.txt", header());
  ASSERT_EQ(run("SK1.txt"), 0);
  const std::map<std::string, std::string> expected = {
      {"SK1.txt", header()}, {"SK1.hMOR0000.trk", ""}};
  EXPECT_EQ(files(), expected);
}

TEST_F(EndToEndTest, RotatesBlockFilesEvery1000Tracks) {
  for (int count : {1000, 1001}) {
    clearWork();
    std::string source = header() + "Label=x\n";
    for (int i = 0; i < count; ++i)
      source += "Data=" + std::to_string(i) + ",0\n";
    put("KK.txt", source);
    ASSERT_EQ(run("KK.txt"), 0);
    std::map<std::string, std::string> got = files();
    ASSERT_EQ(got.size(), 3u) << count;
    std::string first, second;
    for (int i = 0; i < 1000; ++i)
      first += track("x(1)", "T  N" + std::to_string(i) + "   E0\r\n");
    if (count == 1001) second = track("x(1)", "T  N1000   E0\r\n");
    EXPECT_EQ(got["KK.hMOR0000.trk"], first);
    EXPECT_EQ(got["KK.hMOR0001.trk"], second);
  }
}

TEST_F(EndToEndTest, HandlesLinesOfAnyLengthAndTheLastLine) {
  std::string data = "Data=";
  std::string points;
  for (int i = 0; i < 2000; ++i) {
    data += "(35.123456789012345678901,139." + std::to_string(i) + "),";
    points +=
        "T  N35.123456789012345678901   E139." + std::to_string(i) + "\r\n";
  }
  const std::string label = "Label=" + std::string(500, 'L');
  put("TK.txt", header() + label + "\n" + data +
                    "\nData=7,8\x1A"
                    "Data=9,9\n");
  ASSERT_EQ(run("TK.txt"), 0);
  const std::string name(500, 'L');
  EXPECT_EQ(
      files()["TK.hMOR0000.trk"],
      track(name + "(1)", points) + track(name + "(1)", "T  N7   E8\r\n"));
}

TEST_F(EndToEndTest, WarnsAboutALoneLatitude) {
  put("DK.txt", header() + "Label=a\nData=1,2,3\n");
  ASSERT_EQ(run("DK.txt"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt + "27" + kLoneLatitude);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("a(1)", "T  N1   E2\r\n"));
}

TEST_F(EndToEndTest, ReplacesAnExistingBlockFile) {
  put("DK.txt", header());
  put("DK.hMOR0000.trk", "old content");
  ASSERT_EQ(run("DK.txt"), 0);
  EXPECT_EQ(files()["DK.hMOR0000.trk"], "");
}

// Returns true when every LF in `content` follows a CR and the content is
// empty or ends with an LF.
bool crLfLines(const std::string& content) {
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) return false;
  }
  return content.empty() || content.back() == '\n';
}

TEST_F(EndToEndTest, SurvivesBinaryGarbage) {
  std::mt19937 random(42);
  for (int round = 0; round < 3; ++round) {
    std::string garbage = header();
    for (int i = 0; i < 300000; ++i) {
      // Mostly bytes that matter to the scanner, so that the garbage holds
      // keywords and line ends too.
      static const char kBytes[] =
          "LabelData=(),\r\n\x1A\x00\x95\x5C"
          "0123456789.";
      char c = random() % 4 == 0 ? static_cast<char>(random())
                                 : kBytes[random() % (sizeof kBytes - 1)];
      if (c == '\x1A' && random() % 50 != 0) c = 'a';
      garbage += c;
    }
    garbage += round == 0 ? "Label=x\nData=1,2\n" : "";
    clearWork();
    put("GK.bin", garbage);
    EXPECT_EQ(run("GK.bin"), 0) << output();
    std::map<std::string, std::string> got = files();
    EXPECT_EQ(got["GK.bin"], garbage);
    EXPECT_EQ(got.count("GK.hMOR0000.trk"), 1u);
    for (const auto& [name, content] : got) {
      if (name != "GK.bin") {
        EXPECT_TRUE(crLfLines(content)) << name;
      }
    }
  }
}

TEST_F(EndToEndTest, KeepsAHugeLabelAndAHugeDataLine) {
  const std::string label(1 << 20, 'L');
  // One Data line of about 100 MB, written without holding it in memory.
  const long long points = 4'500'000;
  {
    std::ofstream out(work() / "SK.txt", std::ios::binary);
    out << header() << "Label=" << label << "\r\n"
        << "Data=";
    std::string chunk;
    for (long long i = 0; i < points; ++i) {
      chunk += "(35.123456,139.123456),";
      if (chunk.size() > (1 << 20)) {
        out << chunk;
        chunk.clear();
      }
    }
    out << chunk << "\r\n";
  }
  // Memory may grow with the longest line, never with the file: 512 MiB of
  // address space is room for a 100 MB line and little more. (A sanitized
  // build reserves far more address space, and so does wine.)
  const bool limitMemory = !kSanitized && kLauncher.empty();
  ASSERT_EQ(run("SK.txt", limitMemory ? "ulimit -v 524288 && " : ""), 0);
  const std::string out = readFile(work() / "SK.hMOR0000.trk");
  const std::string heading = track(label + "(1)", "");
  const std::string point = "T  N35.123456   E139.123456\r\n";
  ASSERT_EQ(out.size(), heading.size() + points * point.size());
  EXPECT_EQ(out.compare(0, heading.size(), heading), 0);
  EXPECT_EQ(out.compare(out.size() - point.size(), point.size(), point), 0);

  // With too little memory for that line the run ends with a message
  // (メモリが足りません), not a crash, and the track file of the run before
  // stays as it was.
  if (limitMemory) {
    EXPECT_EQ(run("SK.txt", "ulimit -v 65536 && "), 1);
    EXPECT_EQ(output(),
              kBannerAndPrompt + nothingReplaced(kOutOfMemory, "SK.txt"));
    EXPECT_TRUE(readFile(work() / "SK.hMOR0000.trk") == out);
    EXPECT_EQ(files().size(), 2u);
  }
}

// A deliberately plain conversion, one std::string line at a time, written
// apart from the tool's code: for well-formed sources its files must match
// the tool's byte for byte.
std::map<std::string, std::string> referenceConversion(
    const std::string& source, const std::string& stem,
    const std::string& layerName) {
  std::map<std::string, std::string> files;
  std::istringstream in(source);
  std::string line, label, current;
  bool unlabelled = true;
  long long lineNumber = 0, labels = 0, tracks = 0;
  auto blockName = [&](long long block) {
    std::string number = std::to_string(block);
    while (number.size() < 4) number = "0" + number;
    return stem + ".hMOR" + number + ".trk";
  };
  current = blockName(0);
  files[current];
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (++lineNumber <= 25) continue;
    if (line.find("Label") != std::string::npos) {
      ++labels;
      std::size_t eq = line.find('=');
      label = eq == std::string::npos ? "" : line.substr(eq + 1);
      unlabelled = label.empty();
      if (eq != std::string::npos) line.erase(eq);
    }
    if (line.find("Data") == std::string::npos) continue;
    std::string& out = files[current];
    out += "\r\nH  " + (unlabelled ? layerName : label) + "(" +
           std::to_string(labels) + ")\r\n\r\nH  Latitude     Longitude\r\n";
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line.substr(5) + ",") {
      if (std::string("=(),").find(c) != std::string::npos) {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else {
        token += c;
      }
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
      out += "T  N" + tokens[i] + "   E" + tokens[i + 1] + "\r\n";
    }
    if (++tracks % 1000 == 0) files[current = blockName(tracks / 1000)];
  }
  return files;
}

TEST_F(EndToEndTest, AGeneratedSourceMatchesAPlainLineByLineConversion) {
  for (bool crlf : {true, false}) {
    clearWork();
    SourceShape shape;
    shape.bytes = 6'000'000;
    shape.seed = crlf ? 7 : 8;
    shape.crlf = crlf;
    std::ostringstream source;
    generateSource(source, shape);
    put("RK.x.txt", source.str());
    ASSERT_EQ(run("RK.x.txt"), 0);
    std::map<std::string, std::string> expected =
        referenceConversion(source.str(), "RK", "RK");
    expected["RK.x.txt"] = source.str();
    ASSERT_GE(expected.size(), 5u);
    std::map<std::string, std::string> got = files();
    EXPECT_EQ(got.size(), expected.size());
    for (const auto& [name, content] : expected) {
      EXPECT_TRUE(got[name] == content)
          << name << (crlf ? " (CR LF)" : " (LF)");
    }
  }
}

// Each block file is closed before the next is created: a source of 40
// of them converts with 16 file descriptors.
TEST_F(EndToEndTest, ConvertsManyBlockFilesWithFewFileDescriptors) {
  if (!kLauncher.empty()) GTEST_SKIP() << "limits the native program";
  std::string source = header() + "Label=a\n";
  for (int i = 0; i < 39001; ++i) source += "Data=1,2\n";
  put("DK.txt", source);
  ASSERT_EQ(run("DK.txt", "ulimit -n 16 && "), 0);
  EXPECT_EQ(output(), kBannerAndPrompt);
  std::map<std::string, std::string> got = files();
  EXPECT_EQ(got.size(), 41u);
  EXPECT_EQ(got["DK.hMOR0039.trk"], track("a(1)", "T  N1   E2\r\n"));
}

// Block files that an earlier, longer conversion of the source left past
// the last one this run wrote stay, with a warning naming the first.
TEST_F(EndToEndTest, WarnsOfBlockFilesLeftByALongerEarlierRun) {
  std::string longer = header() + "Label=a\n";
  for (int i = 0; i < 1500; ++i) longer += "Data=1,2\n";
  put("DK.txt", longer);
  ASSERT_EQ(run("DK.txt"), 0);
  const std::string second = files()["DK.hMOR0001.trk"];
  put("DK.txt", header() + "Label=b\nData=3,4\n");
  ASSERT_EQ(run("DK.txt"), 0);
  EXPECT_EQ(output(), kBannerAndPrompt + message(kRemains, "DK.hMOR0001.trk"));
  EXPECT_EQ(files()["DK.hMOR0000.trk"], track("b(1)", "T  N3   E4\r\n"));
  EXPECT_EQ(files()["DK.hMOR0001.trk"], second);
  // Named on the command line, the same.
  EXPECT_EQ(runWith({"DK.txt"}), 0);
  EXPECT_EQ(output(), message(kRemains, "DK.hMOR0001.trk"));
}

}  // namespace
}  // namespace end_to_end
