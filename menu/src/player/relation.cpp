/*
 * Reads and sets the relationship value through natives, working around the range kept in a game
 * record. set() widens that range, calls the native, puts the range back and leaves a pending
 * check. tick() later writes the matching grade, reads the value back and reports the outcome, and
 * it also runs the lock, which goes through set() again. All of it shares one global state, and
 * the writes run under a guard that turns a fault into a failure result.
 */
#include "player/relation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/native.h"
#include "player/profile_game.h"
#include "ui/menu.h"
#include "weapons/ammo.h"

namespace relation {

namespace {
constexpr uint64_t kValue = 0x90E741FD01D39097ull, kSet = 0xE511D254B392363Dull, kGrade = 0x3F29BC097139E9E0ull;
constexpr uintptr_t kRecordPointer = 0xA94B7A8;

// The record's address with its bounds and flag as they were read. The same copy is what the
// put-back functions restore from.
struct Record {
  uintptr_t at = 0;
  int32_t upper = 0, lower = 0;
  uint8_t flag = 0;
};
// A set that still waits for its grade and its read-back. Only one is kept, so a newer set
// replaces it.
struct Pending {
  bool set = false;
  int value = 0;
  uintptr_t record = 0;
  double due = 0.0;
  bool quiet = false;
};
struct Global {
  // -1 is undecided, then 0 or 1 for the rest of the session.
  int available = -1;
  State s;
  Pending pending;
  double nextLock = 0.0;
  std::string text;
  double textUntil = 0.0;
};
Global g;
double (*g_clock)() = util::now;

bool available() {
  if (g.available < 0)
    g.available = profilegame::build() == profilegame::kKnownBuild && game::hasNative(kValue) &&
                  game::hasNative(kSet) && game::hasNative(kGrade);
  return g.available == 1;
}

// The contents of r count only when this returns true.
bool findRecord(Record* r) {
  uint64_t p = 0;
  // The pointer is read anew on each call, and values below 0x10000, null among them, are refused.
  if (!ammo::guardedCopy((const void*)(profilegame::base() + kRecordPointer), &p, 8) || p < 0x10000) return false;
  r->at = (uintptr_t)p;
  if (!ammo::guardedCopy((const void*)(r->at + 0x188), &r->upper, 4) ||
      !ammo::guardedCopy((const void*)(r->at + 0x18C), &r->lower, 4) ||
      !ammo::guardedCopy((const void*)(r->at + 0x191), &r->flag, 1))
    return false;
  // Doubles as a check that this is the expected record: 0 <= lower <= upper <= 100 and a flag of
  // 0 or 1.
  return r->upper <= 100 && r->upper >= r->lower && r->lower >= 0 && r->flag <= 1;
}

// The guarded call passes a single pointer, so the arguments travel in a struct.
struct Widened {
  const Record* r;
  int value;
};
// Stretches only the bound that is in the way: with a range of 30 to 60, a value of 80 makes it 30
// to 80 and a value of 10 makes it 10 to 60. The bounds are in place before the native runs.
void runWidened(void* arg) {
  const Widened* w = static_cast<const Widened*>(arg);
  volatile int32_t* upper = (int32_t*)(w->r->at + 0x188);
  volatile int32_t* lower = (int32_t*)(w->r->at + 0x18C);
  volatile uint8_t* flag = (uint8_t*)(w->r->at + 0x191);
  *upper = std::max(w->r->upper, w->value);
  *lower = std::min(w->r->lower, w->value);
  *flag = 0;
  game::invokeNative(kSet, (int32_t)w->value, (int32_t)0);
}
void runPutBack(void* arg) {
  const Record* r = static_cast<const Record*>(arg);
  *(volatile int32_t*)(r->at + 0x188) = r->upper;
  *(volatile int32_t*)(r->at + 0x18C) = r->lower;
  *(volatile uint8_t*)(r->at + 0x191) = r->flag;
}

struct Graded {
  const Record* r;
  int grade;
};
// The grade call needs only the flag cleared; the bounds stay untouched.
void runGrade(void* arg) {
  const Graded* w = static_cast<const Graded*>(arg);
  *(volatile uint8_t*)(w->r->at + 0x191) = 0;
  game::invokeNative(kGrade, (int32_t)w->grade);
}
void runFlagBack(void* arg) {
  const Record* r = static_cast<const Record*>(arg);
  *(volatile uint8_t*)(r->at + 0x191) = r->flag;
}

// Builds the text at most twice a second. set() and tick() zero textUntil so that a change shows
// at once.
std::string nowText() {
  const double now = g_clock();
  if (now < g.textUntil) return g.text;
  g.textUntil = now + 0.5;
  if (!game::hasNative(kValue)) return g.text = "";
  const float v = value();
  if (!std::isfinite(v)) return g.text = "?";
  char text[96];
  Record r;
  if (findRecord(&r))
    snprintf(text, sizeof text, i18n::tr("%.0f (the story allows %d to %d)").c_str(), v, r.lower, r.upper);
  else
    snprintf(text, sizeof text, "%.0f", v);
  return g.text = text;
}
}  // namespace

State& state() { return g.s; }
// The limits belong to the lower grade: 20 gives 0, 21 gives 1, 85 gives 2 and 86 gives 3.
int grade(int v) { return v > 85 ? 3 : v > 60 ? 2 : v > 20 ? 1 : 0; }

// -1 means the native is absent. It is a finite number, so callers need more than isfinite to
// catch it.
float value() {
  if (!game::hasNative(kValue)) return -1.0f;
  game::begin(kValue);
  return game::readFloat(game::call());
}

bool set(int v, bool quiet) {
  v = std::max(0, std::min(100, v));
  const char* failure = nullptr;
  Record r;
  if (!available()) {
    failure = "Relationship can't be changed on this game build";
  } else if (!findRecord(&r)) {
    failure = "Couldn't change the relationship right now";
  } else {
    Widened w{&r, v};
    const uint32_t fault = guard::callGuarded(runWidened, &w);
    // Runs even after a fault, which may have come once the bounds were already widened.
    guard::callGuarded(runPutBack, &r);
    if (fault) failure = "Couldn't change the relationship right now";
  }
  if (failure) {
    if (!quiet) util::notify("%s", i18n::tr(failure).c_str());
    return false;
  }
  // Success here means only that the call went through; whether the value took is decided by
  // tick() a quarter of a second later.
  g.pending = {true, v, r.at, g_clock() + 0.25, quiet};
  g.textUntil = 0.0;
  util::log("relationship: set %d", v);
  return true;
}

bool checkPending() { return g.pending.set; }

void tick(double now) {
  if (g.pending.set && now >= g.pending.due) {
    const Pending p = g.pending;
    // Cleared before the work, so the lock further down can already act in this tick.
    g.pending = {};
    Record r;
    bool written = false;
    const int gr = grade(p.value);
    // A different address means the game has switched records since the set. The grade is then not
    // written and the change counts as not taken.
    if (findRecord(&r) && r.at == p.record) {
      Graded w{&r, gr};
      written = guard::callGuarded(runGrade, &w) == 0;
      guard::callGuarded(runFlagBack, &r);
    }
    const float read = value();
    // Half a point of slack: for 70, a reading of 70.4 passes and 70.6 doesn't.
    const bool took = written && std::isfinite(read) && std::fabs(read - (float)p.value) <= 0.5f;
    util::log("relationship: %d -> reads %.1f, grade %d%s", p.value, read, gr, took ? "" : " (didn't take)");
    g.textUntil = 0.0;
    if (!p.quiet) {
      if (took)
        util::notify("Relationship set to %d", p.value);
      else
        util::notify("The relationship didn't change (it reads %.0f)", read);
    }
  }
  // A pending set comes first, so the lock doesn't compare against a value still being checked. It
  // looks every two seconds and resets quietly.
  if (g.s.locked && ui::experimentalOptions && g.s.lockedValue >= 0 && !g.pending.set && now >= g.nextLock) {
    g.nextLock = now + 2.0;
    const float read = value();
    if (std::isfinite(read) && std::fabs(read - (float)g.s.lockedValue) >= 0.5f) {
      util::log("relationship: moved to %.1f while locked: back to %d", read, g.s.lockedValue);
      set(g.s.lockedValue, true);
    }
  }
}

void setAction() {
  // set() clamps its own copy, so the value is clamped again for the lock. After a failed set the
  // lock keeps its old value.
  if (set(g.s.toSet, false) && g.s.locked) g.s.lockedValue = std::max(0, std::min(100, g.s.toSet));
}

void lockChanged() {
  if (!g.s.locked) return;
  if (!available()) {
    g.s.locked = false;
    util::notify("Relationship can't be changed on this game build");
    return;
  }
  if (g.pending.set) {
    // The value just asked for is held, because a reading taken now could still show the one
    // before it.
    g.s.lockedValue = g.pending.value;
  } else {
    const float read = value();
    g.s.lockedValue = std::isfinite(read) ? (int)std::lround(read) : g.s.toSet;
  }
  util::notify("Relationship locked on %d", g.s.lockedValue);
}

int32_t registerPage() {
  const int32_t index = ui::addPage("Relationship", "relationship");
  ui::page(index).builder = [](ui::Menu& m) {
    m.rows.clear();
    const bool ok = available();
    if (!g.s.locked) {
      const float v = value();
      // While unlocked, the row starts from the current value whenever the page is built. With the
      // lock on, the chosen number stays.
      if (std::isfinite(v) && v >= 0.0f) g.s.toSet = std::max(0, std::min(100, (int)std::lround(v)));
    }
    m.addInfo("Now", "Jason and Lucia's relationship now (0 to 100) and the range the story allows at this point.",
              [] { return nowText(); });
    m.addInt("Relationship", &g.s.toSet, 0, 100, 1, "%d",
             "The value to set, from 0 to 100: higher is closer. Pick it, then Set Relationship.", nullptr)
        .noRemember();
    if (!ok) m.notInThisBuild();
    m.addAction("Set Relationship",
                "Sets the relationship to the value above, even outside the story's range. The game changes it "
                "again as you play unless it's locked.",
                setAction)
        .experimental();
    if (!ok) m.notInThisBuild();
    m.addToggle("Lock Relationship", &g.s.locked,
                "Keeps the relationship at the value last set: the game's changes are undone within a couple of "
                "seconds.",
                lockChanged)
        .experimental();
    if (!ok) m.notInThisBuild();
  };
  return index;
}

// A pending set is left in place, so tick() still finishes its grade and report.
void turnOff() {
  g.s.locked = false;
  g.s.lockedValue = -1;
}

// The clock lives outside the global state and keeps what useClock gave it.
void resetState() { g = Global{}; }
void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }

}  // namespace relation
