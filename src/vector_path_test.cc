#include "vector_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A test program built for a path this processor lacks would stop with an
// illegal instruction: its tests are skipped instead.
class PathOfThisProcessor : public testing::Environment {
 public:
  void SetUp() override {
    if (vectorPath() > processorPath()) {
      GTEST_SKIP() << "this processor lacks the path these tests take";
    }
  }
};
testing::Environment* const kPathOfThisProcessor =
    testing::AddGlobalTestEnvironment(new PathOfThisProcessor);

const char* nameOf(VectorPath path) {
  switch (path) {
    case VectorPath::kAvx2:
      return "avx2";
    case VectorPath::kSsse3:
      return "ssse3";
    case VectorPath::kPlain:
      return "plain";
  }
  return "?";
}

// CTest runs this under qemu as processors of each kind, with the path
// the program must take on each in TARVENIK2TRK_EXPECTED_PATH.
TEST(VectorPathTest, TakesTheBestPathTheProcessorHas) {
  const char* expected = std::getenv("TARVENIK2TRK_EXPECTED_PATH");
  if (expected == nullptr) GTEST_SKIP() << "no TARVENIK2TRK_EXPECTED_PATH";
  EXPECT_STREQ(nameOf(vectorPath()), expected);
  // Asked again, it is the same.
  EXPECT_STREQ(nameOf(vectorPath()), expected);
}

TEST(VectorPathTest, NoPathIsBetterThanTheProcessorOffers) {
#if !defined(__x86_64__)
  EXPECT_EQ(processorPath(), VectorPath::kPlain);
#endif
  EXPECT_LE(vectorPath(), processorPath());
}

}  // namespace
