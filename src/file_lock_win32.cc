#include <windows.h>

#include "file_lock.h"

namespace fs = std::filesystem;

namespace {

// A lock file opened without sharing: no other run can open it while this
// one holds it. One that the run made is deleted on close, so that the
// system removes it however the program ends.
class WindowsFileLock final : public FileLock {
 public:
  explicit WindowsFileLock(HANDLE handle) : handle_(handle) {}
  ~WindowsFileLock() override { CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

}  // namespace

FileSystem::Locking lockSystemFile(const fs::path& path, bool wait,
                                   std::unique_ptr<FileLock>* lock) {
  // A file being deleted is refused as if by permissions, for a moment;
  // a refusal that lasts is one.
  int refusals = 0;
  for (;;) {
    // A lock file of this run's own making: new, so never what a link
    // there leads to, and removed when closed.
    HANDLE handle = CreateFileW(
        path.c_str(), GENERIC_READ | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      // Another run's, one that a power cut left, or the user's: held
      // without sharing while the run goes on, and never removed. A link
      // or a folder there is no lock file.
      handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
      error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileSystem::Locking::kUnavailable;
      }
      BY_HANDLE_FILE_INFORMATION information;
      if (handle != INVALID_HANDLE_VALUE &&
          (!GetFileInformationByHandle(handle, &information) ||
           (information.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)) {
        CloseHandle(handle);
        return FileSystem::Locking::kUnavailable;
      }
    }
    if (handle != INVALID_HANDLE_VALUE) {
      *lock = std::make_unique<WindowsFileLock>(handle);
      return FileSystem::Locking::kLocked;
    }
    // Held open by another run, or deleted by it and not yet gone.
    if (error != ERROR_SHARING_VIOLATION &&
        (error != ERROR_ACCESS_DENIED || ++refusals > 50)) {
      return FileSystem::Locking::kUnavailable;
    }
    if (!wait) return FileSystem::Locking::kBusy;
    Sleep(100);
  }
}
