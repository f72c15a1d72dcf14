// ConversionDriver runs the tool from start to end: it lists the sources
// named on the command line, or holds the dialogue (the banner, the prompt,
// the typed source name), and for each source runs the one loop that pulls
// lines from the SourceScanner and pushes tracks into the TrackFileSet. It
// turns each failure into one message and the run into its exit status.
#ifndef TARVENIK2TRK_CONVERSION_DRIVER_H_
#define TARVENIK2TRK_CONVERSION_DRIVER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "command_line.h"
#include "console.h"
#include "file_system.h"
#include "path_rules.h"
#include "source_list.h"
#include "status.h"
#include "run_output.h"
#include "track_file_set.h"

class ConversionDriver {
 public:
  /// The texts go to `console`, the files are in `files`, and names are
  /// read by `rules`.
  ConversionDriver(Console& console, FileSystem& files, PathRules rules)
      : console_(console), files_(files), rules_(rules) {}

  /// Does what `commandLine` asks: converts the sources its names stand
  /// for (see SourceList), or, when it holds none, asks for one name at the
  /// prompt; or writes the usage or the version. In a window of its own it
  /// says how each source ended and waits for Enter before the window
  /// closes. Returns the exit status: 0 when every source converted; else
  /// -1 when a track file could not be created or written, 1 for every
  /// other failure (a source, a name, memory, the usage not written).
  int run(const CommandLine& commandLine);

 private:
  /// Where the names came from: typed at the prompt, or given on the
  /// command line, where several sources share one output.
  enum class Origin { kTyped, kGiven };

  /// Writes the banner and the prompt, reads the name and converts the
  /// source; returns the exit status.
  int dialogue();

  /// Converts each source of `list`, or tells why there is none; returns
  /// the exit status.
  int convertAll(const SourceList& list, Origin origin);

  /// Converts source number `index` of `list` into `output`, unless an
  /// earlier source of the run wrote its block files. Tells what is worth
  /// telling; returns the exit status.
  int convert(const SourceList& list, std::size_t index, Origin origin,
              RunOutput& output);

  /// Tells that the source `later` is not converted, for its block files
  /// would be those of `earlier`.
  void sameTrackFiles(const std::string& later, const std::string& earlier);

  /// Converts the source `name` into `tracks`, its unlabelled tracks named
  /// `layerName`, and closes both; commits nothing. Returns the first
  /// failure: the source's (kCannotOpen, kCannotRead) before the track
  /// files'. Throws std::bad_alloc when memory runs out.
  Status convertSource(const std::string& name, Origin origin,
                       std::string_view layerName, TrackFileSet* tracks);

  /// Warns when a block file past the last one that `output` committed
  /// exists and is not this run's.
  void warnOfEarlierBlockFiles(RunOutput& output);

  /// Writes which block files the source `name` (of stem `stem`) made and
  /// how many tracks they hold.
  void sayWhatWasMade(const std::string& name, const std::string& stem,
                      long long blocks, long long tracks);

  /// Writes the message for `status`, saying that the source's earlier
  /// block files were all left as they were when `nothingReplaced`, and
  /// returns its exit status.
  int fail(const Status& status, bool nothingReplaced = false);

  Console& console_;
  FileSystem& files_;
  const PathRules rules_;
};

#endif  // TARVENIK2TRK_CONVERSION_DRIVER_H_
