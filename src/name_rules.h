// The rules of a file name, however it came (typed at the prompt, piped,
// given on the command line or found in a folder): how a typed name is read
// (one word, or on Windows the text between double quotes), where its
// folder ends by the system's path rules, and the stem of its base name,
// which names the track files and gives the layer name of unlabelled
// tracks.
#ifndef TARVENIK2TRK_NAME_RULES_H_
#define TARVENIK2TRK_NAME_RULES_H_

#include <cstddef>
#include <string>
#include <string_view>

/// How a system reads a typed file name.
struct PathRules {
  /// Windows: "\" separates folders as well as "/", "C:" names a drive, and
  /// a name typed in double quotes may hold blanks.
  /// Names are UTF-8 there, in which no byte of a character beyond ASCII
  /// is that of "\", "/" or ":".
  bool windows = false;
};

/// Returns `c` with the letters A to Z taken as a to z, as the tool compares
/// names where case does not count.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Returns true for the bytes that end a typed word: space, tab, LF, VT, FF
/// and CR.
constexpr bool isWordSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

/// Reads the typed name from `nextByte`, which returns the next input byte
/// (0 to 255) or -1 at the end: leading blanks are passed over and the name
/// ends before the next blank. Under Windows rules a name that begins with
/// `"` is everything up to the next `"` or line end, blanks included, without
/// the quotes. Returns false when the input ends before a name begins.
template <typename NextByte>
bool readTypedName(NextByte&& nextByte, const PathRules& rules,
                   std::string* name) {
  name->clear();
  int c = nextByte();
  while (c >= 0 && isWordSpace(c)) c = nextByte();
  if (c < 0) return false;
  if (rules.windows && c == '"') {
    for (c = nextByte(); c >= 0 && c != '"' && c != '\r' && c != '\n';
         c = nextByte()) {
      name->push_back(static_cast<char>(c));
    }
    return true;
  }
  for (; c >= 0 && !isWordSpace(c); c = nextByte()) {
    name->push_back(static_cast<char>(c));
  }
  return true;
}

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

/// Returns the layer name for `stem`: of the codes DK, GK, KK, SK and TK the
/// last one found in it gives RoadNum, GyouseiKai, RiverNum, WaterLineNum or
/// RailNum; when none is found, the stem itself.
std::string_view layerNameFor(std::string_view stem);

#endif  // TARVENIK2TRK_NAME_RULES_H_
