// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <cstdint>
#include <string>
#include <vector>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "wardrobe/outfit.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/requests.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
// Replaced when the piece put-on lands: nothing is given into the wardrobe.
bool giveToWardrobe(uint32_t) { return false; }
// Replaced when the Wardrobe pages land: the category lists stay empty.
void buildLiveClothingPage(ui::Menu&) {}
void addPedCategoryLinks(ui::Menu&, int32_t, Body) {}
// Replaced when the Wardrobe page's jobs land: nothing changes.
void runTakeOffEverything(const game::Entity&, uint64_t, const std::string& name) {
  util::log("wardrobe: not in this build: take off everything on %s", name.c_str());
}
void runPutClothesBack(int, const std::string& name) {
  util::log("wardrobe: not in this build: put clothes back on %s", name.c_str());
}
// Replaced when the story character's wardrobe change lands: nothing changes.
void runPieceChange(uint32_t, const std::string& pieceName, bool on) {
  util::log("wardrobe: not in this build: %s %s", on ? "put on" : "take off", pieceName.c_str());
}
void takeOffOverLook(const game::Entity&, const std::string& name, uint32_t, const std::string& pieceName) {
  util::log("wardrobe: not in this build: take %s off %s", pieceName.c_str(), name.c_str());
}
}  // namespace wardrobe

#include "wardrobe/dressing.h"

namespace wardrobe {
// Replaced when the story wardrobe's clash rules land: nothing is cleared first.
std::vector<uint32_t> categoriesToClear(const game::Entity&, uint32_t, bool) { return {}; }
}  // namespace wardrobe
