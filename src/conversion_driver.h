// ConversionDriver runs the tool from start to end: the banner, the prompt,
// the typed source name, and the one loop that pulls lines from the
// SourceScanner and pushes tracks into the TrackFileSet. It turns the first
// failure into one message and the exit status.
#ifndef TARVENIK2TRK_CONVERSION_DRIVER_H_
#define TARVENIK2TRK_CONVERSION_DRIVER_H_

#include <string>
#include <string_view>

#include "console.h"
#include "file_system.h"
#include "status.h"
#include "typed_name.h"

class ConversionDriver {
 public:
  /// The dialogue runs on `console`, the files are in `files`, and typed
  /// names are read by `rules`.
  ConversionDriver(Console& console, FileSystem& files, PathRules rules)
      : console_(console), files_(files), rules_(rules) {}

  /// Holds the dialogue and converts the named source; returns the exit
  /// status: 0 when converted, -1 when a track file could not be created or
  /// written, 1 for every failure with the source (memory for its lines
  /// included). After a message it lets the console keep it in view.
  int run();

 private:
  /// Writes the banner and the prompt, reads the name and converts the
  /// source; returns the exit status.
  int dialogue();

  /// Converts the source `name`; returns the exit status.
  int convert(const std::string& name);

  /// Writes the message for `status` and returns its exit status.
  int fail(const Status& status);

  Console& console_;
  FileSystem& files_;
  const PathRules rules_;
  bool wroteMessage_ = false;  // an error or a warning was written
};

#endif  // TARVENIK2TRK_CONVERSION_DRIVER_H_
