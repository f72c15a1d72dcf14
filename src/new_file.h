// New files that take their name only when they are committed (see
// WritableFile in file_system.h), as the system makes them: on Linux a
// file without a name while it is written, under the first free
// temporaryName() once finished; elsewhere, and where a folder cannot hold
// such a file, under that name from the start. On Windows the file is
// marked for deletion until its commit, so that a program ended by any
// means leaves nothing behind.
#ifndef TARVENIK2TRK_NEW_FILE_H_
#define TARVENIK2TRK_NEW_FILE_H_

#include <filesystem>
#include <memory>
#include <string>

#include "file_system.h"
#include "status.h"

/// Creates into `file` a new file that takes the name `path` (the system's
/// path of `name`) when committed. Returns kCannotCreate, naming `name`,
/// when it cannot.
[[nodiscard]] Status createNewFile(const std::filesystem::path& path,
                                   const std::string& name,
                                   std::unique_ptr<WritableFile>* file);

/// Returns ok when a new file could take the name `path`; kCannotReplace,
/// naming `name`, when the system tells that it could not.
[[nodiscard]] Status checkReplaceableFile(const std::filesystem::path& path,
                                          const std::string& name);

/// Removes the regular file `path`, never a folder or what a link leads
/// to; does nothing when it is not there or cannot be removed.
void removeLeftoverFile(const std::filesystem::path& path);

/// Makes the names that changed in the folder of `path` reach the disk;
/// does nothing where the system cannot.
void syncFolderOf(const std::filesystem::path& path);

/// Returns the error code of the system call that failed last in this
/// thread: errno on POSIX, GetLastError() on Windows.
int lastSystemError();

/// The error code of a name that names nothing: ENOENT on POSIX and
/// ERROR_FILE_NOT_FOUND on Windows, which are both 2.
constexpr int kNoSuchFile = 2;

#endif  // TARVENIK2TRK_NEW_FILE_H_
