// libFuzzer target: builds a source from the fuzz bytes, converts it with
// the program's fast path (entirely in memory) and with the plain
// conversion of plain_conversion.h, and compares every byte of every block
// file. The fast path is the one the program takes (vector_path.h):
// fuzz_fast_path_ssse3 and fuzz_fast_path_plain are built for those paths,
// and the tests replay the corpus on each path.
//
// The bytes are read as a program that writes the source: the first says
// in what pieces the source is read, the next how many header lines it
// begins with and whether its last line ends with an LF. Then each step
// takes one byte for what to write next (Data lines of short, long and very
// long tokens with runs of delimiters, Label lines, a stray CR, 0x1A,
// "Label" or "Data" inside a line, a line end, bytes copied as they are)
// and more bytes for its sizes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion_driver.h"
#include "memory_file_system.h"
#include "plain_conversion.h"
#include "string_console.h"

namespace {

// Reads the fuzz bytes in order; past their end it reads zeros.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  /// Returns up to `count` of the next bytes as they are.
  std::string_view take(std::size_t count) {
    if (count > size_ - at_) count = size_ - at_;
    std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Returns a token's size: mostly up to 16 bytes, sometimes up to 64 or
// past it, and rarely past 256 KiB (a line longer than the read buffer).
std::size_t tokenSize(Bytes& bytes) {
  const unsigned kind = bytes.next();
  if (kind < 200) return kind % 17;
  if (kind < 230) return 17 + bytes.next() % 48;
  if (kind < 255) return 65 + bytes.next() * 3;
  return 256 * 1024 + bytes.next() * 97;
}

// Appends a coordinate-like token of `size` bytes.
void appendToken(std::string& out, std::size_t size, unsigned seed) {
  static constexpr std::string_view kDigits = "0123456789.-+ ";
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[(seed + i * 7) % kDigits.size()];
  }
}

// Appends a run of 1 to 8 delimiters.
void appendDelimiters(std::string& out, Bytes& bytes) {
  const unsigned run = bytes.next();
  for (unsigned i = 0; i <= run % 8; ++i) out += "=(),"[((run >> 3) + i) & 3];
}

std::string makeSource(Bytes& bytes) {
  const unsigned start = bytes.next();
  std::string source;
  for (unsigned i = start % 32; i > 0; --i) source += "h\r\n";
  while (!bytes.done()) {
    // The step's last decimal digit says what to write, the rest how.
    const unsigned step = bytes.next();
    const unsigned how = step / 10;
    switch (step % 10) {
      case 0:
      case 1:
      case 2: {  // a Data line, mostly as tarvenik writes it
        source += how == 0 ? "Data" : "Data=";
        for (unsigned pairs = bytes.next() % 12; pairs > 0; --pairs) {
          if (bytes.next() & 1) appendDelimiters(source, bytes);
          appendToken(source, tokenSize(bytes), step);
          appendDelimiters(source, bytes);
          appendToken(source, tokenSize(bytes), step + 3);
        }
        if (how & 2) appendDelimiters(source, bytes);
        source += how & 4 ? "\r\n" : "\n";
        break;
      }
      case 3: {  // a Label line
        static constexpr std::string_view kLabels[] = {
            "Label=", "Label=A", "==Label=x", "Label", "LabelData=1,2",
            "Data Label=y", "  Label=", "Label=a=b"};
        source += kLabels[how % 8];
        source += bytes.take(bytes.next() % 8);
        source += "\r\n";
        break;
      }
      case 4: {  // a stray CR, 0x1A, or a keyword inside a line
        static constexpr std::string_view kInside[] = {"\r", "Label", "Data",
                                                       "\x1A"};
        // 0x1A ends the text: it is the rarest.
        source += kInside[how < 24 ? how % 3 : 3];
        break;
      }
      case 5:  // a line end alone
        source += how & 1 ? "\r\n" : "\n";
        break;
      default:  // bytes as they are
        source += bytes.take(1 + bytes.next() % 64);
        break;
    }
  }
  // The last line may end without its LF.
  if (start & 128 && !source.empty() && source.back() == '\n') {
    source.pop_back();
  }
  return source;
}

// Stops the fuzzer, saying where the two conversions part.
void differ(const std::string& file, const std::string& fast,
            const std::string& plain) {
  std::size_t at = 0;
  while (at < fast.size() && at < plain.size() && fast[at] == plain[at]) ++at;
  std::fprintf(stderr, "%s: the fast path wrote %zu bytes, the plain %zu; "
               "they part at byte %zu\n",
               file.c_str(), fast.size(), plain.size(), at);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Bytes bytes(data, size);
  // Sources are read in pieces of every size up to the whole.
  const unsigned piece = bytes.next();
  const std::string source = makeSource(bytes);

  MemoryFileSystem disk;
  disk.files["x.txt"] = source;
  if (piece != 0) disk.readPieceSize = piece * 37;
  StringConsole console{""};
  CommandLine commandLine;
  commandLine.names.push_back(FileName{"x.txt"});
  if (ConversionDriver(console, disk, PathRules{}).run(commandLine) != 0) {
    std::fprintf(stderr, "the conversion failed\n");
    std::abort();
  }

  const auto expected = plain_conversion::convert(source, "x", "x");
  for (const auto& [file, content] : expected) {
    const auto found = disk.files.find(file);
    if (found == disk.files.end()) differ(file, "", content);
    if (found->second != content) differ(file, found->second, content);
  }
  if (disk.files.size() != expected.size() + 1) {
    std::fprintf(stderr, "the fast path wrote %zu files, the plain %zu\n",
                 disk.files.size() - 1, expected.size());
    std::abort();
  }
  return 0;
}
