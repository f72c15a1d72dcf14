#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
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

// Returns true when the file open as `file` bears the last part of `path`
// as its own name (ignoring case, as Windows compares names); false when
// it bears another, or its name cannot be learnt.
bool hasOwnName(HANDLE file, const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring_view last = std::wstring_view(path).substr(
      slash == std::wstring::npos ? 0 : slash + 1);
  // The structure ends in the name, as long as the system says.
  std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) +
                                    path.size() * sizeof(wchar_t));
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  while (!GetFileInformationByHandleEx(file, FileNameInfo, name,
                                       static_cast<DWORD>(buffer.size()))) {
    const std::size_t needed = sizeof(FILE_NAME_INFO) + name->FileNameLength;
    if (GetLastError() != ERROR_MORE_DATA || needed <= buffer.size()) {
      return false;
    }
    buffer.resize(needed);
    name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  }
  const std::wstring_view full(name->FileName,
                               name->FileNameLength / sizeof(wchar_t));
  if (full.size() < last.size() + 1 ||
      full[full.size() - last.size() - 1] != L'\\') {
    return false;
  }
  const std::wstring_view own = full.substr(full.size() - last.size());
  return CompareStringOrdinal(own.data(), static_cast<int>(own.size()),
                              last.data(), static_cast<int>(last.size()),
                              TRUE) == CSTR_EQUAL;
}

// Returns temporary name number `number` of the block file `path` (which
// ends in ".trk"): ".~" and two digits in place of ".trk", as
// temporaryName() makes it, in the system's characters.
std::wstring temporaryOf(const std::wstring& path, int number) {
  std::wstring name = path.substr(0, path.size() >= 4 ? path.size() - 4 : 0);
  name += L".~";
  name += static_cast<wchar_t>(L'0' + number / 10 % 10);
  name += static_cast<wchar_t>(L'0' + number % 10);
  return name;
}

// The FILE_RENAME_INFO of a rename to `path`, replacing what is there;
// with `posix`, as a rename that replaces a file that others hold open
// while they share its deletion (FileRenameInfoEx).
std::vector<unsigned char> renameTo(const std::wstring& path, bool posix) {
  // The structure ends in the new name, which is longer than it leaves room
  // for.
  const std::size_t nameBytes = path.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  if (posix) {
    // FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS,
    // in the union with ReplaceIfExists; MinGW's headers may lack them.
    DWORD flags = 0x1 | 0x2;
    std::memcpy(buffer.data(), &flags, sizeof flags);
  } else {
    rename->ReplaceIfExists = TRUE;
  }
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, path.data(), nameBytes);
  return buffer;
}

// The class of FileRenameInfoEx, which MinGW's headers may lack.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// A new file under its first free temporary name, marked for deletion
// until its commit: however the program ends before that (an interruption,
// taskkill /F, a crash), the system removes it when the handle closes. The
// earlier file of the name gets a second name for the commit, which an
// interruption removes (a kill leaves it for the next conversion). The
// commit clears the new file's mark and renames the open
// file over the earlier one; a revert marks it again and gives the earlier
// file its name back.
class WindowsNewFile final : public WritableFile {
 public:
  WindowsNewFile(HANDLE handle, std::wstring path, std::wstring temporary)
      : handle_(handle), path_(std::move(path)), temporary_(std::move(temporary)) {
    renames_[0] = renameTo(path_, true);
    renames_[1] = renameTo(path_, false);
  }

  ~WindowsNewFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    DeferredInterruptions deferred;
    if (keptRemoved_) DeleteFileW(kept_.c_str());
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
  // than a run has block files. The system writes the data back meanwhile.
  bool finish() override { return true; }

  bool sync() override {
    BY_HANDLE_FILE_INFORMATION information;
    if (!FlushFileBuffers(handle_) ||
        !GetFileInformationByHandle(handle_, &information)) {
      return fail(GetLastError());
    }
    identity_ = {information.dwVolumeSerialNumber,
                 (std::uint64_t{information.nFileIndexHigh} << 32) |
                     information.nFileIndexLow};
    return true;
  }

  bool keep() override {
    const DWORD attributes = GetFileAttributesW(path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
             fail(error);
    }
    hadEarlier_ = true;
    for (int number = 0; number < kTemporaryNames; ++number) {
      std::wstring kept = temporaryOf(path_, number);
      // Made and known to the interruption with interruptions waiting, so
      // that no second name outlives the program. No handle stays open on
      // it: a rename cannot replace a file that is open.
      DeferredInterruptions deferred;
      if (CreateHardLinkW(kept.c_str(), path_.c_str(), nullptr)) {
        kept_ = std::move(kept);
        keptRemoved_.emplace(kept_.c_str());
        return true;
      }
      const DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        continue;
      }
      // A file system without hard links (FAT): the earlier file cannot be
      // kept.
      return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
             error == ERROR_ACCESS_DENIED || fail(error);
    }
    return fail(ERROR_ALREADY_EXISTS);
  }

  bool commit() override {
    if (!markForDeletion(handle_, false)) return fail(GetLastError());
    // With POSIX semantics where the system has them: a file that a viewer
    // holds open, sharing its deletion, is replaced all the same.
    bool renamed = SetFileInformationByHandle(
        handle_, kFileRenameInfoEx, renames_[0].data(),
        static_cast<DWORD>(renames_[0].size()));
    DWORD error = renamed ? ERROR_SUCCESS : GetLastError();
    if (!renamed && (error == ERROR_INVALID_PARAMETER ||
                     error == ERROR_NOT_SUPPORTED ||
                     error == ERROR_INVALID_FUNCTION)) {
      renamed = SetFileInformationByHandle(
          handle_, FileRenameInfo, renames_[1].data(),
          static_cast<DWORD>(renames_[1].size()));
      error = renamed ? ERROR_SUCCESS : GetLastError();
    }
    if (!renamed) {
      markForDeletion(handle_, true);
      return fail(error);
    }
    committed_ = true;
    return true;
  }

  bool revert() override {
    if (!committed_) return true;
    // An earlier file without a second name cannot come back: the new one
    // stays.
    if (hadEarlier_ && !keptRemoved_) return fail(ERROR_NOT_SUPPORTED);
    // The new file goes first, so that its name is free.
    if (!markForDeletion(handle_, true)) return fail(GetLastError());
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    committed_ = false;
    if (!hadEarlier_) return true;
    const bool moved = MoveFileExW(kept_.c_str(), path_.c_str(),
                                   MOVEFILE_REPLACE_EXISTING) != 0;
    const DWORD error = GetLastError();
    // Moved, the second name is gone; else it is all that is left of the
    // earlier file, and stays.
    keptRemoved_.reset();
    return moved || fail(error);
  }

  FileIdentity identity() const override { return identity_; }

  int error() const override { return static_cast<int>(error_); }

 private:
  // Returns false, with `error` kept for error().
  bool fail(DWORD error) {
    error_ = error;
    return false;
  }

  HANDLE handle_;
  std::wstring path_;
  std::wstring temporary_;
  std::wstring kept_;  // the earlier file's second name
  // Made before the commit, which allocates nothing.
  std::vector<unsigned char> renames_[2];
  FileIdentity identity_;
  bool hadEarlier_ = false;
  bool committed_ = false;
  DWORD error_ = 0;
  // Set while kept_ names a second name of this program's.
  std::optional<RemovedOnInterruption> keptRemoved_;
};

}  // namespace

Status createNewFile(const fs::path& path, const std::string& name,
                     std::unique_ptr<WritableFile>* file) {
  if (path.empty()) {
    return Status::Failure(Status::kCannotCreate, name, ERROR_INVALID_NAME);
  }
  DWORD error = ERROR_FILE_EXISTS;
  for (int number = 0; number < kTemporaryNames; ++number) {
    std::wstring temporary = temporaryOf(path.native(), number);
    // Created new, so never through a link; shared for reading alone, as a
    // file being written is; DELETE access lets it be marked and renamed.
    // An interruption between the creation and the mark would leave the
    // file behind: it waits until the file is marked.
    DeferredInterruptions deferred;
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      break;
    }
    if (!markForDeletion(handle, true)) {
      error = GetLastError();
      CloseHandle(handle);
      DeleteFileW(temporary.c_str());
      break;
    }
    *file = std::make_unique<WindowsNewFile>(handle, path.native(),
                                             std::move(temporary));
    return Status::Ok();
  }
  return Status::Failure(Status::kCannotCreate, name, static_cast<int>(error));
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
  // The name itself, opened as a link where it is one, and removed through
  // that handle: a folder, a link (a reparse point) or a file whose name is
  // not the one opened (where the system follows a link all the same, as
  // wine does with its host's links) stays.
  HANDLE file = CreateFileW(
      path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILE_ATTRIBUTE_TAG_INFO kind = {};
  if (GetFileInformationByHandleEx(file, FileAttributeTagInfo, &kind,
                                   sizeof kind) &&
      (kind.FileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      hasOwnName(file, path.native())) {
    markForDeletion(file, true);
  }
  CloseHandle(file);
}

int lastSystemError() { return static_cast<int>(GetLastError()); }

void syncFolderOf(const fs::path& path) {
  // Where the system lets a folder's handle be flushed, the names in it
  // reach the disk; elsewhere NTFS's own journal keeps them.
  HANDLE folder = CreateFileW(
      path.parent_path().c_str(), GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(folder);
  CloseHandle(folder);
}
