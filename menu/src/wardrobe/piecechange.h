// One story wardrobe piece put on or taken off Jason or Lucia where they
// stand: the items given into the wardrobe and those it refused, what stays
// off after a change, and the game categories cleared before a piece goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "wardrobe/catalogue.h"

namespace wardrobe {

// Adds the item to the current character's wardrobe; true once it has an
// entry (at once when it had one), false after 20 checks (a worker job), and
// false at once, nothing given, while the character's ped isn't in the world.
bool giveToWardrobe(uint32_t item);
// Items the game wouldn't add to the wardrobe since load (live pieces).
bool isRefusedItem(uint32_t item);

// Whether a piece goes on over what the ped wears in one build: alive,
// dressing there, Stay Undressed off, no whole learned look, and nothing worn
// outside the wardrobe that the piece wouldn't cover.
bool takesLivePath(const game::Entity& ped, uint32_t item);

// What a change was: the changed item, the entries taken off, the items of
// the worn look, and for a piece put on its catalogue row and game categories.
struct PieceChange {
  uint32_t item = 0;
  std::vector<uint32_t> takenOff;
  std::vector<uint32_t> lookItems;
  const CatalogRow* row = nullptr;
  std::vector<uint32_t> categories;
};
// True when the worn piece stays off after the change.
bool keepOffAfterChange(const PieceChange& change, const metaped::Worn& worn);

// Tests: nothing given or refused.
void resetPieceChange();

}  // namespace wardrobe
