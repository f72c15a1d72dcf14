// The conversion written the plain way, one byte and one line at a time,
// apart from the program's code: the fuzz target fuzz_fast_path compares
// every byte the program writes with what this makes of the same source.
#ifndef TARVENIK2TRK_FUZZ_PLAIN_CONVERSION_H_
#define TARVENIK2TRK_FUZZ_PLAIN_CONVERSION_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plain_conversion {

/// Returns the tokens of `text`: its runs of bytes other than "=(),\n".
inline std::vector<std::string> tokensOf(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (c == '=' || c == '(' || c == ')' || c == ',' || c == '\n') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

/// Returns the block files that the source `source` gives, by name, for the
/// stem `stem` (no folder) whose layer name is `layerName`.
inline std::map<std::string, std::string> convert(std::string_view source,
                                                  const std::string& stem,
                                                  std::string_view layerName) {
  // A byte 0x1A ends the text.
  source = source.substr(0, source.find('\x1A'));
  std::vector<std::string> tracks;
  long long lineNumber = 0;
  long long labels = 0;
  std::string label;
  bool unlabelled = true;
  std::size_t begin = 0;
  while (begin < source.size()) {
    std::size_t lf = source.find('\n', begin);
    std::string line(source.substr(begin, lf == std::string_view::npos
                                              ? std::string_view::npos
                                              : lf - begin));
    begin = lf == std::string_view::npos ? source.size() : lf + 1;
    // CR LF reads as LF.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (++lineNumber <= 25) continue;
    if (line.find("Label") != std::string::npos) {
      ++labels;
      // The value follows the first "=" after the leading "=" bytes, in a
      // line of at least 8 bytes with its LF; the line ends before it.
      std::size_t start = line.find_first_not_of('=');
      std::size_t cut =
          start == std::string::npos ? start : line.find('=', start);
      if (line.size() + 1 < 8 || cut == std::string::npos) {
        unlabelled = true;
      } else {
        label = line.substr(cut + 1);
        unlabelled = label.empty();
        line.resize(cut);
      }
    }
    if (line.find("Data") == std::string::npos) continue;
    std::string track = "\r\nH  ";
    track += unlabelled ? std::string(layerName) : label;
    track += '(';
    track += std::to_string(labels);
    track += ")\r\n\r\n";
    track += "H  Latitude     Longitude\r\n";
    const std::vector<std::string> tokens =
        tokensOf(line.size() > 5 ? std::string_view(line).substr(5) : "");
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
      track += "T  N" + tokens[i] + "   E" + tokens[i + 1] + "\r\n";
    }
    tracks.push_back(track);
  }
  // 1000 tracks to a file, and the file for the next thousand is made as
  // soon as the one before is full.
  std::map<std::string, std::string> files;
  for (std::size_t block = 0; block <= tracks.size() / 1000; ++block) {
    std::string number = std::to_string(block);
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    std::string& content = files[stem + ".hMOR" + number + ".trk"];
    for (std::size_t t = block * 1000;
         t < tracks.size() && t < (block + 1) * 1000; ++t) {
      content += tracks[t];
    }
  }
  return files;
}

}  // namespace plain_conversion

#endif  // TARVENIK2TRK_FUZZ_PLAIN_CONVERSION_H_
