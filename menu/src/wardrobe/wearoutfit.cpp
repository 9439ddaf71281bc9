// An outfit slot of outfits.ini put on the Clothing pages' ped: its own
// model dressed, another ped swapped for the slot's model, or the player
// become it. Only the newest outfit change asked for runs.
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/peds.h"
#include "player/bodyguards.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
// Number of the newest outfit change. A queued job keeps the number it was given and does nothing
// once this has moved on.
uint32_t g_change = 0;
}  // namespace

uint32_t outfitChange() { return g_change; }
uint32_t newOutfitChange() { return ++g_change; }

// Reads the slot and picks the target, then queues one of three jobs: dress the ped when its model
// already matches, swap another ped's model, or turn the player into the model.
void wearOutfit(int n) {
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  const OutfitSlot slot = readOutfitSlot(ini, n);
  const Outfit& o = slot.outfit;
  // A slot needs a model plus a look or at least one piece. Look 0 counts as a look; only a
  // negative one means none.
  if (!slot.model || (o.look < 0 && o.keyed.empty() && o.exact.empty())) {
    util::notify("Outfit %d is empty", n);
    return;
  }
  const std::string name = util::format(i18n::tr("outfit %d").c_str(), n);
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  ClothingTarget& target = clothingTargetRecord();
  const int32_t kind = target.mode;
  // Stay Undressed has to go off before dressing, or its upkeep would work against the new outfit.
  // A chosen ped has its own record besides the row's value.
  if (kind != 0) {
    target.stayUndressed = false;
    if (PedRecord* r = findPedRecord(ped)) r->stayUndressed = false;
  } else {
    stopStayUndressed("you changed into an outfit");
  }
  // Taken after the checks above, so an empty slot or missing target doesn't cancel a change
  // already waiting.
  const uint32_t change = newOutfitChange();
  util::toast("Changing into %s...", name.c_str());
  const Outfit outfit = o;
  if (game::entityModel(ped) == slot.model) {
    jobs::enqueue((i18n::tr("Dressing") + " " + label).c_str(), [ped, label, outfit, name, change] {
      // Two quick picks get numbers 1 and 2; when job 1 runs it finds 2 here and leaves the ped
      // alone.
      if (change != g_change) return;
      dressPedInOutfit(ped, label, outfit, name);
      keepDressedLook(ped);
    });
    return;
  }
  if (kind != 0 && (isStoryCharacterPed(ped) || bodyguards::isGuard(ped))) {
    util::notify("%s can't be swapped for another model: pick an outfit of its own model", label.c_str());
    return;
  }
  const uint64_t model = slot.model;
  const std::string job = i18n::tr("Changing model to") + " " + peds::modelName(model);
  if (kind != 0) {
    jobs::enqueue(job.c_str(), [ped, model, outfit, name, change] {
      if (change != g_change) return;
      swapModel(ped, model, outfit, name);
    });
    return;
  }
  jobs::enqueue(job.c_str(), [model, outfit, name, change] {
    if (change != g_change) return;
    becomeModelInOutfit(model, outfit, name);
  });
}

// Also clears the dressing reason, which runPutClothesBack shows before the last wardrobe error.
void resetToList() {
  g_change = 0;
  dressingReason().clear();
}

}  // namespace wardrobe
