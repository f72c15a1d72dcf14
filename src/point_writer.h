// PointWriter writes the point lines of a Data line into an OutputBuffer:
// one line "T  N<latitude>   E<longitude>" and CR LF for each coordinate
// pair that coordinate_splitter.h finds, with the delimiter masks that suit
// the processor.
#ifndef TARVENIK2TRK_POINT_WRITER_H_
#define TARVENIK2TRK_POINT_WRITER_H_

#include <string_view>

#include "output_buffer.h"

class PointWriter {
 public:
  /// Chooses the delimiter masks for this processor.
  PointWriter();

  /// Writes the point lines of the Data line `line` into `out`. The
  /// splitter's masks and the copies of short texts read up to
  /// SourceLine::kPadding bytes past the end of `line`. Returns false when
  /// a lone latitude at the end was left out.
  bool write(OutputBuffer& out, std::string_view line) const;

 private:
  bool avx2_ = false;  // the point lines may be written with AVX2
};

#endif  // TARVENIK2TRK_POINT_WRITER_H_
