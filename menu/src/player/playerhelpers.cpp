// The player options' shared routines: ignore flags, attackers, ragdoll,
// the bike hold, vitals, Focus and the wanted level.
#include <algorithm>
#include <string>

#include "core/hash.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/world.h"
#include "player/bodyguards.h"
#include "player/calls.h"
#include "player/ids.h"
#include "player/player.h"
#include "player/playerstate.h"

namespace player {

namespace {
PlayerState g_state;
// Blocking and restoring share this mask, so the restore clears the same bits that were set.
constexpr int32_t kRagdollFlags = 0x3EFFF;
}  // namespace

PlayerState& state() { return g_state; }

// The one native is called for the ped and again for the player index, so turning it off must come
// through here too or one of the two stays set.
void setIgnored(uint64_t nativeId, const game::Entity& ped, bool on) {
  pcall::word(nativeId, ped, on);
  pcall::word(nativeId, int32_t(game::playerIndex()), on);
}

void stopAttackers(const game::Entity& ped, bool policeOnly) {
  const uint32_t cop = util::joaat("COP");
  for (const game::Entity& it : game::nearbyPeds(120.0f, 48)) {
    if (!pcall::yes(pid::kInCombat, it, ped)) continue;
    // Bodyguards keep their tasks even when they are in combat with the ped.
    if (bodyguards::isGuard(it)) continue;
    if (policeOnly && (uint32_t)pcall::word(pid::kRelGroup, it) != cop) continue;
    pcall::word(pid::kDropTarget, it, ped);
    pcall::word(pid::kClearTasks, it, false, false);
    // The count is shared by both options, so only the first of them to stop a ped is logged.
    if (g_state.stopAttackersLogs++ == 0)
      util::log("player: %s: a ped fighting you was told to stop (logged once a session)",
                policeOnly ? "Police Ignore You" : "Everyone Ignores You");
  }
}

void blockRagdoll(const game::Entity& ped) {
  pcall::word(pid::kCanRagdoll, ped, false);
  pcall::word(pid::kRagdollFromImpact, ped, false);
  pcall::word(pid::kSetRagdollBlocking, ped, kRagdollFlags);
}

void restoreRagdoll(const game::Entity& ped) {
  pcall::word(pid::kCanRagdoll, ped, true);
  pcall::word(pid::kRagdollFromImpact, ped, true);
  pcall::word(pid::kClearRagdollBlocking, ped, kRagdollFlags);
}

// A zero entity lets go of the ped held so far. Passing the same ped again skips the release and
// sets the hold once more.
void holdOnBike(const game::Entity& pedOrNone) {
  // A reference into the shared state: the old ped has to be released before the assignment below
  // overwrites it.
  game::Entity& last = g_state.heldOnBike;
  if (pedOrNone != last && !last.zero() && game::entityExists(last)) pcall::word(pid::kKnockOffVehicle, last, int32_t(0));
  last = pedOrNone;
  if (!pedOrNone.zero()) pcall::word(pid::kKnockOffVehicle, pedOrNone, int32_t(1));
}

// Decided on the first call and kept, so the game must be ready for hasNative by then.
bool ejectionGuardAvailable() {
  static const bool available = hookapi::getGameVersion() == 0x6AF783D4 && game::hasNative(pid::kKnockOffVehicle);
  return available;
}

// A vital whose maximum reads 0 or less is left as it is.
void fillVitals(const game::Entity& ped) {
  for (int32_t i = 0; i <= 5; ++i) {
    const float max = pcall::real(pid::kVitalMax, ped, i);
    if (max > 0) pcall::word(pid::kSetVital, ped, max, i);
  }
}

void logVitals(const char* label, const game::Entity& ped) {
  std::string parts;
  for (int32_t i = 0; i <= 5; ++i) {
    char part[64];
    snprintf(part, sizeof part, " %d:%.0f/%.0f", (int)i, pcall::real(pid::kVital, ped, i),
             pcall::real(pid::kVitalMax, ped, i));
    parts += part;
  }
  util::log("armour: %s, vitals%s", label, parts.c_str());
}

void giveArmourItem(const game::Entity& ped) {
  pcall::word(pid::kGiveItem, ped, util::joaat("standard_player_armour"));
}

bool focusAvailable() {
  static const bool available = game::hasNative(pid::kAbilityEnabled) && game::hasNative(pid::kChargeAbility) &&
                                game::hasNative(pid::kAbilityAmount);
  return available;
}

// Availability is tested first, so the ability native isn't called on a build that lacks it.
bool focusEnabled(const game::Entity& ped) {
  return focusAvailable() && game::entityExists(ped) && pcall::yes(pid::kAbilityEnabled, ped, int32_t(0));
}

// Negative amounts show as $0.
std::string moneyText(int64_t amount) {
  std::string digits = std::to_string(amount < 0 ? 0 : amount);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one at i = 1 (6
    // left) and i = 4 (3 left), giving $1,234,567. The test on i keeps 123 from starting with a
    // comma.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return "$" + out;
}

// Clears the old level, settles the cap and raises last, so the raise works under the cap that
// fits the request. Input outside 0 to 6 is clamped.
void setWantedLevel(int stars) {
  stars = std::clamp(stars, 0, 6);
  const game::Entity ped = game::playerPed();
  pcall::word(pid::kClearWanted, ped);
  if (stars == 6) {
    pcall::word(pid::kSetMaxWanted, int32_t(6));
    pcall::word(pid::kSixStars, int32_t(20000));
    wanted().sixStars = true;
  } else {
    // Leaving six stars takes the raised cap back, also when the request is 0 and nothing is
    // raised afterwards.
    restoreStarCap();
    if (stars == 0) return;
  }
  pcall::word(pid::kRaiseWanted, ped, int32_t(stars));
}

// Does nothing unless six stars were set from here. With Never Wanted on, the flag is dropped but
// the cap is left alone, so it isn't lifted to 5 under that option.
void restoreStarCap() {
  if (!wanted().sixStars) return;
  wanted().sixStars = false;
  if (!options().neverWanted) pcall::word(pid::kSetMaxWanted, int32_t(5));
}

}  // namespace player
