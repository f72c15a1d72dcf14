#include "conversion_driver.h"

#include <charconv>
#include <new>
#include <utility>

#include "source_scanner.h"
#include "track_file_set.h"

namespace {

// The Japanese texts are Shift_JIS (code page 932) bytes, written as they
// are so that they read correctly on a Japanese Windows console.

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

std::string lineNumberWarning(long long lineNumber) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, lineNumber).ptr;
  std::string text(digits, end);
  text += kLoneLatitude;
  return text;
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

constexpr std::string_view kMessageEnd = ")\r\n";

}  // namespace

int ConversionDriver::fail(const Status& status) {
  const Outcome outcome = outcomeOf(status.code);
  // One write, so that a console shows the message whole.
  console_.writeWithName(outcome.messageStart, status.file, kMessageEnd);
  wroteMessage_ = true;
  return outcome.exitStatus;
}

int ConversionDriver::run() {
  const int exitStatus = dialogue();
  // A window that closes with the program would take its message along.
  if (wroteMessage_) console_.pauseBeforeClosing(kPressEnter);
  return exitStatus;
}

int ConversionDriver::dialogue() {
  console_.write(kBanner);
  console_.write(kPrompt);
  std::string name;
  // Memory grows with the longest line of the source; a line longer than
  // the machine can hold ends the run with a message, not a crash.
  try {
    // A character that the system's code page cannot hold is read as "?"
    // and the name refused: it names no file, and no other file either.
    bool unheld = false;
    auto nextByte = [this, &unheld] {
      const int c = console_.readByte();
      if (c != Console::kUnheldCharacter) return c;
      unheld = true;
      return int{'?'};
    };
    if (!readTypedName(nextByte, rules_, &name)) {
      return fail(Status::Failure(Status::kCannotOpen, ""));
    }
    if (unheld) return fail(Status::Failure(Status::kCannotOpen, name));
    return convert(name);
  } catch (const std::bad_alloc&) {
    // The name is moved, not copied: it may be what took the memory.
    return fail(Status::Failure(Status::kOutOfMemory, std::move(name)));
  }
}

int ConversionDriver::convert(const std::string& name) {
  SourceScanner scanner(files_);
  Status opened = scanner.open(name);
  if (!opened.ok()) return fail(opened);

  const TypedName parts = splitTypedName(name, rules_);
  const std::string_view layerName = layerNameFor(parts.stem);
  TrackFileSet tracks(files_, parts.folder + parts.stem, name);

  SourceLine line;
  while (tracks.prepareBlock().ok() && scanner.nextLine(&line)) {
    if (scanner.isHeaderLine()) continue;
    scanner.applyLabel(&line);
    if (!scanner.isDataLine(line)) continue;
    tracks.beginTrack(scanner.trackName(layerName), scanner.labelCount());
    if (!tracks.addPoints(line)) {
      console_.write(lineNumberWarning(scanner.lineCount()));
      wroteMessage_ = true;
    }
  }

  scanner.close();
  if (!scanner.status().ok()) {
    // The tracks read before the failure are kept; the read is what failed.
    static_cast<void>(tracks.closeCurrent());
    return fail(scanner.status());
  }
  const Status written = tracks.closeCurrent();
  return written.ok() ? 0 : fail(written);
}
