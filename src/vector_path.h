// The way the program's inner loops run on this processor: with AVX2 where
// it has AVX2, BMI1 and BMI2, with SSSE3 where it has that, and the plain
// way everywhere else (SSE2 on x86-64, NEON on ARM). Each way writes the
// same bytes; only the speed differs.
#ifndef TARVENIK2TRK_VECTOR_PATH_H_
#define TARVENIK2TRK_VECTOR_PATH_H_

enum class VectorPath { kPlain, kSsse3, kAvx2 };

/// Returns the best path this processor can take.
VectorPath processorPath();

/// Returns the path this process takes, chosen once: processorPath(),
/// unless the build said otherwise (TARVENIK2TRK_PATH, see CMakeLists.txt).
VectorPath vectorPath();

#endif  // TARVENIK2TRK_VECTOR_PATH_H_
