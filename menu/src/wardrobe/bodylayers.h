// Body layers of Jason and Lucia (body hair, base layers ...) taken off and
// kept off per model in body_layers.ini, put back, and the upkeep that takes
// them off again when the game puts them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "wardrobe/pieces.h"

namespace wardrobe {

struct BodyLayer {
  uint64_t model = 0;
  uint32_t item = 0;
  uint32_t category = 0;
  metaped::Piece key;
  bool keyed = false;
  bool worn = false;
};

const std::vector<BodyLayer>& keptBodyLayers();
void loadBodyLayers();
void writeBodyLayers();
void forgetBodyLayer(uint64_t model, uint32_t item);
bool isBodyLayerKept(const game::Entity& ped, uint32_t item);
std::string bodyLayerName(uint32_t item, uint32_t category);
// The Enter action of a Body Layers row (the layer, and whether it is kept off).
void toggleBodyLayer(const WornPiece& row, bool keptOff);
// Worker jobs.
void takeOffBodyLayer(const game::Entity& ped, const std::string& label, const WornPiece& layer,
                      const std::string& name);
int putBodyLayersBack(const game::Entity& ped, const std::string& label, const std::vector<WornPiece>& layers);
// The upkeep (the wardrobe tick), now in seconds.
void keepBodyLayersOff(double now);

// Tests: nothing kept, the upkeep's clock back to 0.
void resetBodyLayers();

}  // namespace wardrobe
