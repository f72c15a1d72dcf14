#include "track_file_set.h"

#include <cstring>
#include <utility>

#include "decimal.h"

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
  const Decimal decimal(number);
  const std::string_view digits = decimal.digits();
  char* p = output_.room(name.size() + digits.size() + 11 + kColumnLine.size());
  std::memcpy(p, "\r\nH  ", 5);
  p += 5;
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '(';
  std::memcpy(p, digits.data(), digits.size());
  p += digits.size();
  std::memcpy(p, ")\r\n\r\n", 5);
  p += 5;
  std::memcpy(p, kColumnLine.data(), kColumnLine.size());
}

Status TrackFileSet::closeCurrent() { return output_.close(); }
