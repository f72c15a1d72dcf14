#include "conversion_driver.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <utility>

#include "source_scanner.h"
#include "track_file_set.h"

namespace {

// The tool's own words. The Japanese ones are Shift_JIS (code page 932)
// bytes: written as they are to pipes and files, and shown in its own
// characters by a terminal or a console (see console.h).

// "tarvenikで作成したファイルからtrkデータを作成します" and CR LF.
constexpr std::string_view kBanner =
    "tarvenik\x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xBD\x83t\x83@\x83\x43\x83"
    "\x8B\x82\xA9\x82\xE7trk\x83\x66\x81[\x83^\x82\xF0\x8D\xEC\x90\xAC\x82"
    "\xB5\x82\xDC\x82\xB7\r\n";
constexpr std::string_view kPrompt = "Input file >>";

// "ファイルが開けません(" ... ")": the file cannot be opened.
constexpr std::string_view kCannotOpen =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1(";
// "ファイルが読めません(" ... ")": the file cannot be read.
constexpr std::string_view kCannotRead =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82"
    "\xF1(";
// "ファイルが作成できません(" ... ")": the file cannot be created.
constexpr std::string_view kCannotCreate =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "ファイルに書き込めません(" ... ")": the file cannot be written.
constexpr std::string_view kCannotWrite =
    "\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82"
    "\xDC\x82\xB9\x82\xF1(";
// "入力ファイルには書き込めません(" ... ")": the source cannot be written.
constexpr std::string_view kIsSource =
    "\x93\xFC\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xC9\x82\xCD\x8F\x91\x82"
    "\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1(";
// "メモリが足りません(" ... ")": there is not enough memory.
constexpr std::string_view kOutOfMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82"
    "\xF1(";
// "<n>行目: 経度のない緯度を飛ばしました": line n's lone latitude was skipped.
constexpr std::string_view kLoneLatitude =
    "\x8Ds\x96\xDA: \x8Co\x93x\x82\xCC\x82\xC8\x82\xA2\x88\xDC\x93x\x82\xF0"
    "\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB5\x82\xBD\r\n";
// "Enterキーを押すと終了します" and CR LF: press Enter to end.
constexpr std::string_view kPressEnter =
    "Enter\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x8FI\x97\xB9\x82\xB5"
    "\x82\xDC\x82\xB7\r\n";

// "変換しました(" ... "): ": the source was converted.
constexpr std::string_view kConverted =
    "\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD(";
// "～" between the first and the last block file, "、" before the count of
// tracks, and "トラック" with CR LF after it.
constexpr std::string_view kThrough = "\x81`";
constexpr std::string_view kComma = "\x81\x41";
constexpr std::string_view kTracks = "\x83g\x83\x89\x83\x62\x83N\r\n";
// "前回の変換のファイルが残っています(" ... ")": a block file of an earlier
// run remains past the last one this run wrote.
constexpr std::string_view kRemains =
    "\x91O\x89\xF1\x82\xCC\x95\xCF\x8A\xB7\x82\xCC\x83t\x83@\x83\x43\x83\x8B"
    "\x82\xAA\x8E\x63\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7(";

constexpr std::string_view kUsage =
    "Usage: tarvenik2trk [name...]\r\n"
    "Converts each source file written by tarvenik into track files beside\r\n"
    "it, 1000 tracks to a file: DK0001.txt gives DK0001.hMOR0000.trk and\r\n"
    "onward. A name that is a folder stands for every .txt file directly in\r\n"
    "it; on Windows \"*\" and \"?\" in a name match file names. Without names\r\n"
    "it asks for one at its prompt.\r\n"
    "\r\n"
    "  --help     show this text (on Windows also /?)\r\n"
    "  --version  show the version\r\n"
    "  --         take every argument after it as a name\r\n"
    "\r\n"
    "Exit status: 0 when every source was converted, 1 when a source could\r\n"
    "not be converted, -1 (255) when a track file could not be written.\r\n";
constexpr std::string_view kVersion =
    "tarvenik2trk " TARVENIK2TRK_VERSION "\r\n";

// Returns `number` in decimal.
std::string decimal(long long number) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return std::string(digits, end);
}

// What a run that ends with a status says, and the exit status it ends with.
struct Outcome {
  std::string_view messageStart;  // before the file name; empty for kOk
  int exitStatus;
};

// Returns the outcome of `code`: 0 when converted, -1 when a track file
// could not be created or written, 1 for every failure with the source.
Outcome outcomeOf(Status::Code code) {
  switch (code) {
    case Status::kOk:
      return {{}, 0};
    case Status::kCannotOpen:
      return {kCannotOpen, 1};
    case Status::kCannotRead:
      return {kCannotRead, 1};
    case Status::kCannotCreate:
      return {kCannotCreate, -1};
    case Status::kCannotWrite:
      return {kCannotWrite, -1};
    case Status::kIsSource:
      return {kIsSource, 1};
    case Status::kOutOfMemory:
      return {kOutOfMemory, 1};
  }
  return {{}, 1};  // no code is left out above (-Wswitch says so)
}

// Returns the exit status of a run of which two parts ended with `a` and
// `b`: the more serious, an output failure (-1) over a failure with a
// source (1) over success (0).
int moreSerious(int a, int b) {
  if (a == -1 || b == -1) return -1;
  return a > b ? a : b;
}

// Returns true when `name` ends in ".txt", in either case, after a name.
bool isTextFile(std::string_view name) {
  constexpr std::string_view kExtension = ".txt";
  if (name.size() <= kExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    const char c = end[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kExtension[i]) {
      return false;
    }
  }
  return true;
}

constexpr std::string_view kMessageEnd = ")\r\n";

}  // namespace

int ConversionDriver::fail(const Status& status) {
  const Outcome outcome = outcomeOf(status.code);
  console_.write({{outcome.messageStart}, {status.file, true}, {kMessageEnd}});
  return outcome.exitStatus;
}

int ConversionDriver::run(const CommandLine& commandLine) {
  int exitStatus = 0;
  switch (commandLine.request) {
    case CommandLine::kUsage:
      console_.write(kUsage);
      break;
    case CommandLine::kVersion:
      console_.write(kVersion);
      break;
    case CommandLine::kConvert:
      named_ = !commandLine.names.empty();
      exitStatus = named_ ? convertEach(commandLine.names) : dialogue();
      break;
  }
  // A window that closes with the program would take its texts along.
  if (console_.ownWindow()) {
    console_.write(kPressEnter);
    console_.waitForEnter();
  }
  return exitStatus;
}

int ConversionDriver::dialogue() {
  console_.write(kBanner);
  console_.write(kPrompt);
  FileName name;
  // A name longer than the memory left ends the run with a message, not a
  // crash.
  try {
    // A character that the system's code page cannot hold is read as "?"
    // and the name refused: it names no file, and no other file either.
    auto nextByte = [this, &name] {
      const int c = console_.readByte();
      if (c != Console::kUnheldCharacter) return c;
      name.held = false;
      return int{'?'};
    };
    if (!readTypedName(nextByte, rules_, &name.bytes)) {
      return fail(Status::Failure(Status::kCannotOpen, ""));
    }
  } catch (const std::bad_alloc&) {
    // The name is moved, not copied: it may be what took the memory.
    return fail(Status::Failure(Status::kOutOfMemory, std::move(name.bytes)));
  }
  return convert(name);
}

int ConversionDriver::convertEach(const std::vector<FileName>& names) {
  int exitStatus = 0;
  for (const FileName& name : names) {
    const bool folder = name.held && files_.isFolder(name.bytes);
    exitStatus = moreSerious(
        exitStatus, folder ? convertFolder(name.bytes) : convert(name));
  }
  return exitStatus;
}

int ConversionDriver::convertFolder(const std::string& folder) {
  std::vector<FileName> sources;
  try {
    if (!files_.listFiles(folder, &sources)) {
      return fail(Status::Failure(Status::kCannotOpen, folder));
    }
    std::erase_if(sources, [](const FileName& file) {
      return !isTextFile(file.bytes);
    });
    std::sort(sources.begin(), sources.end(), inNameOrder);
    for (FileName& source : sources) {
      source.bytes = nameInFolder(folder, source.bytes, rules_);
    }
  } catch (const std::bad_alloc&) {
    return fail(Status::Failure(Status::kOutOfMemory, folder));
  }
  int exitStatus = 0;
  for (const FileName& source : sources) {
    exitStatus = moreSerious(exitStatus, convert(source));
  }
  return exitStatus;
}

int ConversionDriver::convert(const FileName& name) {
  if (!name.held) return fail(Status::Failure(Status::kCannotOpen, name.bytes));
  // Memory grows with the longest line of the source; a line longer than
  // the machine can hold ends this source with a message, not a crash.
  try {
    return convertSource(name.bytes);
  } catch (const std::bad_alloc&) {
    return fail(Status::Failure(Status::kOutOfMemory, name.bytes));
  }
}

int ConversionDriver::convertSource(const std::string& name) {
  SourceScanner scanner(files_);
  Status opened = scanner.open(name);
  if (!opened.ok()) return fail(opened);

  const TypedName parts = splitTypedName(name, rules_);
  const std::string_view layerName = layerNameFor(parts.stem);
  const std::string stemPath = parts.folder + parts.stem;
  TrackFileSet tracks(files_, stemPath, name);

  SourceLine line;
  while (tracks.prepareBlock().ok() && scanner.nextLine(&line)) {
    if (scanner.isHeaderLine()) continue;
    scanner.applyLabel(&line);
    if (!scanner.isDataLine(line)) continue;
    tracks.beginTrack(scanner.trackName(layerName), scanner.labelCount());
    if (!tracks.addPoints(line)) {
      // Named on the command line, the source is named with its line, as
      // one of several.
      const std::string number = decimal(scanner.lineCount());
      if (named_) {
        console_.write({{name, true}, {": "}, {number}, {kLoneLatitude}});
      } else {
        console_.write({{number}, {kLoneLatitude}});
      }
    }
  }

  scanner.close();
  if (!scanner.status().ok()) {
    // The tracks read before the failure are kept; the read is what failed.
    static_cast<void>(tracks.closeCurrent());
    return fail(scanner.status());
  }
  const Status written = tracks.closeCurrent();
  if (!written.ok()) return fail(written);

  // A longer earlier conversion of the same source left more block files;
  // they are not this run's to delete, but whoever loads them all should
  // know.
  const long long blocks = tracks.blockCount();
  const std::string next = TrackFileSet::blockFileName(stemPath, blocks);
  if (files_.exists(next) && !files_.sameFile(next, name)) {
    console_.write({{kRemains}, {next, true}, {kMessageEnd}});
  }
  // A window of its own closes with the program: there each source says
  // what it made before the window goes.
  if (console_.ownWindow()) {
    const std::string first = TrackFileSet::blockFileName(parts.stem, 0);
    const std::string last = TrackFileSet::blockFileName(parts.stem, blocks - 1);
    const std::string tracksMade = decimal(tracks.trackCount());
    if (blocks == 1) {
      console_.write({{kConverted}, {name, true}, {"): "}, {first, true},
                      {kComma}, {tracksMade}, {kTracks}});
    } else {
      console_.write({{kConverted}, {name, true}, {"): "}, {first, true},
                      {kThrough}, {last, true}, {kComma}, {tracksMade},
                      {kTracks}});
    }
  }
  return 0;
}
