// The player options: applying and withdrawing the switches, turning
// everything off, and the per-frame tick.
#include "player/player.h"

#include <algorithm>

#include "core/custody_natives.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/models.h"
#include "player/calls.h"
#include "player/ids.h"
#include "player/pages.h"
#include "player/playerstate.h"
#include "player/training.h"

namespace player {

namespace {
// The menu rows hold pointers to fields of this record and turnOffExcept tells fields apart by
// address, so it is reset by assigning over it and has to stay one object in one place.
Options g_options;
WantedState g_wanted;
}  // namespace

Options& options() { return g_options; }
WantedState& wanted() { return g_wanted; }

// Expects the new values to be in g_options already, with the earlier ones in before. It mostly
// withdraws: a switch that was on and is now off is undone on the ped. Switching on is left to the
// next tick, which runs godPass at once because nextGodPass is cleared at the end. Never Wanted is
// handled in both directions.
void applyOptions(const Options& before) {
  Options& o = g_options;
  // Stands ahead of the ped check, so the hold on the bike is let go even while the player has no
  // ped.
  if (before.noVehicleEjection && !o.noVehicleEjection) holdOnBike({});
  const game::Entity ped = game::playerPed();
  if (ped.zero()) return;
  if (before.godMode && !o.godMode) {
    pcall::word(pid::kSetInvincible, ped, false);
    pcall::word(pid::kSetCanBeDamaged, ped, true);
  }
  if (before.superJump && !o.superJump) endSuperJump();
  if (before.invisible && !o.invisible) pcall::word(pid::kSetVisible, ped, true);
  if (before.freeze && !o.freeze) pcall::word(pid::kFreeze, ped, false);
  if (before.policeIgnore && !o.policeIgnore) setIgnored(pid::kPoliceIgnore, ped, false);
  if (before.everyoneIgnores && !o.everyoneIgnores) setIgnored(pid::kEveryoneIgnore, ped, false);
  if (before.noRagdoll && !o.noRagdoll) {
    restoreRagdoll(ped);
    FallGuard& g = state().fall;
    // The guard can still name an earlier ped, which gets its ragdoll back too if it is still in
    // the world.
    if (!g.ped.zero() && g.ped != ped && game::entityExists(g.ped)) restoreRagdoll(g.ped);
    g = FallGuard{};
  }
  if (before.neverWanted != o.neverWanted) {
    if (o.neverWanted) {
      g_wanted.sixStars = false;
      // The cap has to be read before the next line sets it to 0, since this is the value put back
      // later.
      g_wanted.savedCap = pcall::integer(pid::kGetMaxWanted);
      pcall::word(pid::kSetMaxWanted, int32_t(0));
      pcall::word(pid::kClearWanted, ped);
    } else {
      pcall::word(pid::kDisableWanted, ped, false);
      // A saved cap of 3 comes back as 3 and a saved 6 as 5; with 0 or -1 (nothing saved) the cap
      // becomes 5.
      const int32_t cap = g_wanted.savedCap > 0 ? std::min(g_wanted.savedCap, 5) : 5;
      pcall::word(pid::kSetMaxWanted, cap);
    }
  }
  // Going from 2.0 to 1.5 is left to tick. Back at 1.0 tick stops calling runSpeedTick, so the
  // ped's move rate is put back here.
  if (std::abs(before.runSpeed - 1.0f) > 0.001f && std::abs(o.runSpeed - 1.0f) <= 0.001f)
    pcall::word(pid::kMoveRate, ped, 1.0f);
  state().nextGodPass = 0;
}

namespace {
void optionsOff() {
  const game::Entity ped = game::playerPed();
  // A running clearWantedRounds compares this with the count it was started with and stops once
  // they differ.
  ++g_wanted.turnOffCount;
  // Zero or more means a clearing round is under way, with the cap at 0 and wanted levels
  // disabled. The job leaves without restoring them when the count has changed, so it is done
  // here. With Never Wanted on, applyOptions below does it instead.
  if (g_wanted.clearingCap >= 0) {
    if (!g_options.neverWanted) {
      pcall::word(pid::kDisableWanted, ped, false);
      pcall::word(pid::kSetMaxWanted, g_wanted.clearingCap);
    }
    g_wanted.clearingCap = -1;
  }
  const Options before = g_options;
  // The defaults go in first, so that applyOptions sees every switch that was on as just turned
  // off.
  g_options = Options{};
  applyOptions(before);
  // The wanted, cash and BuckMe locks: switched off, their amounts taken
  // afresh when switched on again.
  Locks& l = locks();
  l.wanted = l.cash = l.buckMe = false;
  l.cashAmount = l.buckMeAmount = -1;
  l.cashOwner = l.buckMeOwner = LockOwner{};
}
}  // namespace

void turnOff() {
  trainingMenu::clearLocks();
  optionsOff();
}

void turnOffInGame() {
  trainingMenu::releaseLocks();
  optionsOff();
}

void turnOffExcept(bool (*kept)(const void* value)) {
  const Options before = g_options;
  const Options start;
  Options& o = g_options;
  // kept is given the address of the live field in g_options, never that of a copy, so it can be
  // matched with the address a row holds.
  const auto back = [kept](auto& field, const auto& startValue) {
    if (!kept(&field)) field = startValue;
  };
  back(o.godMode, start.godMode);
  back(o.invisible, start.invisible);
  back(o.freeze, start.freeze);
  back(o.policeIgnore, start.policeIgnore);
  back(o.everyoneIgnores, start.everyoneIgnores);
  back(o.neverWanted, start.neverWanted);
  back(o.noRagdoll, start.noRagdoll);
  back(o.unlimitedStamina, start.unlimitedStamina);
  back(o.unlimitedFocus, start.unlimitedFocus);
  back(o.noVehicleEjection, start.noVehicleEjection);
  back(o.fastRegen, start.fastRegen);
  back(o.superJump, start.superJump);
  back(o.jumpForward, start.jumpForward);
  back(o.jumpHeight, start.jumpHeight);
  back(o.explosiveLanding, start.explosiveLanding);
  back(o.runSpeed, start.runSpeed);
  back(o.stars, start.stars);
  applyOptions(before);
}

namespace {
// The target of No Vehicle Ejection: the ped on a two-wheeler, else none.
game::Entity ejectionTarget(const game::Entity& ped) {
  if (ped.zero()) return {};
  // A yes here settles it; a no, or a game without this native, goes on to the lookup by model.
  if (game::hasNative(pid::kOnAnyBike) && pcall::yes(pid::kOnAnyBike, ped)) return ped;
  const game::Entity v = pcall::entity(pid::kVehicleUsing, ped, false);
  if (v.zero()) return {};
  PlayerState& s = state();
  // tick asks every frame while the option is on, so the answer is kept for the vehicle and the
  // model list is walked again only for another one.
  if (v == s.bikeLookup) return s.bikeAnswer ? ped : game::Entity{};
  const uint64_t model = game::entityModel(v);
  bool twoWheeler = false;
  for (const models::Model& m : models::list(0))
    if (m.key == model && m.category == "Motorcycles & Bicycles") twoWheeler = true;
  s.bikeLookup = v;
  s.bikeAnswer = twoWheeler;
  return twoWheeler ? ped : game::Entity{};
}

// Writes the held states again every half second, and at once after a change of options or ped. It
// only applies them: withdrawing is the work of applyOptions and undoOptionsOn.
void godPass(const game::Entity& ped) {
  const Options& o = g_options;
  if (o.godMode) {
    pcall::word(pid::kSetInvincible, ped, true);
    pcall::word(pid::kSetCanBeDamaged, ped, false);
  }
  if (o.invisible) pcall::word(pid::kSetVisible, ped, false);
  if (o.freeze) pcall::word(pid::kFreeze, ped, true);
  if (o.policeIgnore) setIgnored(pid::kPoliceIgnore, ped, true);
  if (o.everyoneIgnores) setIgnored(pid::kEveryoneIgnore, ped, true);
  if (o.everyoneIgnores)
    stopAttackers(ped, false);
  else if (o.policeIgnore)
    stopAttackers(ped, true);
  if (o.neverWanted) pcall::word(pid::kSetMaxWanted, int32_t(0));
  if (o.unlimitedStamina) pcall::word(pid::kRestoreStamina, ped, 100.0f);
}

// The ped the player left at a switch (the game's or the menu's): a story
// character standing in the world gets back what the options held on it. The
// story ped kept hidden while the player is in another body is the custody's,
// and an NPC given back has had its undo from the custody already.
void leftPed(const game::Entity& left) {
  if (left.zero() || !game::entityExists(left) || left == game::playerPed()) return;
  const game::StoryState& story = game::storyState();
  if (story.away && left == story.originalPed) return;
  if (!game::pedCharacterId(left)) return;
  undoOptionsOn(left);
}

void regenPass(const game::Entity& ped, double now) {
  Regen& r = state().regen;
  const int32_t h = pcall::integer(pid::kHealth, ped);
  const int32_t m = pcall::integer(pid::kMaxHealth, ped, false);
  if (r.ped == ped) {
    // Less health than at the last pass counts as a hit and holds regeneration for 1.5 s. Another
    // ped's reading is not compared, since a lower value there is no damage.
    if (h < r.lastHealth) r.pauseUntil = now + 1.5;
  } else {
    r.ped = ped;
  }
  r.lastHealth = h;
  if (h > 0 && h < m && now > r.pauseUntil && !pcall::yes(pid::kDeadOrDying, ped, true)) {
    // One 25th of the maximum per pass: with 200 that is 8, so 25 passes at two a second take
    // about 12.5 s. The floor of 1 keeps a maximum below 25 from adding nothing.
    const int32_t add = std::max(m / 25, 1);
    const int32_t health = std::min(h + add, m);
    pcall::word(pid::kSetHealth, ped, health, game::Entity{}, int32_t(0), int32_t(0));
    // Remembering the raised value lets a small hit show: after 100 becomes 108, a hit down to 103
    // is a loss against 108 but would look like a gain against 100.
    r.lastHealth = health;
  }
}
}  // namespace

void tick(double now) {
  PlayerState& s = state();
  Options& o = g_options;
  const game::Entity ped = game::playerPed();
  // Runs before the return below, so that without a ped the target is empty and the hold is
  // released.
  if (o.noVehicleEjection && ejectionGuardAvailable()) holdOnBike(ejectionTarget(ped));
  if (ped.zero()) return;
  // The ped left behind is undone before anything is applied to the new one, and godPass then runs
  // for the new ped in this same tick.
  if (ped != s.heldOn) {
    leftPed(s.heldOn);
    s.heldOn = ped;
    s.nextGodPass = 0;
  }
  wantedLockPass(ped, now);
  moneyLockPass(now);
  // The first tick has no earlier time, so the movement steps get 0 instead of the whole clock
  // value.
  const double dt = s.prevTick > 0 ? now - s.prevTick : 0.0;
  s.prevTick = now;
  // Clamped every frame, so a value outside the row's range doesn't reach runSpeedTick, whoever
  // wrote it.
  o.runSpeed = std::clamp(o.runSpeed, 1.0f, 5.0f);
  if (std::abs(o.runSpeed - 1.0f) > 0.001f) runSpeedTick(ped, o.runSpeed, float(dt));
  o.jumpHeight = std::clamp(o.jumpHeight, 2.0f, 50.0f);
  if (o.superJump)
    superJumpTick(ped, o.jumpHeight, float(dt));
  else if (superJumpActive())
    endSuperJump();
  if (o.neverWanted) {
    pcall::word(pid::kClearWanted, ped);
    pcall::word(pid::kDisableWanted, ped, true);
  }
  if (o.noRagdoll) {
    FallGuard& g = s.fall;
    if (g.ped != ped) {
      if (!g.ped.zero() && game::entityExists(g.ped)) restoreRagdoll(g.ped);
      g = FallGuard{};
      g.ped = ped;
    }
    blockRagdoll(ped);
    fallGuard(ped, now);
  }
  if (o.fastRegen && now >= s.regen.next) {
    s.regen.next = now + 0.5;
    regenPass(ped, now);
  }
  if (s.vest.stage != 0 && now >= s.vest.nextCheck) {
    s.vest.nextCheck = now + 0.25;
    vestPass(ped, now);
  }
  if (o.unlimitedFocus && now >= s.nextFocus) {
    s.nextFocus = now + 0.25;
    if (focusEnabled(ped)) pcall::word(pid::kChargeAbility, ped, int32_t(0), 100.0f, true, false);
  }
  if (now >= s.nextGodPass) {
    s.nextGodPass = now + 0.5;
    godPass(ped);
  }
}

void tickStep(double now, float) { tick(now); }

// Goes by the options as they are now, so it has to run while they are still on. It leaves them
// on, and the next ped gets them from tick.
void undoOptionsOn(const game::Entity& ped) {
  const Options& o = options();
  if (o.godMode) {
    game::invokeNative(game::kSetInvincible, ped, false);
    game::invokeNative(game::kSetCanBeDamaged, ped, true);
  }
  if (o.invisible) game::invokeNative(game::kSetEntityVisible, ped, true);
  if (o.freeze) game::invokeNative(game::kFreezeEntity, ped, false);
  // The ped's own forms only: the player's index is the player's now.
  if (o.policeIgnore) pcall::word(pid::kPoliceIgnore, ped, false);
  if (o.everyoneIgnores) pcall::word(pid::kEveryoneIgnore, ped, false);
  if (o.neverWanted) pcall::word(pid::kDisableWanted, ped, false);
  if (std::abs(o.runSpeed - 1.0f) > 0.001f) pcall::word(pid::kMoveRate, ped, 1.0f);
}

void resetForTests() {
  g_options = Options{};
  g_wanted = WantedState{};
  locks() = Locks{};
  state() = PlayerState{};
  resetMovementForTests();
}

}  // namespace player
