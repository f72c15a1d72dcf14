#include "conversion_driver.h"

#include <algorithm>
#include <new>
#include <utility>

#include "decimal.h"
#include "layer_name.h"
#include "source_scanner.h"
#include "system_names.h"
#include "system_text.h"
#include "texts.h"
#include "track_file_set.h"
#include "typed_name.h"

namespace {

using namespace texts;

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
    case Status::kNoSource:
      return {kNoSource, 1};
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
    case Status::kCannotReplace:
      return {kCannotReplace, -1};
    case Status::kSameTrackFiles:
      return {kSameTrackFiles, 1};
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

// Returns `text` with its lines ending as the system's text files do.
std::string lines(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') {
      result += systemLineEnd();
    } else {
      result += c;
    }
  }
  return result;
}

// The most bytes of a name that a message shows: every path that Linux
// takes, whole. A longer name is shown by its start and "...".
constexpr std::size_t kLongestShownName = 4096;

}  // namespace

int ConversionDriver::fail(const Status& status, bool nothingReplaced) {
  const Outcome outcome = outcomeOf(status.code);
  const std::string_view name = status.file;
  const bool cut = name.size() > kLongestShownName;
  // The system's reason, where there is one, for a person at a terminal;
  // a script reading a pipe gets the message as documented.
  const Console::Part reason =
      status.error != 0 ? Console::Part{kReasonStart, false, status.error}
                        : Console::Part{};
  console_.write({{outcome.messageStart},
                  {name.substr(0, kLongestShownName), true},
                  {cut ? kCut : ""},
                  {kNameEnd},
                  {nothingReplaced ? kNothingReplaced : ""},
                  reason,
                  {kLineEnd}});
  return outcome.exitStatus;
}

int ConversionDriver::run(const CommandLine& commandLine) {
  int exitStatus = 0;
  switch (commandLine.request) {
    case CommandLine::kUsage:
    case CommandLine::kVersion:
      // Asked for, the text is the run's whole result: one that could not
      // be written (a full disk, a closed output) is a failure.
      console_.write(
          lines(commandLine.request == CommandLine::kUsage ? kUsage : kVersion));
      if (console_.writeFailed()) exitStatus = 1;
      break;
    case CommandLine::kConvert:
      if (commandLine.names.empty()) {
        exitStatus = dialogue();
        break;
      }
      SourceList list(files_, rules_);
      for (const FileName& name : commandLine.names) list.addGiven(name);
      exitStatus = convertAll(list, Origin::kGiven);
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
  // Short of memory for the name, the run ends with a message, not a
  // crash.
  try {
    // A character that a name cannot carry is read as "?" and the name
    // refused: it names no file, and no other file either.
    auto nextByte = [this, &name] {
      const int c = console_.readByte();
      if (c != Console::kUnheldCharacter) return c;
      name.exact = false;
      return int{'?'};
    };
    if (!readTypedName(nextByte, rules_, &name.bytes)) {
      return fail(Status::Failure(Status::kCannotOpen, ""));
    }
    // A name longer than any path names no file; only its start was read.
    if (name.bytes.size() > kLongestName) {
      return fail(Status::Failure(Status::kCannotOpen, std::move(name.bytes),
                                  systemNameTooLongError()));
    }
  } catch (const std::bad_alloc&) {
    // The name is moved, not copied: it may be what took the memory.
    return fail(Status::Failure(Status::kOutOfMemory, std::move(name.bytes)));
  }
  SourceList list(files_, rules_);
  list.addTyped(name);
  return convertAll(list, Origin::kTyped);
}

int ConversionDriver::convertAll(const SourceList& list, Origin origin) {
  int exitStatus = 0;
  RunOutput output(files_, list.identities());
  const std::vector<Source>& sources = list.sources();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    int status = 1;
    if (source.problem == Status::kOk) {
      status = convert(list, i, origin, output);
    } else if (source.problem != Status::kSameTrackFiles) {
      status = fail(
          Status::Failure(source.problem, source.name.bytes, source.error));
    } else if (!source.sameTrackFilesAs.empty()) {
      sameTrackFiles(source.name.bytes, source.sameTrackFilesAs);
    }
    exitStatus = moreSerious(exitStatus, status);
  }
  return exitStatus;
}

void ConversionDriver::sameTrackFiles(const std::string& later,
                                      const std::string& earlier) {
  console_.write({{kSameTrackFiles}, {later, true}, {kComma}, {earlier, true},
                  {kMessageEnd}});
}

int ConversionDriver::convert(const SourceList& list, std::size_t index,
                              Origin origin, RunOutput& output) {
  const std::string& name = list.sources()[index].name.bytes;
  // Memory grows with the longest line of the source; a line longer than
  // the machine can hold ends this source with a message, not a crash.
  try {
    const NameParts parts = splitName(name, rules_);
    const std::string stemPath = parts.folder + parts.stem;
    if (!output.begin(stemPath, index, false)) {
      // Another run writes these block files: this one waits its turn,
      // which only a person watching is told of.
      const std::string first = blockFileName(stemPath, 0);
      console_.write({{kWaiting, false, 0, true},
                      {first, true, 0, true},
                      {kMessageEnd, false, 0, true}});
      static_cast<void>(output.begin(stemPath, index, true));
    }
    // The list finds two sources of one stem in one folder; a folder whose
    // names ignore case on a system that does not ("DK.txt" and "dk.txt" on
    // a FAT stick under Linux) is found here: the earlier source's block
    // files are left as they were written.
    const std::size_t earlier = output.earlierSource();
    if (earlier != RunOutput::kNoSource) {
      output.discard();
      sameTrackFiles(name, list.sources()[earlier].name.bytes);
      return 1;
    }
    // A stem without a layer code names its unlabelled tracks: in the
    // track files' bytes, as every heading is.
    const std::string layerName = systemHeadingText(layerNameFor(parts.stem));
    TrackFileSet tracks(output);
    Status converted = convertSource(name, origin, layerName, &tracks);
    if (converted.ok()) converted = output.commit();
    if (!converted.ok()) {
      // The earlier block files stay as they were, unless a commit that
      // the system refused halfway replaced some.
      output.discard();
      return fail(converted, converted.code != Status::kCannotOpen &&
                                 output.blockCount() == 0);
    }
    warnOfEarlierBlockFiles(output);
    // A window of its own closes with the program: there each source says
    // what it made before the window goes.
    if (console_.ownWindow()) {
      sayWhatWasMade(name, parts.stem, output.blockCount(),
                     tracks.trackCount());
    }
    return 0;
  } catch (const std::bad_alloc&) {
    output.discard();
    return fail(Status::Failure(Status::kOutOfMemory, name), true);
  }
}

Status ConversionDriver::convertSource(const std::string& name, Origin origin,
                                       std::string_view layerName,
                                       TrackFileSet* tracks) {
  SourceScanner scanner(files_);
  Status opened = scanner.open(name);
  if (!opened.ok()) return opened;
  SourceLine line;
  while (tracks->prepareBlock().ok() && scanner.nextLine(&line)) {
    if (scanner.isHeaderLine()) continue;
    scanner.applyLabel(&line);
    if (!scanner.isDataLine(line)) continue;
    tracks->beginTrack(scanner.trackName(layerName), scanner.labelCount());
    if (!tracks->addPoints(line)) {
      // Given on the command line, the source is named with its line, as
      // one of several.
      const Decimal number(scanner.lineCount());
      if (origin == Origin::kGiven) {
        console_.write({{name, true}, {": "}, {number.digits()}, {kLoneLatitude}});
      } else {
        console_.write({{number.digits()}, {kLoneLatitude}});
      }
    }
  }
  scanner.close();
  // A read that failed comes before what it stopped.
  const Status written = tracks->closeCurrent();
  return scanner.status().ok() ? written : scanner.status();
}

void ConversionDriver::warnOfEarlierBlockFiles(RunOutput& output) {
  // A longer earlier conversion of the same source left more block files;
  // they are not this run's to delete, but whoever loads them all should
  // know.
  const std::string next = output.leftBehind();
  if (!next.empty()) console_.write({{kRemains}, {next, true}, {kMessageEnd}});
}

void ConversionDriver::sayWhatWasMade(const std::string& name,
                                      const std::string& stem,
                                      long long blocks, long long tracks) {
  const std::string first = blockFileName(stem, 0);
  const std::string last = blockFileName(stem, blocks - 1);
  const Decimal tracksMade(tracks);
  if (blocks == 1) {
    console_.write({{kConverted}, {name, true}, {"): "}, {first, true},
                    {kComma}, {tracksMade.digits()}, {kTracks}});
  } else {
    console_.write({{kConverted}, {name, true}, {"): "}, {first, true},
                    {kThrough}, {last, true}, {kComma}, {tracksMade.digits()},
                    {kTracks}});
  }
}
