#include "track_file_set.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "coordinate_splitter.h"
#include "delimiter_mask.h"

namespace {

constexpr std::string_view kColumnLine = "H  Latitude     Longitude\r\n";

}  // namespace

TrackFileSet::TrackFileSet(FileSystem& files, std::string stemPath,
                           const std::set<FileIdentity>& sources)
    : files_(files),
      stemPath_(std::move(stemPath)),
      sources_(sources),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      cursor_(buffer_.get()),
      limit_(buffer_.get() + kBufferSize)
#ifdef TARVENIK2TRK_AVX2_MASK
      ,
      avx2_(delimiter_mask::hasAvx2())
#endif
{
}

TrackFileSet::~TrackFileSet() {
  // Left early (a failure elsewhere, or no memory): the tracks converted so
  // far still reach the file. Whoever left has its own failure to report,
  // and may be unwinding because memory ran out, so nothing here allocates:
  // a failure is neither recorded nor reported.
  if (file_ == nullptr) return;
  static_cast<void>(writeBuffered());
  static_cast<void>(file_->close());
}

std::string TrackFileSet::blockFileName(std::string_view stemPath,
                                        long long block) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, block).ptr;
  std::string_view number(digits, static_cast<std::size_t>(end - digits));
  std::string name(stemPath);
  name += ".hMOR";
  if (number.size() < 4) name.append(4 - number.size(), '0');
  name += number;
  name += ".trk";
  return name;
}

const Status& TrackFileSet::startBlock() {
  const long long block = trackCount_ / kTracksPerFile;
  if (!status_.ok()) return status_;
  if (file_ != nullptr && !closeCurrent().ok()) return status_;
  std::string name = blockFileName(stemPath_, block);
  FileIdentity existing;
  if (files_.identify(name, &existing) && sources_.count(existing) != 0) {
    status_ = Status::Failure(Status::kIsSource, name);
    return status_;
  }
  file_ = files_.create(name);
  if (file_ == nullptr) {
    status_ = Status::Failure(Status::kCannotCreate, name);
    return status_;
  }
  fileName_ = std::move(name);
  nextBlockStart_ = (block + 1) * kTracksPerFile;
  return status_;
}

void TrackFileSet::beginTrack(std::string_view name, long long number) {
  ++trackCount_;
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const auto numberSize = static_cast<std::size_t>(end - digits);
  char* p = room(name.size() + numberSize + 11 + kColumnLine.size());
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

namespace {

// The point lines of a Data line are written with their joints stored
// whole: "T  N" before the first pair, then for each pair its latitude,
// "   E", its longitude, and the joint "\r\n" with the next line's "T  N" in
// one 8-byte store. The "T  N" after the last pair is taken back.
constexpr char kJoint[8] = {'\r', '\n', 'T', ' ', ' ', 'N', ' ', ' '};
constexpr std::size_t kJointSize = 6;
constexpr std::size_t kPointStart = 4;  // "T  N"

// The most bytes past its start that writeShortPoint writes into: texts of
// up to 16 bytes, each moved as 16 bytes, "   E" between them, and the
// joint stored as 8 bytes.
constexpr std::ptrdiff_t kShortPointReach = 16 + 4 + 16 + 8;

// Writes the rest of a point line whose "T  N" is written, for texts of at
// most 16 bytes each, at `p`, which has room for kShortPointReach bytes, and
// the next line's "T  N"; returns its end. Each text is moved as 16 bytes:
// what lies beyond it is written over by what follows.
[[gnu::always_inline]] inline char* writeShortPoint(
    char* p, std::string_view latitude, std::string_view longitude) {
  std::memcpy(p, latitude.data(), 16);
  p += latitude.size();
  std::memcpy(p, "   E", 4);
  std::memcpy(p + 4, longitude.data(), 16);
  p += 4 + longitude.size();
  std::memcpy(p, kJoint, 8);
  return p + kJointSize;
}

}  // namespace

struct TrackFileSet::PointWriter {
  /// addPoints with the delimiter masks of `Mask`, the place in the buffer
  /// kept in registers while the pairs of the line are written.
  template <typename Mask>
  [[gnu::always_inline]] static bool addWith(TrackFileSet& set,
                                             std::string_view line) {
    // The place in the buffer is kept in local variables, so that the
    // compiler keeps it in registers: every byte written through a char
    // pointer could otherwise be one of the members.
    char* cursor;
    auto addLong = [&](std::string_view latitude, std::string_view longitude) {
      set.cursor_ = cursor - kPointStart;
      set.addLongPoint(latitude, longitude);
      cursor = set.cursor_;
    };
    // A pair of texts of n bytes in all takes at least n + 1 bytes of the
    // line and gives a point line of n + 10 bytes, never more than four
    // times as many (n is at least 2). For a line that is not too long room
    // for four times the line is made first, and its pairs are written
    // without a check.
    const bool roomForAll = line.size() <= kBufferSize / 8;
    const std::size_t needed =
        roomForAll ? 4 * line.size() + kPointStart + kShortPointReach
                   : kPointStart + kShortPointReach;
    if (static_cast<std::size_t>(set.limit_ - set.cursor_) < needed) {
      set.makeRoom(needed);
    }
    cursor = set.cursor_;
    std::memcpy(cursor, kJoint + 2, kPointStart);
    cursor += kPointStart;
    bool complete;
    if (roomForAll) {
      auto addPoint = [&](std::string_view latitude,
                          std::string_view longitude) {
        // The "or" of the sizes is at least the larger one.
        if ((latitude.size() | longitude.size()) <= 16) [[likely]] {
          cursor = writeShortPoint(cursor, latitude, longitude);
        } else {
          addLong(latitude, longitude);
        }
      };
      complete = coordinate_splitter::splitWith<Mask>(line, addPoint);
    } else {
      auto addPoint = [&](std::string_view latitude,
                          std::string_view longitude) {
        if ((latitude.size() | longitude.size()) <= 16 &&
            set.limit_ - cursor >= kShortPointReach) [[likely]] {
          cursor = writeShortPoint(cursor, latitude, longitude);
        } else {
          addLong(latitude, longitude);
        }
      };
      complete = coordinate_splitter::splitWith<Mask>(line, addPoint);
    }
    set.cursor_ = cursor - kPointStart;
    return complete;
  }

#ifdef TARVENIK2TRK_AVX2_MASK
  /// addWith<Avx2Mask>, compiled for AVX2 as a whole.
  [[gnu::target("avx2,bmi,bmi2")]] static bool addAvx2(TrackFileSet& set,
                                                       std::string_view line) {
    return addWith<delimiter_mask::Avx2Mask>(set, line);
  }
#endif
};

bool TrackFileSet::addPoints(const SourceLine& line) {
#ifdef TARVENIK2TRK_AVX2_MASK
  if (avx2_) return PointWriter::addAvx2(*this, line.text);
#endif
  return PointWriter::addWith<delimiter_mask::PortableMask>(*this, line.text);
}

void TrackFileSet::addLongPoint(std::string_view latitude,
                                std::string_view longitude) {
  char* p = room(kPointStart + latitude.size() + 4 + longitude.size() +
                 kJointSize);
  std::memcpy(p, "T  N", 4);
  p += 4;
  std::memcpy(p, latitude.data(), latitude.size());
  p += latitude.size();
  std::memcpy(p, "   E", 4);
  p += 4;
  std::memcpy(p, longitude.data(), longitude.size());
  p += longitude.size();
  std::memcpy(p, kJoint, kJointSize);
}

void TrackFileSet::makeRoom(std::size_t size) {
  flushBuffer();
  if (static_cast<std::size_t>(limit_ - cursor_) < size) {
    // A single line larger than the whole buffer (a huge label or
    // coordinate): the buffer grows to hold it.
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    cursor_ = buffer_.get();
    limit_ = cursor_ + size;
  }
}

bool TrackFileSet::writeBuffered() {
  const auto used = static_cast<std::size_t>(cursor_ - buffer_.get());
  cursor_ = buffer_.get();
  return used == 0 || file_ == nullptr || !status_.ok() ||
         file_->write(buffer_.get(), used);
}

void TrackFileSet::flushBuffer() {
  if (!writeBuffered()) {
    status_ = Status::Failure(Status::kCannotWrite, fileName_);
  }
}

Status TrackFileSet::closeCurrent() {
  flushBuffer();
  if (file_ != nullptr) {
    bool closed = file_->close();
    file_.reset();
    if (!closed && status_.ok()) {
      status_ = Status::Failure(Status::kCannotWrite, fileName_);
    }
  }
  return status_;
}
