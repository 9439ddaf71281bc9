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
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/requests.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
// Replaced when the given-items set lands: nothing was given.
bool isGivenItem(uint32_t) { return false; }
// Replaced when the phone case job lands.
void phoneCaseJob(uint32_t caseItem, const std::string& name) {
  util::log("wardrobe: not in this build: phone case %08X for %s", (unsigned)caseItem, name.c_str());
}
// Replaced when outfits for any ped land: the outfit is not put on.
void dressInOutfit(const game::Entity&, const std::string& label, const Outfit&, const std::string& name, uint32_t) {
  util::log("wardrobe: not in this build: %s not dressed in %s", label.c_str(), name.c_str());
}
// Replaced when outfits for the player land: the player is not changed.
bool becomeModelInOutfit(uint64_t model, const Outfit&, const std::string& label) {
  util::log("wardrobe: not in this build: becoming %016llX in %s", (unsigned long long)model, label.c_str());
  return false;
}
// Replaced when the Clothing pages for any ped land: no sub-pages; their
// rows' own actions and the job that dresses a ped in pieces change nothing.
void registerPedClothingPages() {}
namespace {
void offRow(const char* what) {
  util::log("wardrobe: not in this build: %s", what);
  util::notify("%s: not in this build", what);
}
}  // namespace
// Replaced when changing into an outfit lands: nothing changes.
void changeIntoOutfit(const std::string&, const std::string& name) { offRow(("Changing into " + name).c_str()); }
// Replaced when the ped outfit pages land: the slot stays.
void deleteStoryOutfit(const std::string& key, int) { offRow(("Deleting " + key).c_str()); }
void selectNearestPed() { offRow("Select Nearest Ped"); }
void dressLikeMe() { offRow("Dress Like Me"); }
void dressMeLikePed() { offRow("Dress Me Like This Ped"); }
// Until then the two undressing rows queue the landed jobs on the target.
void takeOffEverythingOnTarget() {
  if (clothingTargetRecord().mode == 0) {
    takeOffEverythingOnPlayer();
    return;
  }
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  jobs::enqueue(i18n::tr("Taking clothes off").c_str(), [ped, label] { takeOffEverything(ped, label); });
}
void putClothesBackOnTarget() {
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  if (clothingTargetRecord().mode == 0) stopStayUndressed("you asked for the clothes back");
  else stopPedStayUndressed(ped);
  jobs::enqueue(i18n::tr("Putting clothes back").c_str(), [ped, label] { putClothesBack(ped, label); });
}
void toggleTargetStayUndressed() { offRow("Stay Undressed"); }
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
// Replaced when the Wearing Now pages land: no fingerprint, no refresh.
uint64_t wearingFingerprint(int32_t) { return 0; }
}  // namespace wardrobe

#include "wardrobe/dressing.h"

namespace wardrobe {
// Replaced when kit pieces land: taken as registered, as when the game can't tell.
bool registerKitPiece(uint32_t, int32_t, const game::Entity&) { return true; }
// Replaced when the story wardrobe's clash rules land: nothing is cleared first.
std::vector<uint32_t> categoriesToClear(const game::Entity&, uint32_t, bool) { return {}; }
}  // namespace wardrobe
