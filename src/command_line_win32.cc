#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

#include "code_page.h"
#include "command_line.h"

CommandLine systemCommandLine(int, char**) {
  CommandLine commandLine;
  // The command line as the program was started with it, in Unicode: the
  // arguments the C runtime makes of it are in the ANSI code page, where a
  // character it lacks has become a look-alike.
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return commandLine;
  std::vector<std::wstring> arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
  LocalFree(argv);
  commandLine.request = takeOptions(&arguments, true);
  for (const std::wstring& argument : arguments) {
    commandLine.names.push_back(utf8Name(argument));
  }
  return commandLine;
}
