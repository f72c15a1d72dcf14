// Runs a program as a person who sees its console window does: for the
// tests under wine with a display, where a console gets a real window.
// Opens a console window, starts the program on it with COMMAND-LINE as
// its whole command line (as Explorer starts a program that files are
// dropped on) and leaves that console to the program alone; then reads the
// window's screen and types at it through handles of its own. It never
// attaches to the console again: the program would then share it with a
// second process.
//   visible_console.exe [--no-window | --stdin TEXT] COMMAND-LINE STEP...
// --no-window starts the program on a console of its own that has no
// window (CREATE_NO_WINDOW), as a scheduled task or a service may;
// --stdin gives it TEXT through a pipe as its standard input. The steps,
// in order:
//   shows TEXT  the screen shows TEXT within 30 seconds
//   waits       the program has not ended after 2 seconds
//   type TEXT   types TEXT and Enter ("" for Enter alone)
//   ends        the program ends within 30 seconds
// Then prints the lines of the screen (200 columns wide, so that no line
// of a test wraps) in UTF-8, each without its trailing blanks, without
// the empty lines at the end, and ends with the program's exit status;
// with 125 when a step did not hold (said on standard error), 126 when the
// program could not be started.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Returns `text` in UTF-8.
std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr,
                          nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

// Writes `text` in UTF-8 to `handle`, a file or a pipe.
void print(HANDLE handle, std::wstring_view text) {
  const std::string bytes = utf8(text);
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
}

// Returns the lines of the screen of `screen`, each without its trailing
// blanks and each ended by LF, without the empty lines at the end.
std::wstring screenText(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return L"(no screen)\n";
  std::wstring text;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen, row.data(),
                                     static_cast<DWORD>(row.size()),
                                     COORD{0, y}, &read)) {
      read = 0;
    }
    std::wstring_view line(row.data(), read);
    while (!line.empty() && line.back() == L' ') line.remove_suffix(1);
    text.append(line);
    text.push_back(L'\n');
  }
  while (text.size() >= 2 && text[text.size() - 2] == L'\n') text.pop_back();
  return text == L"\n" ? std::wstring() : text;
}

// Types `text` and Enter at the console whose input is `input`: for each
// character a key pressed and released.
void type(HANDLE input, std::wstring_view text) {
  std::vector<INPUT_RECORD> keys;
  auto key = [&keys](wchar_t c, WORD virtualKey) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode =
        static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    record.Event.KeyEvent.uChar.UnicodeChar = c;
    record.Event.KeyEvent.bKeyDown = TRUE;
    keys.push_back(record);
    record.Event.KeyEvent.bKeyDown = FALSE;
    keys.push_back(record);
  };
  for (wchar_t c : text) key(c, 0);
  key(L'\r', VK_RETURN);
  DWORD written = 0;
  WriteConsoleInputW(input, keys.data(), static_cast<DWORD>(keys.size()),
                     &written);
}

// Returns true when the screen of `screen` shows `text` within 30 seconds
// or the program (`process`) ends.
bool shows(HANDLE screen, HANDLE process, std::wstring_view text) {
  for (int tries = 0; tries < 300; ++tries) {
    if (screenText(screen).find(text) != std::wstring::npos) return true;
    if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0) break;
  }
  return screenText(screen).find(text) != std::wstring::npos;
}

// Returns a handle to the console's `name` ("CONIN$" or "CONOUT$") that
// the program can inherit, or INVALID_HANDLE_VALUE.
HANDLE openConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

int main() {
  // The standard output and error that the starter was given, before a
  // console of its own takes their place.
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return 126;
  std::vector<std::wstring_view> arguments(argv + 1, argv + argc);
  bool noWindow = false;
  bool piped = false;
  std::string pipedText;
  if (!arguments.empty() && arguments[0] == L"--no-window") {
    noWindow = true;
    arguments.erase(arguments.begin());
  } else if (arguments.size() >= 2 && arguments[0] == L"--stdin") {
    piped = true;
    pipedText = utf8(arguments[1]);
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.empty()) return 126;
  std::wstring commandLine(arguments[0]);
  arguments.erase(arguments.begin());

  FreeConsole();
  if (!AllocConsole()) return 126;
  const HANDLE input = openConsole(L"CONIN$");
  const HANDLE screen = openConsole(L"CONOUT$");
  if (input == INVALID_HANDLE_VALUE || screen == INVALID_HANDLE_VALUE) {
    return 126;
  }
  // Wide enough that no line of a test wraps.
  SetConsoleScreenBufferSize(screen, COORD{200, 50});

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE pipeRead = nullptr;
  HANDLE pipeWrite = nullptr;
  if (!noWindow) {
    // The console's own input and screen, or the text through a pipe.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    if (piped) {
      SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
      DWORD written = 0;
      if (!CreatePipe(&pipeRead, &pipeWrite, &inherited, 0) ||
          !SetHandleInformation(pipeWrite, HANDLE_FLAG_INHERIT, 0) ||
          !WriteFile(pipeWrite, pipedText.data(),
                     static_cast<DWORD>(pipedText.size()), &written,
                     nullptr)) {
        return 126;
      }
      CloseHandle(pipeWrite);
      startup.hStdInput = pipeRead;
    }
  }
  // The program and whatever it starts (cmd's child) in one job, which
  // ends with the starter: a program left waiting never outlives a test.
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  PROCESS_INFORMATION process{};
  commandLine.push_back(L'\0');
  if (job == nullptr ||
      !SetInformationJobObject(job, JobObjectExtendedLimitInformation,
                               &limits, sizeof limits) ||
      !CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, !noWindow,
                      CREATE_SUSPENDED | (noWindow ? CREATE_NO_WINDOW : 0),
                      nullptr, nullptr, &startup, &process) ||
      !AssignProcessToJobObject(job, process.hProcess)) {
    return 126;
  }
  if (pipeRead != nullptr) CloseHandle(pipeRead);
  // The program is the console's only process from its first instruction.
  FreeConsole();
  ResumeThread(process.hThread);

  std::wstring failed;  // the step that did not hold
  for (std::size_t i = 0; i < arguments.size() && failed.empty(); ++i) {
    const std::wstring_view step = arguments[i];
    const bool withText =
        (step == L"shows" || step == L"type") && i + 1 < arguments.size();
    const std::wstring_view text = withText ? arguments[++i] : L"";
    if (step == L"shows" && withText) {
      if (!shows(screen, process.hProcess, text)) {
        failed = L"shows " + std::wstring(text);
      }
    } else if (step == L"waits") {
      if (WaitForSingleObject(process.hProcess, 2000) != WAIT_TIMEOUT) {
        failed = L"waits: the program had ended";
      }
    } else if (step == L"type" && withText) {
      type(input, text);
    } else if (step == L"ends") {
      if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        failed = L"ends: the program was still running";
      }
    } else {
      failed = L"no such step: " + std::wstring(step);
    }
  }
  if (failed.empty() &&
      WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    failed = L"the program was still running after the last step";
  }
  print(report, screenText(screen));
  DWORD status = 125;
  if (failed.empty()) {
    GetExitCodeProcess(process.hProcess, &status);
  } else {
    print(errors, L"visible_console: " + failed + L"\n");
    TerminateJobObject(job, 125);
  }
  return static_cast<int>(status);
}
