#include "track_file_set.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kColumnLine = "H  Latitude     Longitude\r\n";

}  // namespace

const Status& TrackFileSet::startBlock() {
  if (!output_.status().ok()) return output_.status();
  if (output_.isOpen() && !closeCurrent().ok()) return output_.status();
  WritableFile* file = nullptr;
  Status created = run_.createBlock(&file);
  if (!created.ok()) {
    output_.fail(std::move(created));
    return output_.status();
  }
  output_.open(file, run_.blockName(run_.blockCount() - 1));
  nextBlockStart_ += kTracksPerFile;
  return output_.status();
}

void TrackFileSet::beginTrack(std::string_view name, long long number) {
  ++trackCount_;
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const auto numberSize = static_cast<std::size_t>(end - digits);
  char* p = output_.room(name.size() + numberSize + 11 + kColumnLine.size());
  std::memcpy(p, "\r\nH  ", 5);
  p += 5;
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '(';
  std::memcpy(p, digits, numberSize);
  p += numberSize;
  std::memcpy(p, ")\r\n\r\n", 5);
  p += 5;
  std::memcpy(p, kColumnLine.data(), kColumnLine.size());
}

Status TrackFileSet::closeCurrent() { return output_.close(); }
