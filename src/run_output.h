// RunOutput owns what a run writes: the block files of each source, named
// after its stem (stem.hMOR0000.trk, stem.hMOR0001.trk, ...). A source's new
// block files are written where nobody takes them for finished ones (see
// WritableFile) and replace the earlier ones together when its conversion
// has ended well; a conversion that fails or is cut short leaves the earlier
// ones as they were, and nothing of its own. While it writes a stem's block
// files it holds their lock, so that no other run writes them at the same
// time. No block file ever takes the place of a source of the run. It
// records the block files that the run committed, so that a later source
// never takes them for an earlier run's.
#ifndef TARVENIK2TRK_RUN_OUTPUT_H_
#define TARVENIK2TRK_RUN_OUTPUT_H_

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_system.h"
#include "status.h"

/// Returns the name of block file `block` of `stemPath`: `stemPath`,
/// ".hMOR", the block number with at least four digits, ".trk".
std::string blockFileName(std::string_view stemPath, long long block);

class RunOutput {
 public:
  /// What earlierSource() returns when no earlier source wrote the files.
  static constexpr std::size_t kNoSource = static_cast<std::size_t>(-1);

  /// `sources` are the files the run converts, which no block file may
  /// replace. They must outlive the output.
  RunOutput(FileSystem& files, const std::set<FileIdentity>& sources)
      : files_(files), sources_(sources) {}

  /// Begins the block files of `stemPath` for source number `source` of the
  /// run, after discarding what was not committed: takes their lock, then
  /// removes what a conversion of the same stem that was cut short left
  /// behind (unless it is a source of the run). Returns false, beginning
  /// nothing, when another run holds the lock and not `wait`. Where the
  /// file system has no locks, begins without one and removes nothing, for
  /// what is there may be another run's.
  [[nodiscard]] bool begin(std::string stemPath, std::size_t source,
                           bool wait);

  /// Returns the number of the earlier source of the run that committed the
  /// first block file of this stem (the same folder and stem, by another
  /// name), or kNoSource.
  std::size_t earlierSource() const;

  /// Creates the new file of the next block and sets `file` to it; it is
  /// the output's until the commit. Returns kIsSource when the block file
  /// would be a source of the run; kCannotCreate when the system could not
  /// create it.
  [[nodiscard]] Status createBlock(WritableFile** file);

  /// Makes the newest block file's data reach the disk; returns
  /// kCannotWrite when it could not.
  [[nodiscard]] Status finishBlock();

  /// Replaces the earlier block files with the new ones, all of them, and
  /// records them; then lets go of the lock. First makes sure that each can
  /// be replaced (kCannotReplace, naming it) and is on the disk
  /// (kCannotWrite), and keeps each earlier one under a second name; an
  /// interruption waits until the names have changed. When the system
  /// refuses a name all the same, the earlier files take theirs back and
  /// it returns kCannotReplace; where one cannot, blockCount() tells how
  /// many stay replaced. Once the names have changed, allocates nothing and
  /// cannot fail.
  [[nodiscard]] Status commit();

  /// Removes the new block files that are not committed, and lets go of the
  /// lock. Allocates nothing.
  void discard() noexcept {
    pending_.clear();
    lock_.reset();
  }

  /// Returns the number of block files created for the current stem.
  long long blockCount() const {
    return static_cast<long long>(pending_.size()) + committed_;
  }

  /// Returns the name of block file `block` of the current stem.
  std::string blockName(long long block) const {
    return blockFileName(stemPath_, block);
  }

  /// Returns the name of the block file past the last one committed for the
  /// current stem, when such a file exists that this run did not write and
  /// that is no source: an earlier, longer conversion left it. Else empty.
  std::string leftBehind();

 private:
  /// Returns the source of the run that committed the file `file`, or
  /// kNoSource.
  std::size_t writerOf(const FileIdentity& file) const;

  /// Removes the files under the first temporary names of the block file
  /// `name` (but a source of the run); returns whether the block file or
  /// any of them was there.
  bool removeLeftovers(const std::string& name);

  FileSystem& files_;
  const std::set<FileIdentity>& sources_;
  std::string stemPath_;
  std::size_t source_ = kNoSource;
  std::vector<std::unique_ptr<WritableFile>> pending_;
  std::unique_ptr<FileLock> lock_;  // of the stem's block files
  long long committed_ = 0;  // block files of the stem committed
  // The first block whose names begin() found free: a run killed as it
  // created its files on Windows, where the system removes those it had
  // marked for deletion, may leave its newest one past it. Past it each
  // new block's names are cleared as it is created; none without the lock.
  long long cleared_ = 0;
  /// The block files committed in this run, with their source's number.
  std::vector<std::pair<FileIdentity, std::size_t>> written_;
};

#endif  // TARVENIK2TRK_RUN_OUTPUT_H_
