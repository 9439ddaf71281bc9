// One of a model's own looks put on a ped and checked on screen, and the
// refusal while the player's character wears a look of Wear Their Look.
#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/tolist.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
void gone(bool quiet, const std::string& name) {
  if (!quiet) util::notify("%s is gone", name.c_str());
}
}  // namespace

// Tells the player itself, so a caller only has to stop. In putLook the message appears even on a
// quiet call.
bool blockedByWornLook() {
  if (!wearlook::isOnPlayer()) return false;
  const std::string model = models::prettyName(peds::modelName(wearlook::lookModel()));
  util::notify(
      "%s is wearing %s's look (Wear Their Look): Revert it first in Model Changer > Wear Their Look, or pick another "
      "of their looks there",
      storyCharacterName().c_str(), model.c_str());
  return true;
}

bool putLook(const game::Entity& ped, const std::string& pedName, int look, bool quiet) {
  if (!isAlive(ped)) {
    gone(quiet, pedName);
    return false;
  }
  if (ped == game::playerPed() && blockedByWornLook()) return false;
  // Has to come before the look goes on, since afterwards the ped no longer wears its own clothes.
  rememberOwnClothes(ped);
  std::vector<metaped::Component> before;
  // Without this first reading there is nothing to compare with. The look then counts as changed,
  // and the log says "not checked".
  const bool read = metaped::readComponents(ped, &before);
  const double t0 = util::now();
  std::string reason;
  const int status = looks::putOnOwn(ped, look, &reason);
  if (status != looks::kDone) {
    util::log("wardrobe: look %d on %s: %s (%s) after %.1f s", look, pedName.c_str(), looks::statusName(status),
              reason.c_str(), util::now() - t0);
    if (!quiet) {
      if (game::entityExists(ped))
        util::notify("%s: look %d didn't go on: %s", pedName.c_str(), look, i18n::tr(reason).c_str());
      else
        gone(false, pedName);
    }
    return false;
  }
  std::vector<metaped::Component> after;
  const bool changed = read ? waitForChange(ped, before, &after) : true;
  // The wait can last about 3 s and the ped may go meanwhile. Stopping here avoids making a record
  // for an entity that no longer exists.
  if (!game::entityExists(ped)) {
    gone(quiet, pedName);
    return false;
  }
  PedRecord& record = pedRecord(ped);
  // Items the wardrobe added belong to the outfit the look replaced, so the list starts empty
  // again. putOnLook is what later tells others which look this ped was given.
  record.added.clear();
  record.putOnLook = look;
  learnLookFromPed(ped, look);
  util::log("wardrobe: %s in look %d after %.1f s: look %zu -> %zu components, %s", pedName.c_str(), look,
            util::now() - t0, before.size(), after.size(), !read ? "not checked" : changed ? "changed" : "UNCHANGED");
  if (!quiet) {
    // An unchanged ped is still a success: the record is updated and true is returned, only the
    // message differs.
    if (changed)
      util::notify("%s is in look %d", pedName.c_str(), look);
    else
      util::notify("%s: look %d was put on, but nothing changed on screen (it may be the look it wears)",
                   pedName.c_str(), look);
    ui::refresh();
  }
  return true;
}

bool putLookOn(const game::Entity& ped, int look) { return putLook(ped, pedLabel(ped), look, false); }

}  // namespace wardrobe
