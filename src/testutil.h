// What the tests share: the tool's texts as the bytes that reach a pipe
// (Shift_JIS), written out here apart from the program's own copy, and the
// pieces of sources and track files that the tests build their cases of.
#ifndef TARVENIK2TRK_TESTUTIL_H_
#define TARVENIK2TRK_TESTUTIL_H_

#include <string>

namespace testutil {

// "tarvenikで作成したファイルからtrkデータを作成します" and CR LF.
inline const std::string kBanner =
    "tarvenik\x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xBD\x83t\x83@\x83\x43\x83"
    "\x8B\x82\xA9\x82\xE7trk\x83\x66\x81[\x83^\x82\xF0\x8D\xEC\x90\xAC\x82"
    "\xB5\x82\xDC\x82\xB7\r\n";
inline const std::string kPrompt = "Input file >>";

// The starts of the messages that name a file, before the name; each ends
// with ")" and CR LF after it (see message()).
// "ファイルが開けません(": the file cannot be opened.
inline const std::string kCannotOpen =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1(";
// "変換するファイルがありません(": a folder holds no source, or a pattern
// matches nothing.
inline const std::string kNoSource =
    "\x95\xCF\x8A\xB7\x82\xB7\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x82\xAA"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(";
// "トラックファイル名が重なるため変換しません(": the source would write the
// block files of an earlier one; see sameTrackFiles().
inline const std::string kSameTrackFiles =
    "\x83g\x83\x89\x83\x62\x83N\x83t\x83@\x83\x43\x83\x8B\x96\xBC\x82\xAA"
    "\x8F\x64\x82\xC8\x82\xE9\x82\xBD\x82\xDF\x95\xCF\x8A\xB7\x82\xB5\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "ファイルが読めません(": the file cannot be read.
inline const std::string kCannotRead =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82"
    "\xF1(";
// "ファイルが作成できません(": the file cannot be created.
inline const std::string kCannotCreate =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "ファイルに書き込めません(": the file cannot be written.
inline const std::string kCannotWrite =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "入力ファイルには書き込めません(": a track file would be the source.
inline const std::string kIsSource =
    "\x93\xFC\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x82\xCD\x8F\x91\x82"
    "\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1(";
// "メモリが足りません(": there is not enough memory.
inline const std::string kOutOfMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82"
    "\xF1(";
// "前回の変換のファイルが残っています(": a block file of an earlier run
// remains.
inline const std::string kRemains =
    "\x91O\x89\xF1\x82\xCC\x95\xCF\x8A\xB7\x82\xCC\x83t\x83@\x83\x43\x83\x8B"
    "\x82\xAA\x8E\x63\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7(";
// "変換しました(": the source was converted.
inline const std::string kConverted =
    "\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD(";

// "行目: 経度のない緯度を飛ばしました" and CR LF, after a line number: the
// lone latitude at the end of that line was left out.
inline const std::string kLoneLatitude =
    "\x8Ds\x96\xDA: \x8Co\x93x\x82\xCC\x82\xC8\x82\xA2\x88\xDC\x93x\x82\xF0"
    "\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB5\x82\xBD\r\n";
// "Enterキーを押すと終了します" and CR LF: press Enter to end.
inline const std::string kPressEnter =
    "Enter\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x8FI\x97\xB9\x82\xB5"
    "\x82\xDC\x82\xB7\r\n";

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

/// Returns the message that the source `later` is not converted, since it
/// would write the block files of `earlier`: their names with "、" between.
inline std::string sameTrackFiles(const std::string& later,
                                  const std::string& earlier) {
  return kSameTrackFiles + later + "\x81\x41" + earlier + ")\r\n";
}

/// Returns the summary line of a converted source: "変換しました(" source
/// "): " the block files ("～" between the first and the last) "、" the
/// number of tracks "トラック".
inline std::string converted(const std::string& source,
                             const std::string& blockFiles, long long tracks) {
  return kConverted + source + "): " + blockFiles + "\x81\x41" +
         std::to_string(tracks) + "\x83g\x83\x89\x83\x62\x83N\r\n";
}

/// The "～" between the first and the last block file of a summary.
inline const std::string kThrough = "\x81`";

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

}  // namespace testutil

#endif  // TARVENIK2TRK_TESTUTIL_H_
