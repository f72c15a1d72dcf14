// What the program does when it is interrupted: on POSIX by SIGINT, SIGTERM
// or SIGHUP (Ctrl+C, kill, a terminal closed), on Windows by a console's
// Ctrl+C, Ctrl+Break, its window closed, a logoff or a shutdown. The new
// track files that wait for their commit are removed, and the program then
// ends as the interruption would have ended it, so that a calling shell or
// script sees that it was interrupted. While the new track files of a source
// take their names, an interruption waits until they all have.
#ifndef TARVENIK2TRK_INTERRUPTION_H_
#define TARVENIK2TRK_INTERRUPTION_H_

#include <filesystem>

/// Takes over the interruptions that the program was not started to ignore
/// (nohup, a background job), and makes a file-size limit (SIGXFSZ) a
/// failed write instead of the end of the program. Call it once, first
/// thing.
void handleInterruptions();

/// While one lives, an interruption waits; it takes effect when the last
/// one ends. Never throws.
class DeferredInterruptions {
 public:
  DeferredInterruptions();
  ~DeferredInterruptions();
  DeferredInterruptions(const DeferredInterruptions&) = delete;
  DeferredInterruptions& operator=(const DeferredInterruptions&) = delete;
};

/// A file that an interruption removes before the program ends, from its
/// construction to its destruction: a name that the program made and that
/// the system would not remove by itself (on Windows a file marked for
/// deletion needs none). `path`, in the system's characters, must outlive
/// it.
class RemovedOnInterruption {
 public:
  explicit RemovedOnInterruption(const std::filesystem::path::value_type* path);
  ~RemovedOnInterruption();
  RemovedOnInterruption(const RemovedOnInterruption&) = delete;
  RemovedOnInterruption& operator=(const RemovedOnInterruption&) = delete;

  /// Removes every file that lives; called by the handler of an
  /// interruption, with the list whole. Allocates nothing.
  static void removeAll();

 private:
  static RemovedOnInterruption* first_;
  const std::filesystem::path::value_type* path_;
  RemovedOnInterruption* next_ = nullptr;
  RemovedOnInterruption* previous_ = nullptr;
};

/// Removes the file `path` as a handler of an interruption may: by the one
/// system call, allocating nothing.
void removeOnInterruption(const std::filesystem::path::value_type* path);

#endif  // TARVENIK2TRK_INTERRUPTION_H_
