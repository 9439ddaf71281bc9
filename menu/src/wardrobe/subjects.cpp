// Whom the wardrobe dresses and how it names a ped.
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr uint64_t kIsPedMale = 0x8B7745B99260A055ull;

// The selector: 0 automatic, 1 Jason, 2 Lucia.
int32_t g_override = 0;
bool g_pagesMode = true;
// The last answer of targetBody, valid for exactly this ped with this model.
struct BodyCache {
  game::Entity ped;
  uint64_t model = 0;
  Body body;
} g_body;
}  // namespace

// Handed out by reference so that callers can switch the character for one call and put the old
// value back.
int32_t& characterOverride() { return g_override; }
bool& pagesMode() { return g_pagesMode; }

namespace {
// The story character the player is, or was before a model change.
int automaticIsJason() {
  const game::Entity own = game::storyCharacterPed();
  // Tried in order: the story ped is one of the two live character peds; with no story ped, the
  // original character id; then the ped's own character id; and last its sex, where male counts as
  // Jason.
  for (const uint32_t id : {game::kLuciaId, game::kJasonId}) {
    const game::Entity p = game::characterPed(id);
    if (!p.zero() && game::entityExists(p) && p == own) return id == game::kJasonId ? 1 : 0;
  }
  if (own.zero() || !game::entityExists(own)) return game::originalCharacterId() == game::kLuciaId ? 0 : 1;
  const uint32_t hash = game::pedCharacterId(own);
  if (hash == game::kLuciaId) return 0;
  if (hash == game::kJasonId) return 1;
  return (uint32_t)game::invokeNative(kIsPedMale, own) != 0 ? 1 : 0;
}
}  // namespace

// Gives 1 for Jason and 0 for Lucia, which is not the selector's numbering: selector 2 gives 0.
int isJason() {
  if (g_override == 1) return 1;
  if (g_override == 2) return 0;
  return automaticIsJason();
}

std::string storyCharacterName() {
  const char* name = isJason() ? "Jason" : "Lucia";
  return i18n::trName("category", name, name);
}

game::Entity characterPed() { return game::characterPed(isJason() ? game::kJasonId : game::kLuciaId); }

game::Entity storyCharacterPedOrPlayer() {
  const game::Entity p = characterPed();
  if (!p.zero() && game::entityExists(p)) return p;
  // The story ped stands in for its own character only, never for the other one.
  return g_override == 0 || isJason() == automaticIsJason() ? game::storyCharacterPed() : game::Entity{};
}

game::Entity targetPed() {
  if (clothingTargetRecord().mode == 1) return clothingTargetRecord().ped;
  if (clothingTargetRecord().mode == 2) return characterPed();
  return game::playerPed();
}

// ped is written even when the result is false; label only when it is true.
bool clothingTarget(game::Entity* ped, std::string* label) {
  *ped = targetPed();
  if (!isAlive(*ped)) {
    util::notify(clothingTargetRecord().mode == 1 ? "No ped to dress: select one first" : "No character to dress");
    return false;
  }
  std::string reason;
  if (!metaped::loaderAvailable(&reason)) {
    util::notify("Clothing for peds: %s", i18n::tr(reason).c_str());
    return false;
  }
  *label = pedLabel(*ped);
  return true;
}

Body targetBody() {
  const game::Entity ped = targetPed();
  if (ped.zero() || !game::entityExists(ped)) return Body{};
  const uint64_t model = game::entityModel(ped);
  // The model is compared too, because a model change can keep the same ped while its sex and
  // variant differ.
  if (g_body.ped != ped || g_body.model != model) {
    g_body.ped = ped;
    g_body.model = model;
    g_body.body.men = (uint32_t)game::invokeNative(kIsPedMale, ped) != 0;
    g_body.body.variant = metaped::bodyVariant(ped);
  }
  return g_body.body;
}

void forgetTargetBody() { g_body = BodyCache{}; }

}  // namespace wardrobe
