#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string_view>

#include "code_page.h"
#include "name_pattern.h"
#include "system_names.h"

namespace fs = std::filesystem;

namespace {

// Returns true when `a` and `b` are the same character but for case, as
// Windows compares file names.
bool sameIgnoringCase(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Returns true when `path` already names one of the system's own
// namespaces ("\\?\" for a path taken as it is, "\\.\" for a device), which
// no prefix may be put before.
bool isNamespacePath(std::wstring_view path) {
  return path.size() >= 4 && path.substr(0, 2) == L"\\\\" &&
         (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// Returns the full path of `path` as the system makes it (the current
// folder before a relative path, ".." and "." resolved, "/" as "\",
// trailing dots and blanks removed); empty when it cannot.
std::wstring fullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length =
      GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// Returns `path` as the system can open it whatever its length: as it
// is while its full path is shorter than MAX_PATH, else that full path as
// an extended-length one, which the system takes as it stands. Normalised
// first, a long path means what the same path means when short.
std::wstring extendedLength(const std::wstring& path) {
  if (isNamespacePath(path)) return path;
  const std::wstring full = fullPath(path);
  if (full.size() < MAX_PATH || isNamespacePath(full)) return path;
  if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') {
    return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  }
  return L"\\\\?\\" + full;
}

// Sets `information` to what the system knows of the file or folder `path`
// (through links); returns false when it does not exist, cannot be
// examined, or is a device rather than a file on a disk.
bool examine(const fs::path& path, BY_HANDLE_FILE_INFORMATION* information) {
  if (path.empty()) return false;
  // Opened for no access at all, folders too, and shared every way, so
  // that nothing another program does with the file is hindered.
  HANDLE file = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileType(file) == FILE_TYPE_DISK &&
                     GetFileInformationByHandle(file, information) != 0;
  CloseHandle(file);
  return known;
}

// Returns the UTF-16 of `name` (UTF-8), or an empty string when it is no
// UTF-8.
std::wstring wideOf(std::string_view name) {
  std::wstring wide;
  if (!appendFromCodePage(CP_UTF8, name, true, &wide)) return {};
  return wide;
}

// Calls `found(name, attributes)` for each file and folder that the system
// finds for `search`, a folder's path with a pattern as its last part, but
// "." and ".."; returns false when the folder cannot be read (it is
// missing, access is denied, or the listing broke off). A folder where
// nothing matches gives no call, and is no failure.
template <typename Found>
bool findEach(const fs::path& search, Found found) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(search.c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") found(name, data.dwFileAttributes);
  } while (FindNextFileW(find, &data));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete;
}

}  // namespace

PathRules systemPathRules() { return PathRules{true}; }

int systemNameTooLongError() { return ERROR_FILENAME_EXCED_RANGE; }

fs::path systemPath(const std::string& name) {
  // A NUL byte would end the name early, and so name another file.
  if (name.find('\0') != std::string::npos) return {};
  // Decoded exactly: bytes that are no UTF-8 fail the conversion, so that
  // no guessed character names another file.
  const std::wstring wide = wideOf(name);
  if (wide.empty()) return {};
  return fs::path(extendedLength(wide));
}

std::string systemHeadingText(std::string_view layerName) {
  std::string text;
  appendAnsiText(layerName, &text);
  return text;
}

std::weak_ordering systemCompareIgnoringCase(std::string_view a,
                                             std::string_view b) {
  // Bytes that are no UTF-8, which no file's name holds, are read as
  // U+FFFD: two such names may be taken as one, which keeps both from
  // being converted, never lets one replace the other.
  std::wstring wideA, wideB;
  appendFromCodePage(CP_UTF8, a, false, &wideA);
  appendFromCodePage(CP_UTF8, b, false, &wideB);
  // The lengths are those of names, far below INT_MAX.
  const int order =
      CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()),
                           wideB.data(), static_cast<int>(wideB.size()), TRUE);
  return order <=> CSTR_EQUAL;
}

bool systemIsFile(const fs::path& path) {
  BY_HANDLE_FILE_INFORMATION information;
  return examine(path, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool systemIsFolder(const fs::path& path) {
  BY_HANDLE_FILE_INFORMATION information;
  return examine(path, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool systemListFiles(const std::string& folder, std::vector<FileName>* names) {
  names->clear();
  const PathRules rules = systemPathRules();
  const fs::path all = systemPath(nameInFolder(folder, "*", rules));
  if (all.empty()) return false;
  return findEach(all, [&](std::wstring_view wide, DWORD attributes) {
    FileName name = utf8Name(wide);
    // A link is what it leads to.
    const bool file =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
            ? systemIsFile(systemPath(nameInFolder(folder, name.bytes, rules)))
            : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (file) names->push_back(std::move(name));
  });
}

std::FILE* openSystemFile(const fs::path& path, const char* mode) {
  if (path.empty()) return nullptr;
  // Through the system's own call, which takes extended-length paths (the
  // C runtime's may not), shared as the C runtime shares its files.
  const bool reading = mode[0] == 'r';
  HANDLE handle = CreateFileW(
      path.c_str(), reading ? GENERIC_READ : GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                      (reading ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, reading ? "rb" : "wb");
  if (file == nullptr) _close(descriptor);
  return file;
}

bool systemIdentity(const fs::path& path, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!examine(path, &information)) return false;
  identity->device = information.dwVolumeSerialNumber;
  identity->file = (std::uint64_t{information.nFileIndexHigh} << 32) |
                   information.nFileIndexLow;
  return true;
}

bool systemMatches(const std::string& pattern, std::vector<FileName>* names) {
  names->clear();
  const std::size_t lastStart = baseNameStart(pattern, systemPathRules());
  const fs::path wide = systemPath(pattern);
  const std::wstring last = wideOf(std::string_view(pattern).substr(lastStart));
  if (wide.empty() || last.empty()) return true;  // names nothing
  return findEach(wide, [&](std::wstring_view name, DWORD) {
    // The system matches short names too ("a.txt_old" is A~1.TXT, which
    // "*.txt" matches): only the name itself counts.
    if (matchesPattern(std::wstring_view(last), name, sameIgnoringCase)) {
      FileName found = utf8Name(name);
      found.bytes.insert(0, pattern, 0, lastStart);
      names->push_back(std::move(found));
    }
  });
}
