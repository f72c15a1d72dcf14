// ConversionDriver runs the tool from start to end: it converts the sources
// named on the command line, or holds the dialogue (the banner, the prompt,
// the typed source name), and for each source runs the one loop that pulls
// lines from the SourceScanner and pushes tracks into the TrackFileSet. It
// turns each failure into one message and the run into its exit status.
#ifndef TARVENIK2TRK_CONVERSION_DRIVER_H_
#define TARVENIK2TRK_CONVERSION_DRIVER_H_

#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "file_system.h"
#include "status.h"
#include "typed_name.h"

class ConversionDriver {
 public:
  /// The texts go to `console`, the files are in `files`, and names are
  /// read by `rules`.
  ConversionDriver(Console& console, FileSystem& files, PathRules rules)
      : console_(console), files_(files), rules_(rules) {}

  /// Does what `commandLine` asks: converts each of its names (a folder:
  /// every .txt file directly in it), or, when it holds none, asks for one
  /// name at the prompt; or writes the usage or the version. In a window
  /// of its own it says how each source ended and waits for Enter before
  /// the window closes. Returns the exit status: 0 when every source
  /// converted; else -1 when a track file could not be created or written,
  /// 1 for every failure with a source (memory for its lines included).
  int run(const CommandLine& commandLine);

 private:
  /// Writes the banner and the prompt, reads the name and converts the
  /// source; returns the exit status.
  int dialogue();

  /// Converts each of `names` in turn; returns the exit status.
  int convertEach(const std::vector<FileName>& names);

  /// Converts every .txt file directly in `folder`, in name order; returns
  /// the exit status.
  int convertFolder(const std::string& folder);

  /// Converts the source `name`; returns the exit status.
  int convert(const FileName& name);

  /// convert() for a name that is held; throws std::bad_alloc when memory
  /// runs out.
  int convertSource(const std::string& name);

  /// Writes the message for `status` and returns its exit status.
  int fail(const Status& status);

  Console& console_;
  FileSystem& files_;
  const PathRules rules_;
  bool named_ = false;  // the names came from the command line
};

#endif  // TARVENIK2TRK_CONVERSION_DRIVER_H_
