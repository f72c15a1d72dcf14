// File names as the system takes them. A name is kept as the bytes that
// were typed; these functions are the only place where it meets the system,
// so that every use of it (opening, comparing, creating) goes by one and the
// same code page.
#ifndef TARVENIK2TRK_SYSTEM_NAMES_H_
#define TARVENIK2TRK_SYSTEM_NAMES_H_

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "file_system.h"
#include "name_rules.h"

/// Returns the rules by which this system reads a typed file name: on
/// Windows "\", drives, quotes and the lead bytes of its ANSI code page,
/// elsewhere "/" alone.
PathRules systemPathRules();

/// Returns `name` as a path of the system: on POSIX the bytes as they are,
/// on Windows decoded from the ANSI code page. Returns an empty path, which
/// names no file, when `name` holds a NUL byte or bytes that the code page
/// does not know.
std::filesystem::path systemPath(const std::string& name);

/// Returns the last part of `path`, a name the system gave, as the tool
/// holds names: on POSIX the bytes as they are, on Windows in the ANSI code
/// page, not held when that cannot hold it exactly.
FileName fileNameOf(const std::filesystem::path& path);

/// Sets `identity` to that of the file or folder `path` (through links);
/// returns false when it does not exist or cannot be examined.
bool systemIdentity(const std::filesystem::path& path, FileIdentity* identity);

/// Sets `names` to what the last part of the pattern `pattern` matches (see
/// FileSystem::listMatches); returns false where the system expands no
/// patterns (POSIX).
bool systemMatches(const std::string& pattern, std::vector<FileName>* names);

/// Opens `path` as std::fopen does in `mode` ("rb" or "wb"); returns null
/// when it cannot.
std::FILE* openSystemFile(const std::filesystem::path& path, const char* mode);

#endif  // TARVENIK2TRK_SYSTEM_NAMES_H_
