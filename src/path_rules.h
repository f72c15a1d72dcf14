// Where a name's folder ends and its base name begins, by the system's path
// rules, and the stem of the base name, which names the track files.
#ifndef TARVENIK2TRK_PATH_RULES_H_
#define TARVENIK2TRK_PATH_RULES_H_

#include <cstddef>
#include <string>
#include <string_view>

/// The most bytes of a name that any system of the tool takes as a path:
/// Windows takes 32767 UTF-16 units, each at most three bytes in UTF-8
/// (Linux takes 4095 bytes). A longer name names no file.
inline constexpr std::size_t kLongestName = 3 * 32767;

/// How a system reads a file name.
struct PathRules {
  /// Windows: "\" separates folders as well as "/", "C:" names a drive, and
  /// a name typed in double quotes may hold blanks.
  /// Names are UTF-8 there, in which no byte of a character beyond ASCII
  /// is that of "\", "/" or ":".
  bool windows = false;
};

/// A source name taken apart: the track files are named
/// folder + stem + ".hMOR0000.trk" and onward, beside the source.
struct NameParts {
  std::string folder;  // everything up to the last separator, kept as typed
  std::string stem;    // the base name from its first non-"." byte up to the
                       // next "."; the whole base name if that is empty
};

/// Returns where the base name of `name` begins: after its last separator,
/// or under Windows rules after a drive ("C:", a letter A to Z and a colon)
/// that no separator follows; 0 when it has neither.
std::size_t baseNameStart(std::string_view name, const PathRules& rules);

/// Returns `name` split into its folder and the stem of its base name.
NameParts splitName(std::string_view name, const PathRules& rules);

/// Returns the name of the file `file` in folder `folder`: the two joined
/// by a separator ("\\" under Windows rules, "/" elsewhere), or by none
/// where `folder` is empty or already ends with one (or is a drive, "C:").
std::string nameInFolder(std::string_view folder, std::string_view file,
                         const PathRules& rules);

#endif  // TARVENIK2TRK_PATH_RULES_H_
