// PointWriter writes the point lines of a Data line into an OutputBuffer:
// one line "T  N<latitude>   E<longitude>" and CR LF for each coordinate
// pair that coordinate_splitter.h finds, with the byte classes of the
// process's path (vector_path.h).
#ifndef TARVENIK2TRK_POINT_WRITER_H_
#define TARVENIK2TRK_POINT_WRITER_H_

#include <string_view>

#include "output_buffer.h"

class PointWriter {
 public:
  /// Takes the process's path.
  PointWriter();

  /// Writes the point lines of the Data line `line` into `out`. The
  /// splitter's masks and the copies of short texts read up to
  /// SourceLine::kPadding bytes past the end of `line`. Returns false when
  /// a lone latitude at the end was left out.
  bool write(OutputBuffer& out, std::string_view line) const {
    return write_(out, line);
  }

 private:
  bool (*write_)(OutputBuffer& out, std::string_view line);
};

#endif  // TARVENIK2TRK_POINT_WRITER_H_
