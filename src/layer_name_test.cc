#include "layer_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LayerNameTest, DerivesTheLayerName) {
  const std::pair<const char*, const char*> cases[] = {
      {"DK0001", "RoadNum"},
      {"GK0001", "GyouseiKai"},
      {"KK0001", "RiverNum"},
      {"SK0001", "WaterLineNum"},
      {"TK0001", "RailNum"},
      // Of two codes the later row of the table wins, in either order.
      {"DKGK", "GyouseiKai"},
      {"GKDK", "GyouseiKai"},
      {"GKKK", "RiverNum"},
      {"KKGK", "RiverNum"},
      {"KKSK", "WaterLineNum"},
      {"SKKK", "WaterLineNum"},
      {"SKTK", "RailNum"},
      {"TKSK", "RailNum"},
      {"GK12TK", "RailNum"},
      {"xxDKyy", "RoadNum"},
      {"dk0001", "dk0001"},  // codes are case-sensitive
      {"D K", "D K"},
      {"XX0001", "XX0001"},
      {"", ""},
      // One letter of a code, or both apart, names no layer.
      {"D0001", "D0001"},
      {"G0001", "G0001"},
      {"S0001", "S0001"},
      {"T0001", "T0001"},
      {"K0001", "K0001"},
      {"GxK", "GxK"},
      {"SxK", "SxK"},
      {"TxK", "TxK"},
      {"G-S-T", "G-S-T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layerNameFor(c.first), c.second) << c.first;
  }
}

}  // namespace
