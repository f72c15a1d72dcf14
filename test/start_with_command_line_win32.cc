// Starts a program with a command line read from a file (UTF-8), exactly as
// it stands there, the way Explorer starts a program that files are dropped
// on; waits for it and ends with its exit status. The program shares this
// one's console and standard handles; with --no-window it gets a console of
// its own that has no window, as a scheduled task or a service may start
// it (CREATE_NO_WINDOW).
//   start_with_command_line.exe [--no-window] FILE
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  const bool noWindow = argc == 3 && std::string(argv[1]) == "--no-window";
  if (argc != 2 && !noWindow) return 125;
  std::ifstream in(argv[argc - 1], std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                       line.data(),
                                       static_cast<int>(line.size()), nullptr, 0);
  if (line.empty() || size <= 0) return 125;
  std::wstring wide(static_cast<std::size_t>(size) + 1, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(),
                      static_cast<int>(line.size()), wide.data(), size);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE,
                      noWindow ? CREATE_NO_WINDOW : 0, nullptr, nullptr,
                      &startup, &process)) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
