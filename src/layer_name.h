// The layer name of a source's unlabelled tracks, from a code in the stem
// of its name.
#ifndef TARVENIK2TRK_LAYER_NAME_H_
#define TARVENIK2TRK_LAYER_NAME_H_

#include <string_view>

/// Returns the layer name for `stem`: of the codes DK, GK, KK, SK and TK the
/// last one found in it gives RoadNum, GyouseiKai, RiverNum, WaterLineNum or
/// RailNum; when none is found, the stem itself.
std::string_view layerNameFor(std::string_view stem);

#endif  // TARVENIK2TRK_LAYER_NAME_H_
