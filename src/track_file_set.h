// TrackFileSet writes the tracks of a source into its numbered series of
// block files, which its RunOutput creates and commits, 1000 tracks to a
// file: stem.hMOR0000.trk holds tracks 1 to 1000, stem.hMOR0001.trk the next
// thousand, and so on. Every line ends
// with CR LF on every system. The current block file is written through an
// OutputBuffer, where the first failure sticks and is reported.
#ifndef TARVENIK2TRK_TRACK_FILE_SET_H_
#define TARVENIK2TRK_TRACK_FILE_SET_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "decimal.h"
#include "file_system.h"
#include "output_buffer.h"
#include "point_writer.h"
#include "run_output.h"
#include "source_line.h"
#include "status.h"

class TrackFileSet {
 public:
  static constexpr long long kTracksPerFile = 1000;

  /// The block files are created by `run`, begun for the source, which
  /// must outlive the set.
  explicit TrackFileSet(RunOutput& run) : run_(run) {}

  TrackFileSet(const TrackFileSet&) = delete;
  TrackFileSet& operator=(const TrackFileSet&) = delete;

  /// Called before every read of a source line. When the track count is a
  /// multiple of 1000 and its block file was not yet created, finishes the
  /// current block file and creates that one, empty. Returns the first
  /// failure so far: kCannotWrite when the finish failed, or what
  /// RunOutput::createBlock() returns.
  [[nodiscard]] const Status& prepareBlock() {
    return trackCount_ != nextBlockStart_ ? output_.status() : startBlock();
  }

  /// Counts one more track and writes its heading: an empty line,
  /// "H  name(number)", an empty line and the column line.
  void beginTrack(std::string_view name, long long number);

  /// Writes one point line "T  N<latitude>   E<longitude>" for each
  /// coordinate pair of the Data line `line` (see point_writer.h). Returns
  /// false when a lone latitude at the end was left out.
  bool addPoints(const SourceLine& line) {
    return points_.write(output_, line.text);
  }

  /// Writes out all that is buffered and finishes the current block file.
  /// Returns the first failure so far, kCannotWrite when this failed.
  [[nodiscard]] Status closeCurrent();

  /// Returns the number of tracks begun so far.
  long long trackCount() const { return trackCount_; }

 private:
  /// prepareBlock() when the track count is that of the next block: creates
  /// its block file unless an earlier failure stopped the output.
  [[nodiscard]] const Status& startBlock();

  RunOutput& run_;
  OutputBuffer output_;           // the current block file, the run's
  long long nextBlockStart_ = 0;  // the track count that starts the next
                                  // block; 1000 times the blocks created
  long long trackCount_ = 0;
  PointWriter points_;

  // The decimal digits of the last track number written, and that number.
  Decimal digits_{-1};
  long long digitsNumber_ = -1;
};

#endif  // TARVENIK2TRK_TRACK_FILE_SET_H_
