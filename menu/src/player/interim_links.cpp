// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <vector>

#include "core/hookapi.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/pads.h"
#include "wardrobe/wardrobe.h"
#include "weapons/wallet.h"


namespace wardrobe {
// Replaced when the wardrobe lands.
void toggleStoryItem(uint32_t item) { util::log("wardrobe: not in this build: %08X not put on", (unsigned)item); }
// Replaced when the wardrobe lands.
void dressPed(const game::Entity&, uint32_t item) {
  util::log("wardrobe: not in this build: %08X not put on", (unsigned)item);
}
// Replaced when the wardrobe lands.
bool isStoryCharacter(const game::Entity&) { return false; }
// Replaced when the story wardrobe lands: no wardrobe, so the wanted owner id is 0.
bool findCharacterWardrobe(const game::Entity&, CharacterWardrobe&, std::string* why, int) {
  if (why) *why = "the wardrobe isn't in this build";
  return false;
}
}  // namespace wardrobe

namespace wallet {
namespace {
constexpr int kNotAvailable = 1;
}
// The cash operations, replaced when cash editing lands: not available on any build.
int addCash(int64_t, int64_t*, int64_t*, int) { return kNotAvailable; }
int setCash(int64_t, int64_t*, int64_t*, int) { return kNotAvailable; }
int balances(int64_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  return kNotAvailable;
}
int characterCash(const game::Entity&, int64_t*) { return kNotAvailable; }
int payBuckMe(int64_t, int64_t*, int64_t*) { return kNotAvailable; }
int payCharacter(const game::Entity&, int64_t, int64_t*, int64_t*) { return kNotAvailable; }
int setBuckMe(int64_t, int64_t*, int64_t*) { return kNotAvailable; }
}  // namespace wallet
