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
