#include "coordinate_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Split {
  Pairs pairs;
  bool complete;
  bool operator==(const Split& o) const {
    return pairs == o.pairs && complete == o.complete;
  }
};

std::ostream& operator<<(std::ostream& os, const Split& split) {
  return os << testing::PrintToString(split.pairs)
            << (split.complete ? "" : " and a lone latitude");
}

#ifdef TARVENIK2TRK_AVX2_MASK
// The AVX2 split, compiled for AVX2 as the program's is.
template <typename Visit>
[[gnu::target("avx2,bmi,bmi2")]] bool splitAvx2(std::string_view line,
                                                Visit& visit) {
  return coordinate_splitter::splitWith<delimiter_mask::Avx2Mask>(line, visit);
}

// The AVX2 mask, compiled for AVX2 as the program's is.
[[gnu::target("avx2,bmi,bmi2")]] std::uint64_t avx2Mask(const char* p) {
  return delimiter_mask::Avx2Mask::of(p);
}
#endif

// Runs `splitter(line, visit)` on a copy of `line` followed by 64 bytes of
// padding, as a source line is, and collects what it hands to `visit`. The
// padding holds digits: a split that took them for part of the line would
// show them.
template <typename Splitter>
Split collect(std::string_view line, Splitter splitter) {
  const std::string padded = std::string(line) + std::string(64, '7');
  Split split;
  auto visit = [&split](std::string_view latitude, std::string_view longitude) {
    split.pairs.emplace_back(latitude, longitude);
  };
  split.complete =
      splitter(std::string_view(padded.data(), line.size()), visit);
  return split;
}

// Splits the text after the first five bytes the plain way, written apart
// from the splitter, for comparison.
Split referenceSplit(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text.size() > 5 ? text.substr(5) : std::string_view()) {
    if (std::string_view("=(),\n").find(c) != std::string_view::npos) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  Split split{{}, tokens.size() % 2 == 0};
  for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
    split.pairs.emplace_back(tokens[i], tokens[i + 1]);
  }
  return split;
}

using Splitter = Split (*)(std::string_view);

// Each way the program can split a line: the portable masks, and AVX2
// where this processor has it; and the tests' own plain split, which the
// random lines are checked against.
std::vector<std::pair<const char*, Splitter>> splitters() {
  namespace cs = coordinate_splitter;
  std::vector<std::pair<const char*, Splitter>> all = {
      {"reference", &referenceSplit},
      {"portable", [](std::string_view line) {
         return collect(line, [](std::string_view l, auto& visit) {
           return cs::splitWith<delimiter_mask::PortableMask>(l, visit);
         });
       }}};
#ifdef TARVENIK2TRK_AVX2_MASK
  if (delimiter_mask::hasAvx2()) {
    all.push_back({"avx2", [](std::string_view line) {
                     return collect(line, [](std::string_view l, auto& visit) {
                       return splitAvx2(l, visit);
                     });
                   }});
  }
#endif
  return all;
}

TEST(CoordinateSplitterTest, SplitsDataLinesIntoCoordinatePairs) {
  const std::string longNumber = "35." + std::string(5000, '1');
  const std::string ones(63, '1'), twos(63, '2');
  const std::pair<std::string, Split> cases[] = {
      {"Data=(35.5,139.7),(35.6,139.8)",
       {{{"35.5", "139.7"}, {"35.6", "139.8"}}, true}},
      {"Data=35.5,139.7", {{{"35.5", "139.7"}}, true}},
      {"Data=", {{}, true}},
      {"Data", {{}, true}},
      {"", {{}, true}},
      {"Data=()", {{}, true}},
      {"Data=((35.5,,139.7)),=(", {{{"35.5", "139.7"}}, true}},
      {"Data=(35.5,139.7),(35.6)", {{{"35.5", "139.7"}}, false}},
      {"Data=35.5", {{}, false}},
      {"xData1,2", {{{"1", "2"}}, true}},  // the first five bytes are passed
      {"Data=-35.5 ,+139.7x", {{{"-35.5 ", "+139.7x"}}, true}},
      {"Data=" + longNumber + "," + longNumber,
       {{{longNumber, longNumber}}, true}},
      {"Data=a\0b,c"s, {{{"a\0b"s, "c"}}, true}},
      {"Data=1,2\r3,4", {{{"1", "2\r3"}}, false}},
      {"Data=1\n2", {{{"1", "2"}}, true}},
      // Texts of one and two whole 64-byte blocks that end in a token, a
      // pair across blocks, and a lone latitude longer than a block.
      {"Data=(" + ones.substr(32) + "," + twos.substr(32),
       {{{ones.substr(32), twos.substr(32)}}, true}},
      {"Data=(" + ones + "," + twos, {{{ones, twos}}, true}},
      {"Data=(" + ones + ones + "," + twos + twos + ")",
       {{{ones + ones, twos + twos}}, true}},
      {"Data=(1,2),(" + ones + ones, {{{"1", "2"}}, false}},
  };
  for (const auto& [name, split] : splitters()) {
    for (const auto& [line, expected] : cases) {
      EXPECT_EQ(split(line), expected) << name << ": " << line;
    }
  }
}

TEST(CoordinateSplitterTest, SplitsRandomLinesLikeThePlainWay) {
  unsigned seed = 2024;
  auto next = [&seed]() {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  const auto all = splitters();
  for (int round = 0; round < 3000; ++round) {
    // Lines of every length around the 64- and 128-byte windows, of tokens
    // mostly short and sometimes long (beyond 64 bytes too), and runs of
    // delimiters.
    std::string text = "Data=";
    const unsigned length = next() % 600;
    const unsigned longTokens = next() % 4;
    while (text.size() < length) {
      const unsigned kind = next() % 10;
      if (kind < 6) {
        text += std::to_string(next() % 100000) + "." + std::to_string(next());
      } else if (kind < 9) {
        text += "=(),\n"[next() % 5];
      } else if (next() % 4 != 0) {
        text.append(longTokens * (next() % 40), static_cast<char>(next()));
      } else {
        text.append(next() % 200, static_cast<char>('0' + next() % 10));
      }
    }
    const Split expected = referenceSplit(text);
    for (const auto& [name, split] : all) {
      if (split == &referenceSplit) continue;
      ASSERT_EQ(split(text), expected)
          << name << ": " << testing::PrintToString(text);
    }
  }
}

TEST(CoordinateSplitterTest, DelimiterMasksAgreeOnEveryByte) {
  using namespace delimiter_mask;
  // Every byte value at every position, and random windows besides.
  std::string bytes;
  for (int round = 0; round < 32; ++round) {
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c * 7 + round);
  }
  unsigned seed = 12345;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1103515245 + 12345;
    bytes += "=(),\n0123456789.-"[(seed >> 16) % 17];
  }
  for (std::size_t at = 0; at + 64 <= bytes.size(); ++at) {
    const char* p = bytes.data() + at;
    std::uint64_t expected = 0;
    for (int i = 0; i < 64; ++i) {
      const char c = p[i];
      if (c == '=' || c == '(' || c == ')' || c == ',' || c == '\n') {
        expected |= std::uint64_t{1} << i;
      }
    }
    ASSERT_EQ(delimiterMaskBytewise(p), expected) << "at " << at;
    ASSERT_EQ(PortableMask::of(p), expected) << "at " << at;
#ifdef TARVENIK2TRK_AVX2_MASK
    if (hasAvx2()) {
      ASSERT_EQ(avx2Mask(p), expected) << "at " << at;
    }
#endif
  }
}

#if defined(TARVENIK2TRK_PORTABLE) && defined(TARVENIK2TRK_AVX2_MASK)
// A portable build runs as a processor without AVX2 does, even on one that
// has it: else its test run would not reach the portable path at all.
TEST(CoordinateSplitterTest, APortableBuildNeverTakesTheAvx2Path) {
  EXPECT_FALSE(delimiter_mask::hasAvx2());
}
#endif

}  // namespace
