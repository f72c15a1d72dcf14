#include <windows.h>

#include <climits>

#include "code_page.h"
#include "system_names.h"

namespace {

bool isAnsiLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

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
