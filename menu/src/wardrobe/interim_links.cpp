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
#include "wardrobe/pages.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/requests.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
// Replaced when the Outfits pages land: empty pages, and the story outfit
// isn't put back.
void buildOutfitsPage(ui::Menu&) {}
void buildSaveOutfitPage(ui::Menu&) {}
void buildDeleteOutfitPage(ui::Menu&) {}
void restoreStoryOutfit() { util::log("wardrobe: not in this build: restore story outfit"); }
// Replaced when outfits land: the held outfit cleared, nothing recorded.
void clearOutfitOverride() {
  const uint32_t character = isJason() ? game::kJasonId : game::kLuciaId;
  const uint32_t held = storyOutfitOverride(character);
  if (!held) return;
  setStoryOutfitOverride(character, 0);
  util::log("wardrobe: %s's outfit override %08X cleared", isJason() ? "Jason" : "Lucia", (unsigned)held);
}
// Replaced when outfits land: the bare clear.
void clearStoryOutfitOverride() { clearOutfitOverride(); }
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
void dressPedInPieces(const game::Entity&, const std::vector<metaped::Worn>& pieces, const std::string& name) {
  util::log("wardrobe: not in this build: %zu pieces of %s not put on", pieces.size(), name.c_str());
}
// Replaced when the Wearing Now pages land: no fingerprint, no refresh.
uint64_t wearingFingerprint(int32_t) { return 0; }
}  // namespace wardrobe

#include "wardrobe/dressing.h"
#include "wardrobe/onebuild.h"

namespace wardrobe {
// Replaced when kit pieces land: taken as registered, as when the game can't tell.
bool registerKitPiece(uint32_t, int32_t, const game::Entity&) { return true; }
// Replaced when costumes land: no head of its own, nothing to take off.
bool costumeOn(const game::Entity&) { return false; }
void costumeOff(const game::Entity&) {}
// Replaced when the outfit change lands: no one-build dressing (the change
// dresses in place), no live-look rounds.
BuildResult dressInOneBuild(const game::Entity&, const std::vector<uint32_t>&, const std::vector<uint32_t>&, bool) {
  return {};
}
LiveLookResult keepLiveLook(const game::Entity&, const std::vector<uint32_t>& live, const std::string&, double) {
  LiveLookResult r;
  r.missing = live;
  return r;
}
}  // namespace wardrobe
