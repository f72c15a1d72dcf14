#include <windows.h>

#include <climits>

#include "code_page.h"
#include "name_pattern.h"
#include "system_names.h"

namespace {

bool isAnsiLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

// Returns true when `a` and `b` are the same character but for case, as
// Windows compares file names.
bool sameIgnoringCase(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

}  // namespace

PathRules systemPathRules() { return PathRules{true, &isAnsiLeadByte}; }

std::filesystem::path systemPath(const std::string& name) {
  // A NUL byte would end the name early, and so name another file.
  if (name.empty() || name.size() > INT_MAX ||
      name.find('\0') != std::string::npos) {
    return {};
  }
  // Decoded exactly: bytes that the code page does not define fail the
  // conversion (a UTF-8 code page takes MB_ERR_INVALID_CHARS too), so that
  // no guessed character names another file.
  const int size = static_cast<int>(name.size());
  const int wideSize = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS,
                                           name.data(), size, nullptr, 0);
  if (wideSize <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size,
                      wide.data(), wideSize);
  return std::filesystem::path(wide);
}

std::FILE* openSystemFile(const std::filesystem::path& path, const char* mode) {
  if (path.empty()) return nullptr;
  const wchar_t* wideMode = mode[0] == 'r' ? L"rb" : L"wb";
  return _wfopen(path.c_str(), wideMode);
}

FileName fileNameOf(const std::filesystem::path& path) {
  return ansiName(path.filename().native());
}

bool systemIdentity(const std::filesystem::path& path, FileIdentity* identity) {
  if (path.empty()) return false;
  // Opened for no access at all, folders too, and shared every way, so
  // that nothing another program does with the file is hindered.
  HANDLE file = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return false;
  identity->device = information.dwVolumeSerialNumber;
  identity->file = (std::uint64_t{information.nFileIndexHigh} << 32) |
                   information.nFileIndexLow;
  return true;
}

bool systemMatches(const std::string& pattern, std::vector<FileName>* names) {
  names->clear();
  const std::size_t lastStart = baseNameStart(pattern, systemPathRules());
  const std::filesystem::path wide = systemPath(pattern);
  const std::filesystem::path last = systemPath(pattern.substr(lastStart));
  if (wide.empty() || last.empty()) return true;  // names nothing
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    const std::wstring_view name = data.cFileName;
    // The system matches short names too ("a.txt_old" is A~1.TXT, which
    // "*.txt" matches): only the name itself counts.
    if (name != L"." && name != L".." &&
        matchesPattern(std::wstring_view(last.native()), name,
                       sameIgnoringCase)) {
      FileName found = ansiName(name);
      found.bytes.insert(0, pattern, 0, lastStart);
      names->push_back(std::move(found));
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}
