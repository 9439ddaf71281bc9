// The Player pages' row actions, the wanted-level clearing job and the
// value texts on the right of the rows.
#include <cstdio>

#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "player/calls.h"
#include "player/firstperson.h"
#include "player/heat.h"
#include "player/ids.h"
#include "player/pages.h"
#include "player/player.h"
#include "player/relation.h"

namespace player {

namespace {
constexpr uint64_t kSecondaryPlayerPed = 0xDA47D31E9BE29968ull;  // VI_GET_SECONDARY_PLAYER_PED

// valid tells a text not read yet from one that was read and is empty, which focusText and
// relationshipText can both give.
struct Cached {
  std::string text;
  double next = 0;
  bool valid = false;
};
Cached g_wantedText, g_focusText, g_relationText;

// The cached text, or fresh when its time has come.
template <typename F>
std::string cached(Cached& c, double every, F read) {
  // With every at 0.5, a text read at 10.0 s is reused until 10.5 s. The natives are spared a call
  // at each draw, and a change can show that much later.
  const double now = util::now();
  if (c.valid && now < c.next) return c.text;
  c.valid = true;
  c.next = now + every;
  c.text = read();
  return c.text;
}

std::string starsText(int n) { return util::format(n == 1 ? "%d star" : "%d stars", n); }

bool dead(const game::Entity& ped) { return pcall::yes(pid::kDeadOrDying, ped, true); }

// Runs as a job because it waits over many frames: first the stars, then the heat records, then
// one message. A negative count from clearRecords means the heat can't be cleared in this game
// build, 0 that no record was cleared.
void clearingJob() {
  const game::Entity ped = game::playerPed();
  if (ped.zero() || !game::entityExists(ped)) return;
  const int32_t before = pcall::integer(pid::kGetWanted, ped);
  // Taken before the rounds begin, so that a turn-off during their waits shows as a different
  // count. The heat is then left alone and no success is reported.
  const int32_t count = wanted().turnOffCount;
  const int after = clearWantedRounds(ped, count);
  if (wanted().turnOffCount != count) {
    util::log("player: Clear Wanted Level stopped (Turn Everything Off or Unload)");
    return;
  }
  int level = 0;
  int records = heat::clearRecords(&level);
  auto logLine = [&] {
    util::log("player: Clear Wanted Level: stars %d -> %d, %d heat record(s) cleared (heat level %d)", (int)before,
              after, records, level);
  };
  // A second look is taken only when there were stars, they are gone and no record was found. With
  // before 3, after 0 and records 0 the job waits 1.5 s and searches again; with before 0 it
  // reports at once.
  if (records != 0 || before <= 0 || after != 0) {
    logLine();
    // The records may be cleared while the stars are back, so the job ends here before it can
    // report success.
    if (after > 0) {
      util::notify("The stars came back at %d: the police still have the crime. Never Wanted ends it for good", after);
      return;
    }
  } else {
    hookapi::scriptWait(1500);
    level = 0;
    records = heat::clearRecords(&level);
    logLine();
  }
  if (records > 0 && before != 0)
    util::notify(records == 1 ? "Wanted level and heat cleared (%d police record, heat level %d)"
                              : "Wanted level and heat cleared (%d police records, heat level %d)",
                 records, level);
  else if (records > 0)
    util::notify(records == 1 ? "Heat cleared (%d police record, heat level %d)"
                              : "Heat cleared (%d police records, heat level %d)",
                 records, level);
  else if (records < 0)
    util::notify("Wanted level cleared (clearing the heat needs game build 1.0.2.1)");
  else if (before > 0)
    util::notify("Wanted level cleared");
  else
    util::notify("No wanted level or heat to clear");
}
}  // namespace

void heal() {
  const game::Entity ped = game::playerPed();
  const int32_t m = pcall::integer(pid::kMaxHealth, ped, false);
  pcall::word(pid::kSetHealth, ped, m, game::Entity{}, int32_t(0), int32_t(0));
  fillVitals(ped);
  util::notify("Healed");
}

void armourVest() {
  const game::Entity ped = game::playerPed();
  if (ped.zero() || !game::entityExists(ped) || dead(ped)) {
    util::notify("No player character right now");
    return;
  }
  if (vestStage() == 1 || vestStage() == 2) {
    util::notify("The vest is on its way, a moment");
    return;
  }
  // A maximum above 0 means there is armour to fill, which is done at once. Otherwise the item is
  // given and startArmourVest begins the waiting, which tick carries on through vestPass every
  // quarter second.
  if (pcall::real(pid::kVitalMax, ped, int32_t(1)) > 0) {
    giveArmourItem(ped);
    fillVitals(ped);
    util::notify("Armour refilled: %.0f / %.0f", pcall::real(pid::kVital, ped, int32_t(1)),
                 pcall::real(pid::kVitalMax, ped, int32_t(1)));
    return;
  }
  logVitals("before", ped);
  giveArmourItem(ped);
  startArmourVest();
}

void refillFocus() {
  const game::Entity ped = game::playerPed();
  if (!focusAvailable() || ped.zero() || !game::entityExists(ped) || !pcall::yes(pid::kAbilityEnabled, ped, int32_t(0))) {
    util::notify("No Focus to refill: this character's Focus is off");
    return;
  }
  float c = pcall::real(pid::kAbilityAmount, ped, int32_t(0));
  // One charge may not fill the meter, so it is repeated until the amount stops rising, 12 times
  // at most. From 5, readings of 9, 13 and 13 end the loop at the third charge.
  for (int i = 0; i < 12; ++i) {
    pcall::word(pid::kChargeAbility, ped, int32_t(0), 100.0f, true, false);
    const float f = pcall::real(pid::kAbilityAmount, ped, int32_t(0));
    if (f <= c + 0.01f) break;
    c = f;
  }
  util::notify("Focus refilled");
}

void bringOther() {
  const game::Entity other = pcall::entity(kSecondaryPlayerPed);
  if (!other.zero() && game::entityExists(other)) {
    game::setEntityCoords(other, game::offsetFromEntity(game::playerPed(), 0, 2.5f, 0));
    util::notify("Brought the other character");
  } else {
    util::notify("The other character is not available");
  }
}

void setWanted() {
  if (options().neverWanted) {
    util::notify("Never Wanted is on: turn it off first");
    return;
  }
  const int stars = options().stars;
  setWantedLevel(stars);
  // The lock's level moves along, or the lock would set the old stars back.
  if (locks().wanted) locks().wantedLevel = stars;
  util::notify(stars == 1 ? "Wanted level %d star" : "Wanted level %d stars", stars);
}

void clearWanted() {
  // The cap and the lock's level are settled before the job is queued, so the lock doesn't work
  // against the clearing.
  restoreStarCap();
  if (locks().wanted) locks().wantedLevel = 0;
  jobs::enqueue("Clearing your wanted level", clearingJob);
}

// Up to two rounds, each holding the stars at zero for a second and then watching 1.5 s for their
// return. Gives 0 when they stay away or Never Wanted is on, else the level at the end. It waits
// between frames, so it belongs in a job.
int clearWantedRounds(const game::Entity& ped, int32_t count) {
  if (options().neverWanted) return 0;
  // Read once, before the first round sets the cap to 0; a second round would otherwise read
  // whatever the first left.
  const int32_t cap = pcall::integer(pid::kGetMaxWanted);
  WantedState& w = wanted();
  for (int round = 1; round <= 2 && w.turnOffCount == count; ++round) {
    // Noted before the cap is lowered, so that a turn-off during the wait knows what to restore. A
    // cap of 3 is kept as 3, while 0 or 6 becomes 5.
    w.clearingCap = cap >= 1 && cap <= 5 ? cap : 5;
    pcall::word(pid::kSetMaxWanted, int32_t(0));
    pcall::word(pid::kDisableWanted, ped, true);
    const double end = util::now() + 1.0;
    // optionsOff sets clearingCap to -1, which ends this wait early.
    while (util::now() < end && game::entityExists(ped) && w.clearingCap != -1) {
      pcall::word(pid::kClearWanted, ped);
      hookapi::scriptWait(0);
    }
    // The turn-off has already seen to the cap and the disabling. Going on would write its -1 as
    // the cap.
    if (w.turnOffCount != count) break;
    pcall::word(pid::kDisableWanted, ped, false);
    if (!options().neverWanted) pcall::word(pid::kSetMaxWanted, w.clearingCap);
    w.clearingCap = -1;
    int32_t level = 0;
    const double watchEnd = util::now() + 1.5;
    while (game::entityExists(ped)) {
      level = pcall::integer(pid::kGetWanted, ped);
      // A star seen during the watch ends it early and leads to the next round, or after the
      // second round to the final reading.
      if (level >= 1 || options().neverWanted || util::now() >= watchEnd) break;
      hookapi::scriptWait(100);
    }
    if (level < 1 || options().neverWanted) return 0;
    util::log("player: Clear Wanted Level: the stars came back at %d after round %d", (int)level, round);
  }
  return pcall::integer(pid::kGetWanted, ped);
}

std::string wantedText() {
  return cached(g_wantedText, 0.5, [] {
    if (options().neverWanted) return i18n::tr("never");
    std::string t = starsText(pcall::integer(pid::kGetWanted, game::playerPed()));
    if (locks().wanted) t += " " + i18n::tr("(locked)");
    return t;
  });
}

std::string firstPersonText() { return i18n::tr(firstperson::isOn() ? "On" : "Off"); }

std::string armourText() {
  const game::Entity ped = game::playerPed();
  if (ped.zero() || !game::entityExists(ped)) return "-";
  // Any pending stage shows dots, ahead of the amounts, which mean little until the vest is on.
  if (vestStage() != 0) return "...";
  const float max = pcall::real(pid::kVitalMax, ped, int32_t(1));
  if (max > 0) return util::format("%.0f / %.0f", pcall::real(pid::kVital, ped, int32_t(1)), max);
  return i18n::tr("none");
}

std::string focusText() {
  return cached(g_focusText, 0.5, [] {
    const game::Entity ped = game::playerPed();
    if (!focusAvailable() || ped.zero() || !game::entityExists(ped)) return std::string();
    if (!focusEnabled(ped)) return i18n::tr("off");
    return util::format("%.1f", pcall::real(pid::kAbilityAmount, ped, int32_t(0)));
  });
}

std::string relationshipText() {
  return cached(g_relationText, 1.0, [] {
    const float v = relation::value();
    // A value outside 0 to 100 is shown as no text rather than as a number.
    return v >= 0 && v <= 100 ? util::format("%.0f", v) : std::string();
  });
}

void resetCashForTests();
void resetSwapForTests();

void resetPagesForTests() {
  g_wantedText = g_focusText = g_relationText = Cached{};
  resetCashForTests();
  resetSwapForTests();
}

}  // namespace player
