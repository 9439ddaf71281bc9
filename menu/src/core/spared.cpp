// Who is spared by whatever the menu does to the peds and vehicles around the
// player, and what no list of them shows.
#include "core/listeners.h"
#include "core/story.h"
#include "core/world.h"

namespace game {

namespace {
constexpr uint64_t kIsPedAPlayer = 0x73934974EDACB3CBull;
constexpr uint64_t kIsEntityAVehicle = 0xA03313B33C26950Bull;
constexpr uint64_t kPedInVehicleSeat = 0x8F49AC9944BF22DDull;
constexpr uint64_t kSecondaryPlayerPed = 0xDA47D31E9BE29968ull;  // VI_GET_SECONDARY_PLAYER_PED
constexpr uint64_t kPlayersLastVehicle = 0xF4F4E615D069188Dull;

bool ask(uint64_t id, const Entity& e) {
  begin(id);
  push(e);
  return readBool(call());
}
Entity seatOf(const Entity& vehicle, int seat) {
  begin(kPedInVehicleSeat);
  push(vehicle);
  push(int32_t(seat));
  return readEntity(call());
}
// A zero b never matches, so the unfilled slots of a Spared spare nobody, not even a zero entity.
bool same(const Entity& a, const Entity& b) { return !b.zero() && a == b; }
// One of the player's people: the player, a story character, a guard, a player ped.
bool ownPerson(const Entity& e, const Spared& s) {
  return same(e, s.player) || same(e, s.kept) || same(e, s.jason) || same(e, s.lucia) || same(e, s.other) ||
         listeners().isOwnPed.any(e) || ask(kIsPedAPlayer, e);
}
}  // namespace

// storyCharacterPed falls back to the player when no ped is kept, so that answer is turned into an
// empty entity here.
Entity keptStoryPed() {
  const Entity player = playerPed();
  if (player.zero()) return {};
  const Entity kept = storyCharacterPed();
  return kept == player ? Entity{} : kept;
}

bool isUnlisted(const Entity& e, const Entity& kept) {
  return !e.zero() && (same(e, kept) || listeners().isStowed.any(e));
}
bool isUnlisted(const Entity& e) { return !e.zero() && isUnlisted(e, keptStoryPed()); }

// Takes one snapshot of everyone to spare. A caller walking many entities can pass it to isSpared
// each time instead of having it gathered anew per entity.
Spared sparedWith(const Entity& playerVehicle) {
  Spared s;
  s.player = playerPed();
  s.kept = keptStoryPed();
  s.jason = characterPed(kJasonId);
  s.lucia = characterPed(kLuciaId);
  if (hasNative(kSecondaryPlayerPed)) {
    begin(kSecondaryPlayerPed);
    s.other = readEntity(call());
  }
  s.vehicle = playerVehicle;
  begin(kPlayersLastVehicle);
  s.last = readEntity(call());
  // Seats -1 to 7 land in riders[0] to riders[8], the driver first.
  if (!s.vehicle.zero() && entityExists(s.vehicle))
    for (int seat = -1; seat <= 7; ++seat) s.riders[seat + 1] = seatOf(s.vehicle, seat);
  return s;
}

Spared sparedNow() { return sparedWith(playerVehicle()); }

// Comparisons with the snapshot come before the questions to the game.
bool isSpared(const Entity& e, const Spared& s) {
  if (e.zero()) return false;
  if (same(e, s.vehicle) || same(e, s.last) || listeners().isStowed.any(e)) return true;
  for (const Entity& r : s.riders)
    if (same(e, r)) return true;
  if (ownPerson(e, s)) return true;
  if (!ask(kIsEntityAVehicle, e)) return false;
  // A vehicle is also spared for its occupants: one of the player's people in any seat from -1 to
  // 7 is enough, while a stranger at the wheel does not count.
  for (int seat = -1; seat <= 7; ++seat) {
    const Entity p = seatOf(e, seat);
    if (!p.zero() && ownPerson(p, s)) return true;
  }
  return false;
}

bool isSpared(const Entity& e) { return isSpared(e, sparedNow()); }

}  // namespace game
