// File names as the system takes them. A name is kept as the bytes that
// were typed or given (on Windows in UTF-8); these functions are the only
// place where it meets the system, so that every use of it (opening,
// comparing, creating, listing) reads it the same way.
#ifndef TARVENIK2TRK_SYSTEM_NAMES_H_
#define TARVENIK2TRK_SYSTEM_NAMES_H_

#include <compare>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "path_rules.h"

/// Returns the rules by which this system reads a typed file name: on
/// Windows "\", drives and quotes, elsewhere "/" alone.
PathRules systemPathRules();

/// Returns the system's error code for a name longer than any path it
/// takes (kLongestName).
int systemNameTooLongError();

/// Returns `name` as a path of the system: on POSIX the bytes as they are;
/// on Windows decoded from UTF-8, and made an extended-length path ("\\?\",
/// "\\?\UNC\") when its full path is 260 characters or longer, so that no
/// MAX_PATH limit refuses it. Returns an empty path, which names no file,
/// when `name` is empty, holds a NUL byte or (on Windows) is no UTF-8.
std::filesystem::path systemPath(const std::string& name);

/// Returns `layerName`, a layer name taken from the stem of a source's name,
/// as a track heading spells it: on POSIX the bytes as they are; on Windows
/// in the ANSI code page, as the source's own text is, with "?" for each
/// character that the code page cannot hold.
std::string systemHeadingText(std::string_view layerName);

/// Returns how the names `a` and `b` (UTF-8) compare where case does not
/// count, as under Windows rules: equivalent when they are one name. On
/// Windows by the system's case rules, which NTFS keeps ("Ä" and "ä" are
/// one name), UTF-16 unit by unit; elsewhere, where Windows rules are only
/// modelled (tests, fuzzing), with A to Z taken as a to z alone.
std::weak_ordering systemCompareIgnoringCase(std::string_view a,
                                             std::string_view b);

/// Returns true when `path` is a regular file (through links).
bool systemIsFile(const std::filesystem::path& path);

/// Returns true when `path` is a folder (through links).
bool systemIsFolder(const std::filesystem::path& path);

/// Sets `names` to the names of the regular files directly in the folder
/// named `folder` (through links), in no particular order; returns false
/// when the folder cannot be read.
bool systemListFiles(const std::string& folder, std::vector<FileName>* names);

/// Sets `identity` to that of the file or folder `path` (through links);
/// returns false when it does not exist or cannot be examined.
bool systemIdentity(const std::filesystem::path& path, FileIdentity* identity);

/// Sets `names` to what the last part of the pattern `pattern` matches (see
/// FileSystem::listMatches); returns false when its folder cannot be read,
/// and where the system expands no patterns (POSIX).
bool systemMatches(const std::string& pattern, std::vector<FileName>* names);

/// Opens `path` as std::fopen does in `mode` ("rb" or "wb"); returns null
/// when it cannot.
std::FILE* openSystemFile(const std::filesystem::path& path, const char* mode);

#endif  // TARVENIK2TRK_SYSTEM_NAMES_H_
