// Starts a program with a command line read from a file, exactly as it
// stands there, the way Explorer starts a program that files are dropped
// on; waits for it and ends with its exit status. The program shares this
// one's console and standard handles; with --no-window it gets a console of
// its own that has no window, as a scheduled task or a service may start
// it (CREATE_NO_WINDOW). The file is UTF-8, in which a surrogate spelt on
// its own (0xED 0xA0 0x80 to 0xED 0xBF 0xBF) stands for that lone
// surrogate, as a Windows command line may hold one.
//   start_with_command_line.exe [--no-window] FILE
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Sets `wide` to `text` decoded as above; returns false for bytes that are
// no such text.
bool decode(const std::string& text, std::wstring* wide) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3
                     : lead >= 0xC2                 ? 2
                                                    : 0;
    if (size == 0 || i + static_cast<std::size_t>(size) > text.size()) {
      return false;
    }
    unsigned long c = size == 1 ? lead : lead & (0x7F >> size);
    for (int k = 1; k < size; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    i += static_cast<std::size_t>(size);
    if (c >= 0x10000) {
      wide->push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide->push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
      wide->push_back(static_cast<wchar_t>(c));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool noWindow = argc == 3 && std::string(argv[1]) == "--no-window";
  if (argc != 2 && !noWindow) return 125;
  std::ifstream in(argv[argc - 1], std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  std::wstring wide;
  if (line.empty() || !decode(line, &wide)) return 125;
  wide.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE,
                      noWindow ? CREATE_NO_WINDOW : 0, nullptr, nullptr,
                      &startup, &process)) {
    // Said on standard error, which the program shares: the system's error.
    std::fprintf(stderr, "CreateProcessW failed: error %lu\n",
                 static_cast<unsigned long>(GetLastError()));
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
