// The tool's own texts: the banner, the prompt, the messages and the usage.
// The Japanese ones are Shift_JIS (code page 932) bytes, written as they
// are to pipes and files and shown in its own characters by a terminal or
// a console (see console.h). A message that names a file is its start, the
// name, and kMessageEnd; a failure's ends as kNameEnd, kNothingReplaced
// where that applies, the system's reason (at a terminal) and kLineEnd.
#ifndef TARVENIK2TRK_TEXTS_H_
#define TARVENIK2TRK_TEXTS_H_

#include <string_view>

namespace texts {

// "tarvenikで作成したファイルからtrkデータを作成します" and CR LF.
inline constexpr std::string_view kBanner =
    "tarvenik\x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xBD\x83t\x83@\x83\x43\x83"
    "\x8B\x82\xA9\x82\xE7trk\x83\x66\x81[\x83^\x82\xF0\x8D\xEC\x90\xAC\x82"
    "\xB5\x82\xDC\x82\xB7\r\n";
inline constexpr std::string_view kPrompt = "Input file >>";

// "ファイルが開けません(" ... ")": the file cannot be opened.
inline constexpr std::string_view kCannotOpen =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1(";
// "ファイルが読めません(" ... ")": the file cannot be read.
inline constexpr std::string_view kCannotRead =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82"
    "\xF1(";
// "ファイルが作成できません(" ... ")": the file cannot be created.
inline constexpr std::string_view kCannotCreate =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "ファイルに書き込めません(" ... ")": the file cannot be written.
inline constexpr std::string_view kCannotWrite =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "入力ファイルには書き込めません(" ... ")": the source cannot be written.
inline constexpr std::string_view kIsSource =
    "\x93\xFC\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x82\xCD\x8F\x91\x82"
    "\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1(";
// "メモリが足りません(" ... ")": there is not enough memory.
inline constexpr std::string_view kOutOfMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82"
    "\xF1(";
// "<n>行目: 経度のない緯度を飛ばしました": line n's lone latitude was skipped.
inline constexpr std::string_view kLoneLatitude =
    "\x8Ds\x96\xDA: \x8Co\x93x\x82\xCC\x82\xC8\x82\xA2\x88\xDC\x93x\x82\xF0"
    "\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB5\x82\xBD\r\n";
// "Enterキーを押すと終了します" and CR LF: press Enter to end.
inline constexpr std::string_view kPressEnter =
    "Enter\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x8FI\x97\xB9\x82\xB5"
    "\x82\xDC\x82\xB7\r\n";

// "変換しました(" ... "): ": the source was converted.
inline constexpr std::string_view kConverted =
    "\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD(";
// "～" between the first and the last block file, "、" before the count of
// tracks, and "トラック" with CR LF after it.
inline constexpr std::string_view kThrough = "\x81`";
inline constexpr std::string_view kComma = "\x81\x41";
inline constexpr std::string_view kTracks = "\x83g\x83\x89\x83\x62\x83N\r\n";
// "前回の変換のファイルが残っています(" ... ")": a block file of an earlier
// run remains past the last one this run wrote.
inline constexpr std::string_view kRemains =
    "\x91O\x89\xF1\x82\xCC\x95\xCF\x8A\xB7\x82\xCC\x83t\x83@\x83\x43\x83\x8B"
    "\x82\xAA\x8E\x63\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7(";

// "他の変換がこのトラックファイルを書き終えるのを待っています(" ... ")":
// another run is writing the same block files, and this one waits for it;
// shown at a terminal or a console alone.
inline constexpr std::string_view kWaiting =
    "\x91\xBC\x82\xCC\x95\xCF\x8A\xB7\x82\xAA\x82\xB1\x82\xCC\x83\x67\x83\x89"
    "\x83\x62\x83\x4E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB"
    "\x8F\x49\x82\xA6\x82\xE9\x82\xCC\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2"
    "\x82\xDC\x82\xB7(";

// "変換するファイルがありません(" ... ")": a folder holds no source, or a
// pattern matches nothing.
inline constexpr std::string_view kNoSource =
    "\x95\xCF\x8A\xB7\x82\xB7\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x82\xAA"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(";
// "トラックファイル名が重なるため変換しません(" later "、" earlier ")": the
// later source would write the block files of the earlier one, and is not
// converted.
inline constexpr std::string_view kSameTrackFiles =
    "\x83g\x83\x89\x83\x62\x83N\x83t\x83@\x83\x43\x83\x8B\x96\xBC\x82\xAA"
    "\x8F\x64\x82\xC8\x82\xE9\x82\xBD\x82\xDF\x95\xCF\x8A\xB7\x82\xB5\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "ファイルを置き換えられません(" ... ")": a finished block file cannot take
// the place of the earlier one of its name.
inline constexpr std::string_view kCannotReplace =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x28";
// "。トラックファイルは置き換えていません" after the ")" of a failure's
// message: the source's earlier block files were all left as they were.
inline constexpr std::string_view kNothingReplaced =
    "\x81\x42\x83\x67\x83\x89\x83\x62\x83\x4E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// ")" alone, before kNothingReplaced.
inline constexpr std::string_view kNameEnd = ")";
// CR LF, the end of a message.
inline constexpr std::string_view kLineEnd = "\r\n";
// ")" and CR LF: the end of every message that names a file.
inline constexpr std::string_view kMessageEnd = ")\r\n";

// ": " before the system's reason, at the end of a failure's message at a
// terminal or a console.
inline constexpr std::string_view kReasonStart = ": ";
// "..." after the start of a name too long to be shown whole.
inline constexpr std::string_view kCut = "...";

// The usage and the version, in ASCII. Unlike the texts above, which are
// the same bytes everywhere, their lines end as the system's text files
// do: LF on POSIX, CR LF on Windows (see systemLineEnd()).
inline constexpr std::string_view kUsage =
    "Usage: tarvenik2trk [name...]\n"
    "Converts each source file written by tarvenik into track files beside\n"
    "it, 1000 tracks to a file: DK0001.txt gives DK0001.hMOR0000.trk and\n"
    "onward. A name that is a folder stands for every .txt file directly in\n"
    "it; on Windows \"*\" and \"?\" in a name match file names. Without names\n"
    "it asks for one at its prompt.\n"
    "\n"
    "  --help     show this text (on Windows also /?)\n"
    "  --version  show the version\n"
    "  --         take every argument after it as a name\n"
    "\n"
    "Exit status: 0 when every source was converted, 1 when a source could\n"
    "not be converted, -1 (255) when a track file could not be written.\n";
inline constexpr std::string_view kVersion = "tarvenik2trk " TARVENIK2TRK_VERSION "\n";

}  // namespace texts

#endif  // TARVENIK2TRK_TEXTS_H_
