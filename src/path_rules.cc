/*
 * Finds where a name's base name starts by scanning its bytes for separators and, under Windows
 * rules, a leading drive; the stem and the joined name are built from that place.
 */
#include "path_rules.h"

#include "ascii_case.h"

std::size_t baseNameStart(std::string_view name, const PathRules& rules) {
  if (!rules.windows) {
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) return separator + 1;
  return name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':' ? 2 : 0;
}

NameParts splitName(std::string_view name, const PathRules& rules) {
  const std::size_t baseStart = baseNameStart(name, rules);
  std::string_view base = name.substr(baseStart);
  std::string_view stem = base;
  std::size_t first = base.find_first_not_of('.');
  if (first != std::string_view::npos) {
    // find gives npos when no '.' follows, and substr stops at the end; ".hidden.txt" gives first
    // 1, then a '.' at 7, so the stem is "hidden".
    stem = base.substr(first, base.find('.', first) - first);
  }
  return {std::string(name.substr(0, baseStart)), std::string(stem)};
}

std::string nameInFolder(std::string_view folder, std::string_view file,
                         const PathRules& rules) {
  std::string name(folder);
  if (baseNameStart(folder, rules) != folder.size()) {
    name += rules.windows ? '\\' : '/';
  }
  name += file;
  return name;
}
