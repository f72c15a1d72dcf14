#include "vector_path.h"

#include <algorithm>

VectorPath processorPath() {
#if defined(__GNUC__) && defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2")) {
    return VectorPath::kAvx2;
  }
  if (__builtin_cpu_supports("ssse3")) return VectorPath::kSsse3;
#endif
  return VectorPath::kPlain;
}

VectorPath vectorPath() {
#if defined(TARVENIK2TRK_FORCED_PATH)
  // A build for one path takes it without asking the processor, which
  // stops the program with an illegal instruction where the path is
  // missing.
  return VectorPath::TARVENIK2TRK_FORCED_PATH;
#elif defined(TARVENIK2TRK_PORTABLE)
  // As a processor without AVX2 does.
  static const VectorPath path = std::min(processorPath(), VectorPath::kSsse3);
  return path;
#else
  static const VectorPath path = processorPath();
  return path;
#endif
}
