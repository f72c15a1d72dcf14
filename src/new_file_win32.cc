#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "interruption.h"
#include "new_file.h"

namespace fs = std::filesystem;

namespace {

// Marks `file` for deletion when its last handle closes, or clears the
// mark; returns false when the system refused.
bool markForDeletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// A new file under its temporary name, marked for deletion until its
// commit: however the program ends before that (an interruption,
// taskkill /F, a crash), the system removes it when the handle closes.
// The commit clears the mark and renames the open file over the earlier
// one.
class WindowsNewFile final : public WritableFile {
 public:
  WindowsNewFile(HANDLE handle, std::wstring path)
      : handle_(handle), path_(std::move(path)) {}

  ~WindowsNewFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool write(const char* data, std::size_t size) override {
    while (size > 0) {
      const DWORD piece =
          size > 0x40000000 ? DWORD{0x40000000} : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(handle_, data, piece, &written, nullptr)) {
        return fail(GetLastError());
      }
      if (written == 0) return fail(ERROR_HANDLE_DISK_FULL);
      data += written;
      size -= written;
    }
    return true;
  }

  // The handle stays open until the commit, which renames through it, and
  // keeps the mark for deletion in force; Windows takes many more handles
  // than a run has block files.
  bool finish() override {
    return FlushFileBuffers(handle_) != 0 || fail(GetLastError());
  }

  bool commit() override {
    // FILE_RENAME_INFO ends in the new name, which is longer than the
    // structure leaves room for.
    const std::size_t nameBytes = path_.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, path_.data(), nameBytes);
    if (!markForDeletion(handle_, false)) return fail(GetLastError());
    if (!SetFileInformationByHandle(handle_, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size()))) {
      const DWORD error = GetLastError();
      markForDeletion(handle_, true);
      return fail(error);
    }
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return true;
  }

  int error() const override { return static_cast<int>(error_); }

 private:
  // Returns false, with `error` kept for error().
  bool fail(DWORD error) {
    error_ = error;
    return false;
  }

  HANDLE handle_;
  std::wstring path_;
  DWORD error_ = 0;
};

}  // namespace

Status createNewFile(const fs::path& path, const std::string& name,
                     std::unique_ptr<WritableFile>* file) {
  if (path.empty()) {
    return Status::Failure(Status::kCannotCreate, name, ERROR_INVALID_NAME);
  }
  // A temporary file left by a run that the power cut is of the tool's own
  // name, and is replaced. Shared for reading alone, as a file being
  // written is; DELETE access lets it be marked and renamed.
  const std::wstring temporary = path.native() + L".tarvenik2trk-tmp";
  // An interruption between the creation and the mark would leave the file
  // behind: it waits until the file is marked.
  DeferredInterruptions deferred;
  HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Status::Failure(Status::kCannotCreate, name,
                           static_cast<int>(GetLastError()));
  }
  if (!markForDeletion(handle, true)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    DeleteFileW(temporary.c_str());
    return Status::Failure(Status::kCannotCreate, name,
                           static_cast<int>(error));
  }
  *file = std::make_unique<WindowsNewFile>(handle, path.native());
  return Status::Ok();
}

Status checkReplaceableFile(const fs::path& path, const std::string& name) {
  if (path.empty()) return Status::Ok();
  // Opened as the rename will need it, the name itself (a link is not
  // followed), shared every way: a program that holds the file open without
  // sharing its deletion (a viewer), a folder, or a file that may not be
  // deleted is found here, before any block file is replaced.
  HANDLE handle = CreateFileW(
      path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Status::Ok();
    }
    return Status::Failure(Status::kCannotReplace, name,
                           static_cast<int>(error));
  }
  // A folder cannot be replaced by a file, nor a read-only file by a
  // rename (its link or junction itself can).
  BY_HANDLE_FILE_INFORMATION information;
  DWORD attributes = 0;
  if (GetFileInformationByHandle(handle, &information)) {
    attributes = information.dwFileAttributes;
  }
  CloseHandle(handle);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Status::Ok();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Failure(Status::kCannotReplace, name, ERROR_DIRECTORY);
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Status::Failure(Status::kCannotReplace, name, ERROR_ACCESS_DENIED);
  }
  return Status::Ok();
}

void removeLeftoverFile(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    DeleteFileW(path.c_str());
  }
}

int lastSystemError() { return static_cast<int>(GetLastError()); }
