// End-to-end: names holding the characters at the edges of each length in
// UTF-8, which a Windows program carries from UTF-16 into UTF-8 and back.
#include "end_to_end.h"

namespace end_to_end {
namespace {

// The last character of each length in UTF-8 and the first of the next
// (U+007F/U+0080, U+07FF/U+0800, U+FFFF/U+10000) and the last of all
// (U+10FFFF), each in a name given and in a folder given: each source
// converts into its own track file, named with the same character. A
// character carried at the wrong length names no file, or another one.
TEST_F(EndToEndTest, ConvertsNamesAtTheEdgesOfEachEncodedLength) {
  const std::string characters[] = {
      "\x7F",              // U+007F
      "\xC2\x80",          // U+0080
      "\xDF\xBF",          // U+07FF
      "\xE0\xA0\x80",      // U+0800
      "\xEF\xBF\xBF",      // U+FFFF
      "\xF0\x90\x80\x80",  // U+10000
      "\xF4\x8F\xBF\xBF",  // U+10FFFF
  };
  const std::string source = header() + "Label=\nData=1,2\n";
  std::vector<std::string> sources;
  std::map<std::string, std::string> expected;
  for (const std::string& character : characters) {
    const std::string stem = "f/DK" + character + "x";
    sources.push_back(stem + ".txt");
    expected[stem + ".txt"] = source;
    expected[stem + ".hMOR0000.trk"] = track("RoadNum(1)", "T  N1   E2\r\n");
  }
  const std::vector<std::string> given[] = {sources, {"f"}};
  for (const std::vector<std::string>& names : given) {
    clearWork();
    for (const std::string& name : sources) put(name, source);
    EXPECT_EQ(runWith(names), 0) << names[0];
    EXPECT_EQ(output(), "") << names[0];
    EXPECT_EQ(files(), expected) << names[0];
  }
}

}  // namespace
}  // namespace end_to_end
