#include <windows.h>

#include "file_lock.h"

namespace fs = std::filesystem;

namespace {

// A lock file opened without sharing and deleted on close: no other run
// can open it while this one holds it, and the system removes it however
// the program ends.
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
    // The name itself, never what a link there leads to.
    HANDLE handle = CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
        OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
            FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *lock = std::make_unique<WindowsFileLock>(handle);
      return FileSystem::Locking::kLocked;
    }
    const DWORD error = GetLastError();
    // Held open by another run, or deleted by it and not yet gone.
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      return FileSystem::Locking::kUnavailable;
    }
    if (error == ERROR_ACCESS_DENIED && ++refusals > 50) {
      return FileSystem::Locking::kUnavailable;
    }
    if (!wait) return FileSystem::Locking::kBusy;
    Sleep(100);
  }
}
