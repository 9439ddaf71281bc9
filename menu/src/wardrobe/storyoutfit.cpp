// The outfit the game holds for Jason or Lucia (a prison jumpsuit, a mission
// outfit): recorded in outfits.ini and cleared before the wardrobe
// dresses them, and put back by Restore Story Outfit; and the played story
// character dressed again from their wardrobe.
#include "core/custody.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;

uint32_t characterId() { return isJason() ? game::kJasonId : game::kLuciaId; }
const char* logName() { return isJason() ? "Jason" : "Lucia"; }
std::string storyKey() { return util::format("%s_story", isJason() ? "jason" : "lucia"); }

// Runs fn with the wardrobe acting for the played story character; false
// (fn not run) when the player is neither.
template <typename Fn>
bool asPlayedCharacter(Fn fn) {
  const std::string name = pedName(game::playerPed());
  if (name != "Jason" && name != "Lucia") return false;
  int32_t& selector = characterOverride();
  const int32_t before = selector;
  selector = name == "Jason" ? 1 : 2;
  fn();
  selector = before;
  return true;
}

// One build of the game's dressing routine; whether the ped changed.
bool dressOnce(const game::Entity& ped, const std::vector<uint32_t>& items, std::vector<metaped::Component>* after) {
  std::vector<metaped::Component> before;
  metaped::readComponents(ped, &before);
  return metaped::dress(ped, items) && waitForChange(ped, before, after);
}
}  // namespace

void clearCharacterOutfitOverride() {
  const uint32_t character = characterId();
  const uint32_t held = storyOutfitOverride(character);
  if (!held) return;
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  // The outfit this change drops is the one Restore Story Outfit brings back;
  // a piece never takes the place of a story outfit recorded before it.
  const std::string recorded = util::iniGet(ini, storyKey(), "");
  if ((recorded.empty() || isStoryOutfit(held, ini)) && storyOutfitHolds() == 0 && wearlook::onMask() == 0 &&
      !isGivenItem(held)) {
    util::iniSet(ini, storyKey(), util::format("%08X", (unsigned)held));
    writeOutfitsIni(ini);
  }
  setStoryOutfitOverride(character, 0);
  util::log("wardrobe: %s's outfit override %08X cleared (Restore Story Outfit puts it back)", logName(),
            (unsigned)held);
}

void clearStoryOutfitOverride() { asPlayedCharacter(clearCharacterOutfitOverride); }

bool redressFromWardrobe(bool keepOverride) {
  int result = kInPlaceFailed;
  if (!asPlayedCharacter([&] { result = dressStoryInPlace(keepOverride, {}, {}); })) return false;
  return result == kInPlaceDone || result == kInPlaceRebuilt;
}

void restoreStoryOutfit() {
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  const std::string s = util::iniGet(ini, storyKey(), "");
  const std::string name = storyCharacterName();
  bool reverted = false;
  if (wearlook::isOnPlayer()) reverted = wearlook::revert(nullptr, 1) == 1;
  if (s.empty()) {
    if (reverted) {
      util::notifyResult("Wear Their Look is off: %s is back in their own look", name.c_str());
      ui::refresh();
    } else if (wearlook::onMask() != 0 || game::isAway()) {
      util::notify(
          "That's a character's look, not a story outfit: Model Changer > Restore Original Character takes it off");
    } else {
      util::notify("No story outfit was replaced yet");
    }
    return;
  }
  const uint32_t hash = readHex32(s);
  if (!isStoryOutfit(hash, ini)) {
    util::log("wardrobe: %s's story outfit %08X is a piece (a give left it as the override): forgotten", logName(),
              (unsigned)hash);
    util::iniSet(ini, storyKey(), "");
    writeOutfitsIni(ini);
    util::notify("No story outfit was replaced yet");
    return;
  }
  const uint32_t character = characterId();
  setStoryOutfitOverride(character, hash);
  const game::Entity ped = characterPed();
  bool shown = false;
  std::vector<metaped::Component> components;
  if (readCharacterWardrobe() && isAlive(ped) && metaped::dressingAvailable() &&
      metaped::readComponents(ped, &components)) {
    const metaped::StripResult plan = metaped::planStrip(metaped::categoriesOf(components), true);
    if (plan.remove.empty() || metaped::removeCategories(ped, plan.remove)) {
      hookapi::scriptWait(100);
      std::vector<metaped::Component> after;
      if (dressOnce(ped, {hash}, &after)) shown = metaped::countToStrip(metaped::categoriesOf(after)) > 0;
      if (!shown) dressOnce(ped, {}, &after);
    }
  }
  if (game::entityExists(ped)) forgetPutOnLook(ped);
  util::log("wardrobe: story outfit %08X in place: %s", (unsigned)hash, shown ? "ok" : "didn't show, respawning");
  const bool ok = shown || game::rebuildStoryCharacter(character);
  readCharacterWardrobe();
  if (ok)
    util::notify("%s is back in the story outfit", name.c_str());
  else
    util::notifyResult("%s: the story outfit was set, but the character couldn't be dressed", name.c_str());
  ui::refresh();
}

}  // namespace wardrobe
