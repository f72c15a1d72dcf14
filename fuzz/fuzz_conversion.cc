// libFuzzer target: converts arbitrary bytes as a source typed under an
// arbitrary name, entirely in memory, and checks what was written.
//
// Input layout: byte 0 picks an operation to fail (0: none), byte 1 the
// length of the typed text (its low six bits, up to 63 bytes) and the path
// rules (bit 6: Windows), then the typed text, then the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion_driver.h"
#include "memory_file_system.h"
#include "string_console.h"
#include "testutil.h"
#include "typed_name.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool holds(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// Counts the tracks a source gives, by the rule as a user reads it: 0x1A
// ends the source and CR LF is a line end; after the 25 header lines every
// line that holds "Data" is a track, except where its only "Data" stands in
// the value of a Label line. A Label line of 8 bytes or more with its LF
// has a value when an "=" follows the first byte that is not "=": the value
// is what follows that "=".
long long dataLines(std::string_view source) {
  source = source.substr(0, source.find('\x1A'));
  std::string text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] != '\r' || i + 1 == source.size() || source[i + 1] != '\n') {
      text += source[i];
    }
  }
  long long count = 0;
  long long number = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + begin, end - begin);
    begin = end + 1;
    if (++number <= 25) continue;
    // Where a value would begin, one past its "="; 0 when there is none.
    std::size_t value = 0;
    if (holds(line, "Label") && line.size() >= 7) {
      bool pastLeadingEquals = false;
      for (std::size_t i = 0; i < line.size() && value == 0; ++i) {
        if (line[i] != '=') {
          pastLeadingEquals = true;
        } else if (pastLeadingEquals) {
          value = i + 1;
        }
      }
    }
    const std::size_t firstData = line.find("Data");
    if (firstData != std::string_view::npos &&
        (value == 0 || firstData + 4 < value)) {
      ++count;
    }
  }
  return count;
}

// Checks the shape of one block file and returns its number of tracks.
long long checkBlockFile(std::string_view content) {
  // Every line ends with CR LF: each LF follows a CR, and the file ends
  // with an LF (or is empty).
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\n') check(i > 0 && content[i - 1] == '\r');
  }
  check(content.empty() || content.back() == '\n');
  long long tracks = 0;
  std::size_t at = 0;
  auto nextLine = [&]() {
    std::size_t end = content.find("\r\n", at);
    check(end != std::string_view::npos);
    std::string_view line = content.substr(at, end - at);
    at = end + 2;
    return line;
  };
  while (at < content.size()) {
    check(nextLine().empty());
    std::string_view heading = nextLine();
    check(heading.substr(0, 3) == "H  " && heading.back() == ')' &&
          holds(heading, "("));
    check(nextLine().empty());
    check(nextLine() == "H  Latitude     Longitude");
    ++tracks;
    while (at < content.size() && content.substr(at, 4) == "T  N") {
      check(holds(nextLine(), "   E"));
    }
  }
  return tracks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const int failOperation = data[0] % 64;
  const std::size_t typedSize = std::min<std::size_t>(data[1] % 64, size - 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view typed = bytes.substr(2, typedSize);
  const std::string_view source = bytes.substr(2 + typedSize);

  // The fuzzer reads names by the rules of Windows and of POSIX in turn.
  const PathRules rules = data[1] & 64 ? PathRules{true} : PathRules{};
  StringConsole console{std::string(typed)};
  std::string name;
  std::size_t at = 0;
  const bool haveName = readTypedName(
      [&] {
        return at == typed.size() ? -1
                                  : static_cast<unsigned char>(typed[at++]);
      },
      rules, &name);

  MemoryFileSystem disk;
  disk.readPieceSize = 1 + source.size() % 7919;
  disk.failOperation = failOperation;
  if (haveName) disk.files[name] = std::string(source);
  const int status = ConversionDriver(console, disk, rules).run({});

  const std::string banner = testutil::kBanner + testutil::kPrompt;
  check(console.output.compare(0, banner.size(), banner) == 0);
  if (haveName && disk.files.count(name)) check(disk.files[name] == source);
  // Whatever failed, nothing is left under a temporary name (".~" and two
  // digits at the end; the source itself may have one), and no lock is
  // held.
  for (const auto& [file, content] : disk.files) {
    const std::size_t n = file.size();
    check(file == name || n < 4 || file.compare(n - 4, 2, ".~") != 0 ||
          file[n - 2] < '0' || file[n - 2] > '9' || file[n - 1] < '0' ||
          file[n - 1] > '9');
  }
  check(disk.heldLocks.empty());
  if (!haveName || failOperation != 0) {
    check(status == 0 || status == 1 || status == -1);
    return 0;
  }

  // A healthy run succeeds, unless the typed name is that of a block file
  // ("x.hMOR0000.trk"): then it refuses to write over the source, naming it
  // (入力ファイルには書き込めません), and replaces nothing.
  if (status == 1) {
    check(console.output ==
          banner + testutil::nothingReplaced(testutil::kIsSource, name));
    // The name is a block file's ("x.hMOR0000.trk").
    const std::string_view blockName = name;
    const std::size_t tag = blockName.rfind(".hMOR");
    check(tag != std::string::npos && blockName.size() >= tag + 13 &&
          blockName.substr(blockName.size() - 4) == ".trk");
    for (std::size_t i = tag + 5; i < blockName.size() - 4; ++i) {
      check(blockName[i] >= '0' && blockName[i] <= '9');
    }
    return 0;
  }
  check(status == 0);
  long long tracks = 0;
  std::size_t blocks = 0;
  for (const auto& [file, content] : disk.files) {
    if (file == name) continue;
    const long long inFile = checkBlockFile(content);
    check(inFile <= 1000);
    tracks += inFile;
    ++blocks;
  }
  check(tracks == dataLines(source));
  check(blocks == static_cast<std::size_t>(tracks / 1000 + 1));
  return 0;
}
