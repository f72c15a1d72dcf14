/*
 * On POSIX, each argument after the program's name that takeOptions leaves becomes an exact name,
 * in its original bytes.
 */
#include <string>

#include "command_line.h"

CommandLine systemCommandLine(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  CommandLine commandLine;
  commandLine.request = takeOptions(&arguments, false);
  for (std::string& argument : arguments) {
    commandLine.names.push_back({std::move(argument), true});
  }
  return commandLine;
}
