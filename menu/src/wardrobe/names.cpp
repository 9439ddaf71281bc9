// How the wardrobe names a ped.
#include "core/i18n.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {

// Character handles are compared before the model, so Jason and Lucia keep their names under
// another model.
std::string pedName(const game::Entity& ped) {
  if (!ped.zero()) {
    if (game::characterPed(game::kJasonId) == ped) return "Jason";
    if (game::characterPed(game::kLuciaId) == ped) return "Lucia";
  }
  return peds::modelName(game::entityModel(ped));
}

// Goes by name, so a ped whose model name reads "Jason" or "Lucia" counts as well.
bool isStoryCharacterPed(const game::Entity& ped) {
  const std::string n = pedName(ped);
  return n == "Jason" || n == "Lucia";
}

bool isStoryCharacter(const game::Entity& ped) { return game::entityExists(ped) && isStoryCharacterPed(ped); }

std::string pedLabel(const game::Entity& ped) {
  // Checked first because pedName would otherwise ask for the model of a missing entity.
  if (ped.zero() || !game::entityExists(ped)) return i18n::tr("none");
  const std::string name = pedName(ped);
  if (name == "Jason" || name == "Lucia") return i18n::trName("category", name, name);
  return models::prettyName(name);
}

}  // namespace wardrobe
