// The row actions of the Clothing page for any ped: the nearest ped, Take
// Off Everything and Put Clothes Back on the target, its own Stay
// Undressed, copying clothes to and from the player, and the notice of Wear
// Their Clothes.
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/pieces.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;
// Look 0 is a real look, so only a negative number means none. An outfit with a look and no single
// pieces is not empty.
bool isEmpty(const Outfit& o) { return o.look < 0 && o.keyed.empty() && o.exact.empty(); }
}  // namespace

// Sets the NPC selection as well as the clothing target, so both menus work on the same ped. A
// dead ped gets the same notice as nobody at all.
void selectNearestPed() {
  const game::Entity ped = peds::facedOrNearestHuman();
  if (ped.zero() || !isAlive(ped)) {
    util::notify("Nobody within 40 m");
    return;
  }
  npc::select(ped);
  setClothingTarget(ped);
  util::notify("Clothing: now %s", pedLabel(ped).c_str());
  ui::refresh();
}

void takeOffEverythingOnTarget() {
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  // The job runs later, so it takes copies of the ped and label. A change of target in between
  // doesn't redirect it.
  jobs::enqueue(tr("Taking clothes off").c_str(), [ped, label] { takeOffEverything(ped, label); });
}

void putClothesBackOnTarget() {
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  // Stay Undressed has to be off before the job starts, or the returned clothes would come off
  // again. Mode 0 is the player and has its own stop function. For another ped the flag is held
  // both in the target record and in the ped's record, if it has one.
  if (clothingTargetRecord().mode != 0) {
    clothingTargetRecord().stayUndressed = false;
    if (PedRecord* r = findPedRecord(ped)) r->stayUndressed = false;
  } else {
    stopStayUndressed("you asked for the clothes back");
  }
  jobs::enqueue(tr("Putting clothes back").c_str(), [ped, label] { putClothesBack(ped, label); });
}

// Expects the toggle to have stored the new value in the target record already; this copies it to
// the ped's record and acts on it.
void toggleTargetStayUndressed(const game::Entity& ped) {
  const bool on = clothingTargetRecord().stayUndressed;
  PedRecord& r = pedRecord(ped);
  r.stayUndressed = on;
  const std::string label = pedLabel(ped);
  if (!on) {
    util::notify("Stay Undressed off for %s", label.c_str());
    return;
  }
  // Starts from zero, so removal attempts from an earlier spell don't count against this one.
  r.nextCheck = 0;
  r.windowStart = 0;
  r.removalAttempts = 0;
  jobs::enqueue(tr("Taking clothes off").c_str(), [ped, label] { takeOffEverything(ped, label); });
}

void dressLikeMe() {
  game::Entity target;
  std::string label;
  if (!clothingTarget(&target, &label)) return;
  const game::Entity me = game::playerPed();
  // Captured now, not in the job, so what the player changes while the job waits isn't copied. The
  // flag tells captureOutfit whether both peds have the same model.
  const Outfit outfit = captureOutfit(me, game::entityModel(me) == game::entityModel(target));
  if (isEmpty(outfit)) {
    util::notify("You aren't wearing anything to copy");
    return;
  }
  const std::string name = tr("your clothes");
  jobs::enqueue((tr("Dressing") + " " + label).c_str(),
                [target, label, outfit, name] { dressPedInOutfit(target, label, outfit, name); });
}

void dressMeLikePed() {
  game::Entity target;
  std::string label;
  if (!clothingTarget(&target, &label)) return;
  const game::Entity me = game::playerPed();
  if (isStoryCharacterPed(me)) {
    util::notify("Jason and Lucia dress from their wardrobe: become a model in Model Changer first");
    return;
  }
  const Outfit outfit = captureOutfit(target, game::entityModel(me) == game::entityModel(target));
  if (isEmpty(outfit)) {
    util::notify("%s isn't wearing anything to copy", label.c_str());
    return;
  }
  // Comes after the empty check: when there is nothing to copy, Stay Undressed is left as it was.
  stopStayUndressed("you put something on");
  const std::string mine = pedLabel(me);
  const std::string name = util::format(tr("%s's clothes").c_str(), label.c_str());
  jobs::enqueue((tr("Dressing") + " " + mine).c_str(),
                [me, mine, outfit, name] { dressPedInOutfit(me, mine, outfit, name); });
}

// Takes the result of dressPedInPieces: 0 means everything went on, 2 gives "except 2 pieces", and
// a negative result shows no notice.
void wearTheirClothesNotice(const std::string& who, const std::string& label, int r) {
  if (r == 0) util::notify("%s: %s", who.c_str(), label.c_str());
  else if (r > 0)
    util::notifyResult("%s: %s, except %d piece%s the game wouldn't put on (Torvalen.log)", who.c_str(), label.c_str(),
                       r, i18n::pluralS(r));
}

// Dressing waits on the game, so this belongs in a job. The player may have died since it was
// queued and is checked first.
void reportWearTheirClothes(const game::Entity& player, const std::vector<metaped::Worn>& pieces,
                            const std::string& label) {
  if (!isAlive(player)) return;
  const int r = dressPedInPieces(player, pieces, label);
  wearTheirClothesNotice(pedLabel(player), label, r);
  ui::refresh();
}

}  // namespace wardrobe
