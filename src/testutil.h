// What the tests share: the tool's texts as the bytes that reach a pipe
// (Shift_JIS), written out here in UTF-8 apart from the program's own copy
// and converted by shiftJis() below, and the pieces of sources and track
// files that the tests build their cases of.
#ifndef TARVENIK2TRK_TESTUTIL_H_
#define TARVENIK2TRK_TESTUTIL_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "file_system.h"

namespace testutil {

// The characters of the texts below other than ASCII and kana, with their
// Shift_JIS (code page 932) bytes.
inline constexpr std::pair<char32_t, std::string_view> kShiftJisCharacters[] =
    {
        {U'、', "\x81\x41"}, {U'ー', "\x81\x5B"}, {U'～', "\x81\x60"},
        {U'了', "\x97\xB9"}, {U'作', "\x8D\xEC"}, {U'入', "\x93\xFC"},
        {U'前', "\x91\x4F"}, {U'力', "\x97\xCD"}, {U'名', "\x96\xBC"},
        {U'回', "\x89\xF1"}, {U'変', "\x95\xCF"}, {U'度', "\x93\x78"},
        {U'成', "\x90\xAC"}, {U'押', "\x89\x9F"}, {U'換', "\x8A\xB7"},
        {U'書', "\x8F\x91"}, {U'残', "\x8E\x63"}, {U'目', "\x96\xDA"},
        {U'終', "\x8F\x49"}, {U'経', "\x8C\x6F"}, {U'緯', "\x88\xDC"},
        {U'行', "\x8D\x73"}, {U'読', "\x93\xC7"}, {U'足', "\x91\xAB"},
        {U'込', "\x8D\x9E"}, {U'重', "\x8F\x64"}, {U'開', "\x8A\x4A"},
        {U'飛', "\x94\xF2"}, {U'。', "\x81\x42"}, {U'置', "\x92\x75"},
        {U'他', "\x91\xBC"}, {U'待', "\x91\xD2"},
};

/// Returns the Shift_JIS bytes of `utf8`, which holds ASCII, hiragana
/// (ぁ to ん), katakana (ァ to ヶ) and kShiftJisCharacters; stops the tests
/// with a message at any other character, a mistake of the test.
inline std::string shiftJis(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes += utf8[i++];
      continue;
    }
    // Two- and three-byte characters: all that the texts hold.
    const std::size_t length = lead >= 0xE0 ? 3 : 2;
    char32_t code = lead & (length == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    // The kana follow one another in both; katakana skip 0x837F.
    unsigned twoBytes = 0;
    if (code >= U'ぁ' && code <= U'ん') {
      twoBytes = 0x829F + (code - U'ぁ');
    } else if (code >= U'ァ' && code <= U'ヶ') {
      twoBytes = 0x8340 + (code - U'ァ');
      if (twoBytes >= 0x837F) ++twoBytes;
    }
    if (twoBytes != 0) {
      bytes += static_cast<char>(twoBytes >> 8);
      bytes += static_cast<char>(twoBytes & 0xFF);
      continue;
    }
    bool found = false;
    for (const auto& [character, sjis] : kShiftJisCharacters) {
      if (character == code) {
        bytes += sjis;
        found = true;
        break;
      }
    }
    if (!found) {
      std::fprintf(stderr, "testutil::shiftJis: U+%04X is not in its table\n",
                   static_cast<unsigned>(code));
      std::abort();
    }
  }
  return bytes;
}

// The banner, then the prompt.
inline const std::string kBanner =
    shiftJis("tarvenikで作成したファイルからtrkデータを作成します\r\n");
inline const std::string kPrompt = "Input file >>";

// The starts of the messages that name a file, before the name; each ends
// with ")" and CR LF after it (see message()).
// The file cannot be opened.
inline const std::string kCannotOpen = shiftJis("ファイルが開けません(");
// A folder holds no source, or a pattern matches nothing.
inline const std::string kNoSource = shiftJis("変換するファイルがありません(");
// The source would write the block files of an earlier one; see
// sameTrackFiles().
inline const std::string kSameTrackFiles =
    shiftJis("トラックファイル名が重なるため変換しません(");
// The file cannot be read.
inline const std::string kCannotRead = shiftJis("ファイルが読めません(");
// The file cannot be created.
inline const std::string kCannotCreate = shiftJis("ファイルが作成できません(");
// The file cannot be written.
inline const std::string kCannotWrite = shiftJis("ファイルに書き込めません(");
// A track file would be a source of the run.
inline const std::string kIsSource =
    shiftJis("入力ファイルには書き込めません(");
// A new block file cannot take the place of the earlier one.
inline const std::string kCannotReplace =
    shiftJis("ファイルを置き換えられません(");
// There is not enough memory.
inline const std::string kOutOfMemory = shiftJis("メモリが足りません(");
// A block file of an earlier run remains.
inline const std::string kRemains =
    shiftJis("前回の変換のファイルが残っています(");
// The source was converted.
inline const std::string kConverted = shiftJis("変換しました(");
// Another run writes the same block files; this one waits.
inline const std::string kWaiting =
    shiftJis("他の変換がこのトラックファイルを書き終えるのを待っています(");

// After a line number: the lone latitude at the end of that line was left
// out.
inline const std::string kLoneLatitude =
    shiftJis("行目: 経度のない緯度を飛ばしました\r\n");
// Press Enter to end.
inline const std::string kPressEnter =
    shiftJis("Enterキーを押すと終了します\r\n");

/// Returns the usage that --help writes, its lines ending with `lineEnd`
/// (the system's: LF on POSIX, CR LF on Windows).
inline std::string usage(const std::string& lineEnd) {
  const char* const kLines[] = {
      "Usage: tarvenik2trk [name...]",
      "Converts each source file written by tarvenik into track files beside",
      "it, 1000 tracks to a file: DK0001.txt gives DK0001.hMOR0000.trk and",
      "onward. A name that is a folder stands for every .txt file directly in",
      "it; on Windows \"*\" and \"?\" in a name match file names. Without names",
      "it asks for one at its prompt.",
      "",
      "  --help     show this text (on Windows also /?)",
      "  --version  show the version",
      "  --         take every argument after it as a name",
      "",
      "Exit status: 0 when every source was converted, 1 when a source could",
      "not be converted, -1 (255) when a track file could not be written."};
  std::string text;
  for (const char* line : kLines) text += line + lineEnd;
  return text;
}

/// Returns the message that begins with `start` (kCannotOpen, ...) for the
/// file `name`.
inline std::string message(const std::string& start, const std::string& name) {
  return start + name + ")\r\n";
}

/// Returns the message that begins with `start` for the file `name` of a
/// conversion that failed and left the earlier block files as they were.
inline std::string nothingReplaced(const std::string& start,
                                   const std::string& name) {
  return start + name + ")" + shiftJis("。トラックファイルは置き換えていません") +
         "\r\n";
}

/// Returns the message that the source `later` is not converted, since it
/// would write the block files of `earlier`: their names with "、" between.
inline std::string sameTrackFiles(const std::string& later,
                                  const std::string& earlier) {
  return kSameTrackFiles + later + shiftJis("、") + earlier + ")\r\n";
}

/// Returns the summary line of a converted source: "変換しました(" source
/// "): " the block files ("～" between the first and the last) "、" the
/// number of tracks "トラック".
inline std::string converted(const std::string& source,
                             const std::string& blockFiles, long long tracks) {
  return kConverted + source + "): " + blockFiles + shiftJis("、") +
         std::to_string(tracks) + shiftJis("トラック\r\n");
}

/// The "～" between the first and the last block file of a summary.
inline const std::string kThrough = shiftJis("～");

/// Returns the 25 header lines of a source, each ending with `lineEnd`;
/// they hold "Label" and "Data", which count for nothing there.
inline std::string header(const char* lineEnd = "\n") {
  std::string text;
  for (int i = 1; i <= 25; ++i) {
    text +=
        "tarvenik header " + std::to_string(i) + " Label=h Data=1,2" + lineEnd;
  }
  return text;
}

/// Returns a track as a block file holds it: its heading ("name(number)")
/// and the column line, then `points`.
inline std::string track(const std::string& heading,
                         const std::string& points) {
  return "\r\nH  " + heading + "\r\n\r\nH  Latitude     Longitude\r\n" + points;
}

// A file whose every step goes well; a test overrides the steps it watches
// or makes fail.
class SucceedingFile : public WritableFile {
 public:
  bool write(const char*, std::size_t) override { return true; }
  bool finish() override { return true; }
  bool sync() override { return true; }
  bool keep() override { return true; }
  bool commit() override { return true; }
  bool revert() override { return true; }
  FileIdentity identity() const override { return {}; }
  int error() const override { return 0; }
};

}  // namespace testutil

#endif  // TARVENIK2TRK_TESTUTIL_H_
