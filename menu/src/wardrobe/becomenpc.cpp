// The player becomes a Saved NPC, a saved character look or a copy of a ped,
// and a spawned ped is dressed as its Saved NPC. Worker jobs (they wait).
#include "core/custody.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/animals.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/outfit.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;
// Only what can be put on counts here: pieces in unsure or takenOff alone still make the outfit
// empty.
bool isEmpty(const Outfit& o) { return o.look < 0 && o.keyed.empty() && o.exact.empty(); }
std::string displayName(uint64_t model) { return models::prettyName(peds::modelName(model)); }
void notPedModel(const std::string& name) { util::notify("%s is not a ped model in this game build", name.c_str()); }
// The model change on its own; false after its notice when the game refused.
bool changeTo(uint64_t model, const std::string& name) {
  if (!game::changeModel(model)) {
    util::notify("The game didn't switch to %s (Torvalen.log)", name.c_str());
    return false;
  }
  // playerPed() is read after the change, because the player may be a different ped by now.
  if (animals::isPlayerAnimal()) animals::onBecome(game::playerPed());
  return true;
}
}  // namespace

// A slot with an outfit goes to becomeModelInOutfit, which gets model and pieces together. A slot
// with only a model takes the plain model change below.
void becomeSavedNpc(int n) {
  const SavedNpc slot = readSavedNpc(n, true);
  if (!slot.model) {
    util::notify("Saved NPC %d is empty", n);
    return;
  }
  stopStayUndressed("you became a saved NPC");
  if (!isEmpty(slot.outfit)) {
    becomeModelInOutfit(slot.model, slot.outfit, util::format(tr("saved NPC %d").c_str(), n));
    return;
  }
  const std::string name = displayName(slot.model);
  if (!game::isPedModel(slot.model)) {
    notPedModel(name);
    return;
  }
  // With the same model and no outfit, a change would show nothing new, so the player is told how
  // to give the slot a look.
  if (game::entityModel(game::playerPed()) == slot.model) {
    util::notify("You're already %s, and this slot has no look of its own: save it again (Right) to keep its look",
                 name.c_str());
    return;
  }
  if (changeTo(slot.model, name)) util::notify("You are now %s", name.c_str());
}

// True means the model changed and putLook was called. The result of putLook itself isn't checked.
bool becomeSavedLook(uint64_t model, int look) {
  const std::string name = displayName(model);
  if (!game::isPedModel(model)) {
    notPedModel(name);
    return false;
  }
  // Comes after the model check, so a refused model leaves staying undressed as it was.
  stopStayUndressed("you became a saved look");
  if (!game::changeModel(model)) {
    util::notify("The game didn't switch to %s (Torvalen.log)", name.c_str());
    return false;
  }
  // Waits for the new ped at most 20 times 100 ms, so 2 seconds, and asks for the player's ped
  // anew each time. After that it goes on even if the ped isn't alive yet.
  for (int i = 0; i < 20 && !isAlive(game::playerPed()); ++i) hookapi::scriptWait(100);
  const game::Entity me = game::playerPed();
  if (animals::isPlayerAnimal()) animals::onBecome(me);
  putLook(me, pedLabel(me), look, false);
  return true;
}

void copyNpc(const game::Entity& ped) {
  if (!isAlive(ped)) {
    util::notify("That ped is gone");
    return;
  }
  const uint64_t model = game::entityModel(ped);
  const std::string name = displayName(model);
  if (!game::isPedModel(model)) {
    notPedModel(name);
    return;
  }
  bool exact = false;
  int matched = 0;
  // The clothes are read before the player changes, while the ped is known to be there.
  const Outfit outfit = npcOutfit(ped, "copy npc", &exact, &matched);
  stopStayUndressed("you became a copy of an NPC");
  util::log("copy npc: %s (%s): look %d, %zu pieces", pedLabel(ped).c_str(), modelText(ped).c_str(), (int)outfit.look,
            outfit.keyed.size());
  // With nothing to put on, the model change alone makes the copy. Both ways return early on
  // failure, so the last notice appears only after a success.
  if (isEmpty(outfit)) {
    if (!changeTo(model, name)) return;
  } else if (!becomeModelInOutfit(model, outfit, util::format(tr("a copy of %s").c_str(), name.c_str()))) {
    return;
  }
  util::notify("You are now a copy of %s: Restore Original Character brings you back", name.c_str());
}

void dressInSavedNpc(const game::Entity& ped, int n) {
  const SavedNpc slot = readSavedNpc(n, true);
  // Returns without a notice. The model must match because the slot's outfit was saved for that
  // model.
  if (!isAlive(ped) || !slot.model || game::entityModel(ped) != slot.model) return;
  if (!isEmpty(slot.outfit)) {
    setClothingTarget(ped);
    dressPedInOutfit(ped, pedLabel(ped), slot.outfit, util::format(tr("saved NPC %d").c_str(), n));
    return;
  }
  // The slot had pieces, but none that could be saved in a form to put on again.
  if (!slot.outfit.unsure.empty())
    util::notify("%s: this slot has no look of its own: save it again (Right) to keep its look", pedLabel(ped).c_str());
}

}  // namespace wardrobe
