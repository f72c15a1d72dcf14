/*
 * Splits a file name into its folder part and stem, by POSIX or Windows rules, joins a folder and
 * a file name, and maps a stem to a layer name. On Windows a drive letter and both kinds of slash
 * end the folder part, and the second byte of a double-byte character is not taken for a
 * separator.
 */
#include "name_rules.h"

namespace {

struct LayerCode {
  std::string_view code;
  std::string_view layerName;
};

// Tested in this order; a later match replaces an earlier one.
constexpr LayerCode kLayerCodeTable[] = {
    {"DK", "RoadNum"},      {"GK", "GyouseiKai"}, {"KK", "RiverNum"},
    {"SK", "WaterLineNum"}, {"TK", "RailNum"},
};

bool isAsciiLetter(char c) { return asciiLower(c) >= 'a' && asciiLower(c) <= 'z'; }

}  // namespace

// Example by Windows rules: "C:\a\b.txt" gives 5, the place of "b", and "C:x" gives 2.
std::size_t baseNameStart(std::string_view name, const PathRules& rules) {
  if (!rules.windows) {
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  std::size_t start = 0;
  std::size_t i = 0;
  if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
    start = i = 2;
  }
  while (i < name.size()) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\') {
      start = ++i;
    } else if (rules.isLeadByte != nullptr && rules.isLeadByte(c) &&
               i + 1 < name.size()) {
      i += 2;  // a double-byte character: its second byte may be 0x5C
    } else {
      ++i;
    }
  }
  return start;
}

NameParts splitName(std::string_view name, const PathRules& rules) {
  const std::size_t baseStart = baseNameStart(name, rules);
  std::string_view base = name.substr(baseStart);
  std::string_view stem = base;
  std::size_t first = base.find_first_not_of('.');
  if (first != std::string_view::npos) {
    // Leading dots are skipped and the stem ends at the next dot: ".profile.bak" gives "profile".
    // A base of only dots, such as "..", stays whole.
    stem = base.substr(first, base.find('.', first) - first);
  }
  return {std::string(name.substr(0, baseStart)), std::string(stem)};
}

std::string nameInFolder(std::string_view folder, std::string_view file,
                         const PathRules& rules) {
  std::string name(folder);
  // A separator is added only where the folder does not already end in one: "" joins as the file
  // alone, and "C:" as "C:file".
  if (baseNameStart(folder, rules) != folder.size()) {
    name += rules.windows ? '\\' : '/';
  }
  name += file;
  return name;
}

std::string_view layerNameFor(std::string_view stem) {
  std::string_view layerName = stem;
  for (const LayerCode& row : kLayerCodeTable) {
    if (stem.find(row.code) != std::string_view::npos) {
      layerName = row.layerName;
    }
  }
  return layerName;
}
