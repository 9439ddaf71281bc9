// The Body Layers page: the layers of the player's Jason or Lucia (worn ones,
// then those kept off), and the jobs that put them back.
#pragma once

#include <string>
#include <vector>

#include "core/native.h"
#include "ui/menu.h"
#include "wardrobe/bodylayers.h"

namespace wardrobe {

// The layers the ped wears, in the game's order, one per item, then the
// kept-off layers of its model; the reason when what it wears can't be read.
std::vector<BodyLayer> bodyLayers(const game::Entity& ped, std::string* reason = nullptr);
void buildBodyLayersPage(ui::Menu& page);
// The Put All Back row.
void putAllLayersBack();
// Worker jobs: one kept-off layer back, every kept-off layer back.
void runLayerBack(const game::Entity& ped, const std::string& name, const BodyLayer& layer,
                  const std::string& layerName);
void runLayersBack(const game::Entity& ped, const std::string& name);

}  // namespace wardrobe
