// An outfit: a look, keyed pieces, items taken off the look, items the
// wardrobe can't store by itself, and exact pieces; and its one-line text
// form ("look:N", "KEY:EXTRA", "-ITEM", "?ITEM", then exact-piece tokens).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"

namespace wardrobe {

struct Outfit {
  int32_t look = -1;
  std::vector<metaped::Piece> keyed;
  std::vector<uint32_t> takenOff;
  std::vector<uint32_t> unsure;
  std::vector<metaped::Worn> exact;
};

std::string outfitText(const Outfit& outfit);

// A story character's outfit text read element by element: wardrobe items
// ("%08X"), live pieces ("live:"), a look ("look:", the last wins), a worn
// look of another character ("wear:MODEL:LOOK") and exact pieces ("=").
struct StoryOutfit {
  std::vector<uint32_t> items;
  std::vector<uint32_t> live;
  int32_t look = -1;
  uint64_t wornModel = 0;  // 0: no worn look
  int32_t wornLook = 0;
  std::vector<metaped::Worn> exact;
};
StoryOutfit readStoryOutfit(const std::string& text);
// Whether the text holds a worn look ("wear:" at its start or ",wear:").
bool hasWornLook(const std::string& text);
// What the ped wears: a learned look of its model (when allowed) plus pieces.
Outfit captureOutfit(const game::Entity& ped, bool allowLook);
Outfit parseOutfit(const std::string& text);

// Dresses the ped (called name in notices) in the outfit (called label), in
// place; one notice. A worker job's body.
void dressPedInOutfit(const game::Entity& ped, const std::string& name, const Outfit& outfit, const std::string& label);
// The player becomes the model, then is dressed in the outfit; false when the
// change was refused. A worker job's body.
bool becomeModelInOutfit(uint64_t model, const Outfit& outfit, const std::string& label);
// Replaces a ped by one of another model at its place and dresses it (a worker job's body).
void swapModel(const game::Entity& ped, uint64_t model, const Outfit& outfit, const std::string& reason);

}  // namespace wardrobe
