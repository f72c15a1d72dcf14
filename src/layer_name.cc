#include "layer_name.h"

namespace {

struct LayerCode {
  std::string_view code;
  std::string_view layerName;
};

// Tested in this order; a later match replaces an earlier one.
constexpr LayerCode kLayerCodeTable[] = {
    {"DK", "RoadNum"},      {"GK", "GyouseiKai"}, {"KK", "RiverNum"},
    {"SK", "WaterLineNum"}, {"TK", "RailNum"},
};

}  // namespace

std::string_view layerNameFor(std::string_view stem) {
  std::string_view layerName = stem;
  for (const LayerCode& row : kLayerCodeTable) {
    if (stem.find(row.code) != std::string_view::npos) {
      layerName = row.layerName;
    }
  }
  return layerName;
}
