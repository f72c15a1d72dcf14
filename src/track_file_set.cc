/*
 * Writes each track's heading into the current block file and moves to a new block file, created
 * by the RunOutput, every kTracksPerFile tracks. The OutputBuffer keeps the first failure, and
 * startBlock() returns it without creating another file.
 */
#include "track_file_set.h"

#include <cstring>
#include <utility>

#include "decimal.h"

namespace {

constexpr std::string_view kColumnLine = "H  Latitude     Longitude\r\n";

}  // namespace

const Status& TrackFileSet::startBlock() {
  if (!output_.status().ok()) return output_.status();
  // A failed close stops the rotation before a new block file is created.
  if (output_.isOpen() && !closeCurrent().ok()) return output_.status();
  WritableFile* file = nullptr;
  Status created = run_.createBlock(&file);
  if (!created.ok()) {
    output_.fail(std::move(created));
    return output_.status();
  }
  // The block just created is the last, at index blockCount() - 1.
  output_.open(file, run_.blockName(run_.blockCount() - 1));
  nextBlockStart_ += kTracksPerFile;
  return output_.status();
}

void TrackFileSet::beginTrack(std::string_view name, long long number) {
  ++trackCount_;
  // Tracks that follow one label share its number: it is written out once.
  if (number != digitsNumber_) {
    digits_ = Decimal(number);
    digitsNumber_ = number;
  }
  const std::size_t numberSize = digits_.digits().size();
  // 11 counts "\r\nH  ", "(" and ")\r\n\r\n"; name "t", number 1 gives 1 + 1 + 11 + 27 = 40.
  const std::size_t size = name.size() + numberSize + 11 + kColumnLine.size();
  // The digits are moved as a whole buffer's worth, into room made for it.
  if (static_cast<std::size_t>(output_.limit() - output_.cursor()) <
      size + Decimal::kCapacity) {
    output_.makeRoom(size + Decimal::kCapacity);
  }
  char* p = output_.cursor();
  output_.setCursor(p + size);
  std::memcpy(p, "\r\nH  ", 5);
  p += 5;
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '(';
  // Copies the whole digit buffer; bytes beyond numberSize are overwritten next or lie past the
  // cursor.
  std::memcpy(p, digits_.digits().data(), Decimal::kCapacity);
  p += numberSize;
  std::memcpy(p, ")\r\n\r\n", 5);
  p += 5;
  std::memcpy(p, kColumnLine.data(), kColumnLine.size());
}

Status TrackFileSet::closeCurrent() { return output_.close(); }
