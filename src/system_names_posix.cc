/*
 * Implements the system-name functions for POSIX, where a name's bytes are the path itself: names
 * reach the system unchanged, except that a name holding a NUL is refused. Case is folded for
 * ASCII only, and std::filesystem and stat report what a name is and which file it is. Pattern
 * matching is left to the shell, which has already done it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "ascii_case.h"
#include "system_names.h"

namespace fs = std::filesystem;

PathRules systemPathRules() { return PathRules{}; }

int systemNameTooLongError() { return ENAMETOOLONG; }

fs::path systemPath(const std::string& name) {
  // The system would take a name as ending at a NUL byte, and so open
  // another file than the one named.
  if (name.find('\0') != std::string::npos) return {};
  // fs::path keeps the bytes as given; an empty name gives an empty path, which the functions
  // below take as naming no file.
  return fs::path(name);
}

std::string systemHeadingText(std::string_view layerName) {
  return std::string(layerName);
}

std::weak_ordering systemCompareIgnoringCase(std::string_view a,
                                             std::string_view b) {
  // Each byte is folded by asciiLower and compared as unsigned, so bytes 0x80 and above sort after
  // ASCII; a name that is a prefix of a longer one orders first.
  auto lower = [](char c) { return static_cast<unsigned char>(asciiLower(c)); };
  return std::lexicographical_compare_three_way(
      a.begin(), a.end(), b.begin(), b.end(),
      [&](char x, char y) { return lower(x) <=> lower(y); });
}

bool systemIsFile(const fs::path& path) {
  // The error_code overload turns a path that cannot be examined into false instead of an
  // exception.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool systemIsFolder(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool systemListFiles(const std::string& folder, std::vector<FileName>* names) {
  names->clear();
  const fs::path system = systemPath(folder);
  if (system.empty()) return false;
  std::error_code ec;
  fs::directory_iterator entry(system, ec);
  // An error on opening or advancing ends the loop and makes the result false, but any names found
  // before it stay in `names`.
  for (; !ec && entry != fs::directory_iterator(); entry.increment(ec)) {
    std::error_code typeError;
    // An entry whose type cannot be read is skipped, not treated as a failed listing.
    if (entry->is_regular_file(typeError)) {
      names->push_back({entry->path().filename().native(), true});
    }
  }
  return !ec;
}

std::FILE* openSystemFile(const fs::path& path, const char* mode) {
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

bool systemIdentity(const fs::path& path, FileIdentity* identity) {
  struct stat status;
  // stat follows links, so a link and its target give one identity, made from the device and inode
  // numbers.
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return false;
  identity->device = static_cast<std::uint64_t>(status.st_dev);
  identity->file = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

// The shell has expanded every pattern before the program starts.
bool systemMatches(const std::string&, std::vector<FileName>*) { return false; }
