#include "point_writer.h"

#include <cstddef>
#include <cstring>

#include "byte_classes.h"
#include "coordinate_splitter.h"
#include "vector_path.h"

namespace {

// The point lines of a Data line are written with their joints stored
// whole: "T  N" before the first pair, then for each pair its latitude,
// "   E", its longitude, and the joint "\r\n" with the next line's "T  N" in
// one 8-byte store. The "T  N" after the last pair is taken back.
constexpr char kJoint[8] = {'\r', '\n', 'T', ' ', ' ', 'N', ' ', ' '};
constexpr std::size_t kJointSize = 6;
constexpr std::size_t kPointStart = 4;  // "T  N"

// The most bytes past its start that writeShortPoint<kMove> writes into:
// two texts, each moved as kMove bytes, "   E" between them, and the joint
// stored as 8 bytes.
template <std::size_t kMove>
constexpr std::ptrdiff_t kShortPointReach = kMove + 4 + kMove + 8;

// Writes the rest of a point line whose "T  N" is written, for texts of at
// most kMove bytes each, at `p`, which has room for kShortPointReach<kMove>
// bytes, and the next line's "T  N"; returns its end. Each text is moved as
// kMove bytes: what lies beyond it is written over by what follows.
template <std::size_t kMove>
[[gnu::always_inline]] inline char* writeShortPoint(
    char* p, std::string_view latitude, std::string_view longitude) {
  std::memcpy(p, latitude.data(), kMove);
  p += latitude.size();
  std::memcpy(p, "   E", 4);
  std::memcpy(p + 4, longitude.data(), kMove);
  p += 4 + longitude.size();
  std::memcpy(p, kJoint, 8);
  return p + kJointSize;
}

// Writes one point line for texts too long for the short way, or when the
// buffer is nearly full, and the next one's "T  N" at `cursor`, the place
// after a "T  N" in `out`; returns the place after the new "T  N".
char* writeLongPoint(OutputBuffer& out, char* cursor,
                     std::string_view latitude, std::string_view longitude) {
  out.setCursor(cursor - kPointStart);
  char* p = out.room(kPointStart + latitude.size() + 4 + longitude.size() +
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
  return out.cursor();
}

// Writes the point lines of `line` with the delimiter masks of `Bytes` at
// `cursor`, the place after a "T  N" in `out`, and moves it on. With
// kChecked each short point checks for room first; without, room for all of
// them was made.
template <typename Bytes, bool kChecked>
[[gnu::always_inline]] inline bool writePairs(OutputBuffer& out, char*& cursor,
                                              std::string_view line) {
  auto addPoint = [&](std::string_view latitude, std::string_view longitude) {
    // The "or" of the sizes is at least the larger one.
    const std::size_t longer = latitude.size() | longitude.size();
    if (longer <= 16 &&
        (!kChecked || out.limit() - cursor >= kShortPointReach<16>))
        [[likely]] {
      cursor = writeShortPoint<16>(cursor, latitude, longitude);
    } else if (longer <= 32 &&
               (!kChecked || out.limit() - cursor >= kShortPointReach<32>)) {
      cursor = writeShortPoint<32>(cursor, latitude, longitude);
    } else {
      cursor = writeLongPoint(out, cursor, latitude, longitude);
    }
  };
  return coordinate_splitter::splitWith<Bytes>(line, addPoint);
}

// PointWriter::write with the delimiter masks of `Bytes`.
template <typename Bytes>
[[gnu::always_inline]] inline bool writeWith(OutputBuffer& out,
                                             std::string_view line) {
  // A pair of texts of n bytes in all takes at least n + 1 bytes of the
  // line and gives a point line of n + 10 bytes, never more than four times
  // as many (n is at least 2). For a line that is not too long room for
  // four times the line is made first, and its pairs are written without a
  // check.
  const bool roomForAll = line.size() <= OutputBuffer::kSize / 8;
  const std::size_t needed = roomForAll
                                 ? 4 * line.size() + kPointStart +
                                       kShortPointReach<32>
                                 : kPointStart + kShortPointReach<32>;
  if (static_cast<std::size_t>(out.limit() - out.cursor()) < needed) {
    out.makeRoom(needed);
  }
  // The place in the buffer is kept in a local variable, so that the
  // compiler keeps it in a register: every byte written through a char
  // pointer could otherwise be the buffer's own.
  char* cursor = out.cursor();
  std::memcpy(cursor, kJoint + 2, kPointStart);
  cursor += kPointStart;
  const bool complete = roomForAll
                            ? writePairs<Bytes, false>(out, cursor, line)
                            : writePairs<Bytes, true>(out, cursor, line);
  out.setCursor(cursor - kPointStart);
  return complete;
}

// writeWith for each path, each compiled for its instructions as a whole.
bool writePlain(OutputBuffer& out, std::string_view line) {
  return writeWith<byte_classes::PlainBytes>(out, line);
}

#ifdef TARVENIK2TRK_X86_PATHS
[[gnu::target("ssse3")]] bool writeSsse3(OutputBuffer& out,
                                         std::string_view line) {
  return writeWith<byte_classes::Ssse3Bytes>(out, line);
}

[[gnu::target("avx2,bmi,bmi2")]] bool writeAvx2(OutputBuffer& out,
                                                std::string_view line) {
  return writeWith<byte_classes::Avx2Bytes>(out, line);
}
#endif

}  // namespace

PointWriter::PointWriter() : write_(&writePlain) {
#ifdef TARVENIK2TRK_X86_PATHS
  switch (vectorPath()) {
    case VectorPath::kAvx2:
      write_ = &writeAvx2;
      break;
    case VectorPath::kSsse3:
      write_ = &writeSsse3;
      break;
    case VectorPath::kPlain:
      break;
  }
#endif
}
