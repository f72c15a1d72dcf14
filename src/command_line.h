// The program's command line: the names of the sources to convert, or a
// request for the usage or the version. Each argument is one whole name,
// taken as it is; none is split or unquoted again.
#ifndef TARVENIK2TRK_COMMAND_LINE_H_
#define TARVENIK2TRK_COMMAND_LINE_H_

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "file_system.h"

struct CommandLine {
  enum Request { kConvert, kUsage, kVersion };

  Request request = kConvert;
  /// The names to convert, in order; with none, the name is asked for at
  /// the prompt.
  std::vector<FileName> names;
};

/// Returns what the program's arguments `argv` ask for. On POSIX each
/// argument's bytes are a name. On Windows the names come from the
/// program's own Unicode command line, each in UTF-8 (not exact where it
/// holds a lone surrogate). Patterns and folders are left as they stand:
/// the list of sources expands them.
CommandLine systemCommandLine(int argc, char** argv);

/// Returns true when `argument` (of any character type) is `option`.
template <typename String>
bool isOption(const String& argument, std::string_view option) {
  return std::equal(argument.begin(), argument.end(), option.begin(),
                    option.end());
}

/// Takes the options out of `arguments` (the program's own name not among
/// them) and leaves the names, in order. "--help" (and under `windows` rules
/// "/?") asks for the usage, "--version" for the version; "--" ends the
/// options, and every argument after it is a name. Any other argument is a
/// name, one that begins with "-" included. Returns the request; the usage
/// wins over the version.
template <typename String>
CommandLine::Request takeOptions(std::vector<String>* arguments,
                                 bool windows) {
  CommandLine::Request request = CommandLine::kConvert;
  std::vector<String> names;
  bool options = true;
  for (String& argument : *arguments) {
    if (options && isOption(argument, "--")) {
      options = false;
    } else if (options && (isOption(argument, "--help") ||
                           (windows && isOption(argument, "/?")))) {
      request = CommandLine::kUsage;
    } else if (options && isOption(argument, "--version")) {
      if (request == CommandLine::kConvert) request = CommandLine::kVersion;
    } else {
      names.push_back(std::move(argument));
    }
  }
  *arguments = std::move(names);
  return request;
}

#endif  // TARVENIK2TRK_COMMAND_LINE_H_
