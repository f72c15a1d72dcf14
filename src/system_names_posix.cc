#include <sys/stat.h>

#include "system_names.h"

PathRules systemPathRules() { return PathRules{}; }

std::filesystem::path systemPath(const std::string& name) {
  // The system would take a name as ending at a NUL byte, and so open
  // another file than the one named.
  if (name.find('\0') != std::string::npos) return {};
  return std::filesystem::path(name);
}

std::FILE* openSystemFile(const std::filesystem::path& path, const char* mode) {
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

FileName fileNameOf(const std::filesystem::path& path) {
  return {path.filename().native(), true};
}

bool systemIdentity(const std::filesystem::path& path, FileIdentity* identity) {
  struct stat status;
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return false;
  identity->device = static_cast<std::uint64_t>(status.st_dev);
  identity->file = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

// The shell has expanded every pattern before the program starts.
bool systemMatches(const std::string&, std::vector<FileName>*) { return false; }
