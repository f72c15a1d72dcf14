#include "coordinate_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vector_path.h"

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

#ifdef TARVENIK2TRK_X86_PATHS
// The SSSE3 and AVX2 splits and masks, compiled for their instructions as
// the program's are.
template <typename Visit>
[[gnu::target("ssse3")]] bool splitSsse3(std::string_view line, Visit& visit) {
  return coordinate_splitter::splitWith<byte_classes::Ssse3Bytes>(line, visit);
}
template <typename Visit>
[[gnu::target("avx2,bmi,bmi2")]] bool splitAvx2(std::string_view line,
                                                Visit& visit) {
  return coordinate_splitter::splitWith<byte_classes::Avx2Bytes>(line, visit);
}
[[gnu::target("ssse3")]] std::uint64_t ssse3Delimiters(const char* p) {
  return byte_classes::Ssse3Bytes::delimiters(p);
}
[[gnu::target("avx2,bmi,bmi2")]] std::uint64_t avx2Delimiters(const char* p) {
  return byte_classes::Avx2Bytes::delimiters(p);
}
[[gnu::target("avx2,bmi,bmi2")]] std::uint64_t avx2StopCandidates(
    const char* p) {
  return byte_classes::Avx2Bytes::stopCandidates(p);
}
[[gnu::target("avx2,bmi,bmi2")]] bool avx2AnyStopCandidate128(const char* p) {
  return byte_classes::Avx2Bytes::anyStopCandidate128(p);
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

// Each way the program can split a line: the plain masks, and SSSE3 and
// AVX2 where this processor has them; and the tests' own plain split, which
// the random lines are checked against.
std::vector<std::pair<const char*, Splitter>> splitters() {
  namespace cs = coordinate_splitter;
  std::vector<std::pair<const char*, Splitter>> all = {
      {"reference", &referenceSplit},
      {"plain", [](std::string_view line) {
         return collect(line, [](std::string_view l, auto& visit) {
           return cs::splitWith<byte_classes::PlainBytes>(l, visit);
         });
       }}};
#ifdef TARVENIK2TRK_X86_PATHS
  if (processorPath() >= VectorPath::kSsse3) {
    all.push_back({"ssse3", [](std::string_view line) {
                     return collect(line, [](std::string_view l, auto& visit) {
                       return splitSsse3(l, visit);
                     });
                   }});
  }
  if (processorPath() >= VectorPath::kAvx2) {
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

TEST(CoordinateSplitterTest, ByteClassesAgreeOnEveryByte) {
  using namespace byte_classes;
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
  bytes += std::string(64, '0');
  for (std::size_t at = 0; at + 128 <= bytes.size(); ++at) {
    const char* p = bytes.data() + at;
    std::uint64_t delimiters = 0;
    std::uint64_t candidates = 0;
    for (int i = 0; i < 64; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c == '=' || c == '(' || c == ')' || c == ',' || c == '\n') {
        delimiters |= std::uint64_t{1} << i;
      }
      // The controls, and 0x40 to 0x5F.
      if (c < 0x20 || (c >= 0x40 && c < 0x60)) {
        candidates |= std::uint64_t{1} << i;
      }
    }
    bool anyCandidate = candidates != 0;
    for (int i = 64; i < 128; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      anyCandidate = anyCandidate || c < 0x20 || (c >= 0x40 && c < 0x60);
    }
    ASSERT_EQ(delimitersBytewise(p), delimiters) << "at " << at;
    ASSERT_EQ(PlainBytes::delimiters(p), delimiters) << "at " << at;
    ASSERT_EQ(stopCandidatesBytewise(p), candidates) << "at " << at;
    ASSERT_EQ(PlainBytes::stopCandidates(p), candidates) << "at " << at;
    ASSERT_EQ(PlainBytes::anyStopCandidate128(p), anyCandidate) << "at " << at;
#ifdef TARVENIK2TRK_X86_PATHS
    if (processorPath() >= VectorPath::kSsse3) {
      ASSERT_EQ(ssse3Delimiters(p), delimiters) << "at " << at;
    }
    if (processorPath() >= VectorPath::kAvx2) {
      ASSERT_EQ(avx2Delimiters(p), delimiters) << "at " << at;
      ASSERT_EQ(avx2StopCandidates(p), candidates) << "at " << at;
      ASSERT_EQ(avx2AnyStopCandidate128(p), anyCandidate) << "at " << at;
    }
#endif
  }
}

// Each byte value at each place of 128 bytes of a Data line, which hold no
// stop candidate around it.
TEST(CoordinateSplitterTest, FindsAStopCandidateAnywhereIn128Bytes) {
  using namespace byte_classes;
  std::string text;
  while (text.size() < 128) text += "(35.123456,139.123456),";
  text.resize(128);
  for (int c = 0; c < 256; ++c) {
    const bool candidate = c < 0x20 || (c >= 0x40 && c < 0x60);
    for (std::size_t at = 0; at < 128; ++at) {
      std::string bytes = text;
      bytes[at] = static_cast<char>(c);
      ASSERT_EQ(PlainBytes::anyStopCandidate128(bytes.data()), candidate)
          << c << " at " << at;
#ifdef TARVENIK2TRK_X86_PATHS
      if (processorPath() >= VectorPath::kAvx2) {
        ASSERT_EQ(avx2AnyStopCandidate128(bytes.data()), candidate)
            << c << " at " << at;
      }
#endif
    }
  }
}

}  // namespace
