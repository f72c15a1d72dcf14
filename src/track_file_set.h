// TrackFileSet writes tracks into a numbered series of block files named
// after the file stem, 1000 tracks to a file: stem.hMOR0000.trk holds tracks
// 1 to 1000, stem.hMOR0001.trk the next thousand, and so on. Every line ends
// with CR LF on every system. Output is gathered in one large buffer and
// written in big blocks; the first failure sticks and is reported.
#ifndef TARVENIK2TRK_TRACK_FILE_SET_H_
#define TARVENIK2TRK_TRACK_FILE_SET_H_

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "file_system.h"
#include "source_line.h"
#include "status.h"

class TrackFileSet {
 public:
  static constexpr long long kTracksPerFile = 1000;
  /// Bytes gathered before they are written to the block file.
  static constexpr std::size_t kBufferSize = 1024 * 1024;

  /// Block files are named `stemPath` + ".hMOR" + the block number with at
  /// least four digits + ".trk". `sources` are the files that the run
  /// converts, which it must keep: a block file that would be one of them
  /// is never created. They must outlive the set.
  TrackFileSet(FileSystem& files, std::string stemPath,
               const std::set<FileIdentity>& sources);
  ~TrackFileSet();

  TrackFileSet(const TrackFileSet&) = delete;
  TrackFileSet& operator=(const TrackFileSet&) = delete;

  /// Called before every read of a source line. When the track count is a
  /// multiple of 1000 and its block file was not yet created in this run,
  /// closes the current block file and creates that one, empty. Returns the
  /// first failure so far: kCannotWrite when the close failed, kCannotCreate
  /// when the creation did, kIsSource when the new file would be a source.
  [[nodiscard]] const Status& prepareBlock() {
    return trackCount_ != nextBlockStart_ ? status_ : startBlock();
  }

  /// Counts one more track and writes its heading: an empty line,
  /// "H  name(number)", an empty line and the column line.
  void beginTrack(std::string_view name, long long number);

  /// Writes one point line "T  N<latitude>   E<longitude>" for each
  /// coordinate pair of the Data line `line` (see coordinate_splitter.h).
  /// The splitter's masks and the copies of short texts read into the
  /// line's padding. Returns false when a lone latitude at the end was left
  /// out.
  bool addPoints(const SourceLine& line);

  /// Writes out all that is buffered and closes the current block file.
  /// Returns the first failure so far, kCannotWrite when this close failed.
  [[nodiscard]] Status closeCurrent();

  /// Returns the number of tracks begun so far.
  long long trackCount() const { return trackCount_; }

  /// Returns the number of block files created so far.
  long long blockCount() const { return nextBlockStart_ / kTracksPerFile; }

  /// Returns the name of block file `block` for `stemPath`.
  static std::string blockFileName(std::string_view stemPath, long long block);

 private:
  /// Returns room for `size` more bytes in the buffer, writing out what it
  /// holds first when they would not fit.
  char* room(std::size_t size) {
    if (static_cast<std::size_t>(limit_ - cursor_) < size) makeRoom(size);
    char* p = cursor_;
    cursor_ += size;
    return p;
  }
  void makeRoom(std::size_t size);

  /// prepareBlock() when the track count is that of the next block: creates
  /// its block file unless an earlier failure stopped the output.
  [[nodiscard]] const Status& startBlock();

  /// Writes the point lines of a Data line, with the delimiter masks that
  /// suit the processor (defined in track_file_set.cc).
  struct PointWriter;

  /// Writes one point line for texts too long for the short way, or when
  /// the buffer is nearly full, and the next one's "T  N" (see
  /// PointWriter).
  void addLongPoint(std::string_view latitude, std::string_view longitude);

  /// Hands the buffered bytes to the current block file (unless an earlier
  /// failure stopped the output) and empties the buffer. Returns false when
  /// the write failed; allocates nothing.
  bool writeBuffered();

  /// Empties the buffer into the current block file as writeBuffered()
  /// does, and records a failure in status_, where it sticks.
  void flushBuffer();

  FileSystem& files_;
  std::string stemPath_;
  const std::set<FileIdentity>& sources_;

  std::unique_ptr<WritableFile> file_;
  std::string fileName_;         // name of the current block file
  long long nextBlockStart_ = 0;  // the track count that starts the next
                                  // block; 1000 times the blocks created
  long long trackCount_ = 0;
  Status status_;

  // The output buffer: bytes from its start up to cursor_ wait to be
  // written; limit_ is its end.
  std::unique_ptr<char[]> buffer_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;

  bool avx2_ = false;  // the point lines may be written with AVX2
};

#endif  // TARVENIK2TRK_TRACK_FILE_SET_H_
