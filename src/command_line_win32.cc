#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "code_page.h"
#include "command_line.h"

namespace {

// Returns true when `a` and `b` are the same character but for case, as
// Windows compares file names.
bool sameIgnoringCase(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Returns the files and folders that `pattern` matches: its folder part as
// it was given, followed by each name that its last part matches.
std::vector<std::wstring> matches(const std::wstring& pattern) {
  std::vector<std::wstring> found;
  std::size_t cut = pattern.find_last_of(L"\\/");
  if (cut == std::wstring::npos && pattern.size() >= 2 && pattern[1] == L':') {
    cut = 1;  // "C:*.txt": the current folder of drive C:
  }
  const std::size_t lastStart = cut == std::wstring::npos ? 0 : cut + 1;
  const std::wstring_view last = std::wstring_view(pattern).substr(lastStart);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring_view name = data.cFileName;
    // The system matches short names too ("a.txt_old" is A~1.TXT, which
    // "*.txt" matches): only the name itself counts.
    if (name != L"." && name != L".." &&
        matchesPattern(last, name, sameIgnoringCase)) {
      found.push_back(pattern.substr(0, lastStart).append(name));
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

}  // namespace

CommandLine systemCommandLine(int, char**) {
  CommandLine commandLine;
  // The command line as the program was started with it, in Unicode: the
  // arguments the C runtime makes of it are already in the ANSI code page,
  // where a character it lacks has become a look-alike.
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return commandLine;
  std::vector<std::wstring> arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
  LocalFree(argv);
  commandLine.request = takeOptions(&arguments, true);
  for (const std::wstring& argument : arguments) {
    // cmd leaves "*" and "?" to the program; no file name holds them.
    if (argument.find_first_of(L"*?") == std::wstring::npos) {
      commandLine.names.push_back(ansiName(argument));
      continue;
    }
    std::vector<FileName> found;
    for (const std::wstring& match : matches(argument)) {
      found.push_back(ansiName(match));
    }
    if (found.empty()) {
      FileName none = ansiName(argument);  // names no file
      none.held = false;
      found.push_back(std::move(none));
    }
    std::sort(found.begin(), found.end(), inNameOrder);
    commandLine.names.insert(commandLine.names.end(), found.begin(),
                             found.end());
  }
  return commandLine;
}
