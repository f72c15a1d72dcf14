// The lock that keeps two runs from writing the block files of one stem at
// once: a file beside them that the system locks for one program at a
// time, and lets go of however that program ends (a kill, a crash), so that
// a run cut short never keeps the next one waiting.
#ifndef TARVENIK2TRK_FILE_LOCK_H_
#define TARVENIK2TRK_FILE_LOCK_H_

#include <filesystem>
#include <memory>

#include "file_system.h"

/// Locks the file `path` (the system's path of a lockFileName()), making
/// it where it is not there, and sets `lock` to the lock, which removes the
/// file and lets go when destroyed. Returns kLocked; kBusy when another
/// program holds it and not `wait`; kUnavailable when the file cannot be
/// made or its file system has no locks.
[[nodiscard]] FileSystem::Locking lockSystemFile(
    const std::filesystem::path& path, bool wait,
    std::unique_ptr<FileLock>* lock);

#endif  // TARVENIK2TRK_FILE_LOCK_H_
