/*
 * Puts the game's season, its forced weather and its timed weather changes back in order by
 * reading fields of the running game at fixed offsets, calling natives, writing two of those
 * fields and swapping three bytes of code. ready() gates the work: it runs check() once, and a
 * build that doesn't match leaves the fix off with a reason for the menu. tick() starts a pass
 * about once a second, and the pass tracks missions, loading and the clock before the hold, season
 * and let-go steps run in that order. The steps, the menu rows and the status texts share
 * g_settings and g_state.
 */
#include "player/weatherfix.h"

#include <windows.h>

#include <cstring>

#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/native.h"
#include "player/weather.h"
#include "player/weathermem.h"
#include "player/world.h"
#include "ui/menu.h"

namespace weatherfix {

namespace {
// Compared with the link timestamp in the image's PE header. The offsets below hold for this one
// build, so they have to be replaced together with this value.
constexpr uint32_t kKnownBuild = 0x6AF783D4;
const char kBuildName[] = "Xbox Series 1.0.2.1";

// Fields of 1.0.2.1, offsets from the image base.
constexpr uintptr_t kMissionA = 0x98F84A8;
constexpr uintptr_t kMissionB = 0x9E40E38;
constexpr uintptr_t kActivity = 0x856E340;
constexpr uintptr_t kStoryCount = 0x9DF7A28;
constexpr uintptr_t kStorySlots = 0x9DF7A30;
constexpr uintptr_t kDays = 0xAB46140;
constexpr uintptr_t kDayPart = 0xAB46144;
constexpr uintptr_t kTimed = 0xAB461B0;
constexpr uintptr_t kTimedFlag = 0xAB461C5;
constexpr uintptr_t kTimedActive = 0xAB461C6;
constexpr uintptr_t kHold = 0xAB461C8;
constexpr uintptr_t kForced = 0xAB461CC;
constexpr uintptr_t kFrozen = 0xAB461D0;
constexpr uintptr_t kScripted = 0xAB461E8;
constexpr uintptr_t kOverride = 0xAB46418;
constexpr uintptr_t kSeasonTable = 0xAB46538;
constexpr uintptr_t kSeasonCount = 0xAB46540;
constexpr uintptr_t kSeason = 0xAB46548;
constexpr uintptr_t kPart = 0xAB4654C;

// An instruction that refers to a field relative to its own end: rva is where it starts, at is
// where its 4-byte displacement sits, length is the whole instruction including any immediate
// after the displacement, and target is the field it must reach.
struct Anchor {
  uint32_t rva, at, length, target;
};
// Each field offset above has one entry here. A new field constant needs its own entry, or check()
// says nothing about whether the offset is right or readable.
const Anchor kAnchors[] = {
    {0x2370F62, 2, 7, 0xAB461D0}, {0x2370F9B, 2, 7, 0xAB461CC}, {0x2370FA8, 2, 6, 0xAB46548},
    {0x2370FAE, 3, 7, 0xAB46538}, {0x2370FB5, 2, 6, 0xAB4654C}, {0x2371055, 2, 10, 0xAB461C8},
    {0x2371079, 2, 6, 0xAB46418}, {0x2370976, 2, 6, 0xAB461E8}, {0x2370ECF, 2, 6, 0xAB461B0},
    {0x2370EEC, 3, 7, 0xAB461C5}, {0x2370E28, 2, 7, 0xAB461C6}, {0x23710A9, 2, 6, 0xAB46140},
    {0x23710C3, 4, 8, 0xAB46144}, {0x2370891, 4, 8, 0xAB46540}, {0x0FCE84, 3, 7, 0x9DF7A28},
    {0x0FCE93, 3, 7, 0x9DF7A30},  {0x3E95DE0, 2, 6, 0x9E40E38}, {0x3EB0740, 2, 6, 0x98F84A8},
    {0x17F9695, 3, 7, 0x856E340},
};

constexpr uintptr_t kPatchContext = 0x3E950FF;
constexpr uintptr_t kPatchAt = 0x3E95141;
// Both forms are three bytes long, so one can replace the other in place without moving the code
// after it.
const uint8_t kGameBytes[3] = {0x41, 0xB0, 0x01};
const uint8_t kFixedBytes[3] = {0x41, 0x88, 0xD8};

constexpr uint64_t kSeasonNative = 0xA1AFF1EBFAAD1345ull;
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ull;
constexpr uint64_t kClockSeconds = 0xED1BC94D87027417ull;
constexpr uint64_t kScreenFadedOut = 0x20D007B80AB8D37Full;
constexpr uint64_t kPlayerSwitch = 0xAD6886E212DF34E0ull;
constexpr uint64_t kFreezeWeather = 0x247EEB5028B53208ull;
constexpr uint64_t kClearOverride = 0x9001C33C7F5C670Eull;
constexpr uint64_t kClearPersist = 0xECE1B51627A201A3ull;
constexpr uint64_t kNextWeather = 0x09D5557CAEFDE2C9ull;

struct StoryKey {
  uint32_t key;
  int season;
};
// storySeason() returns at the first key it finds, so the order matters: the latest season comes
// first, and a story that has several of these keys gets the furthest one. None found means 0,
// early winter.
const StoryKey kStorySeasons[] = {
    {0x98175B29, 6}, {0x47B03A5C, 4}, {0x35C1167E, 3}, {0x63F7F2EB, 2}, {0x01612DBB, 1}};

// Indexed by season * 2 + part. The Season row lists them in this order after "Follow the Story",
// so seasonPick is this index plus 1.
const char* const kSeasonLabels[] = {"Early Winter", "Late Winter", "Early Spring", "Late Spring",
                                     "Early Summer", "Late Summer", "Early Autumn", "Late Autumn"};

struct Page {
  uintptr_t page;
  double until;
};

// The -1e9 times mean "long ago", so the tests for something recent fail until it has really
// happened. ready is 0 before the check, 1 when it passed and -1 when it didn't.
struct State {
  int ready = 0;
  std::string reason;
  uintptr_t base = 0;
  bool patched = false, otherFix = false, failed = false;
  Page cache[8] = {};
  int ring = 0;
  bool prevMission = false, prevLoading = false;
  double missionEnded = -1e9, loadingEnded = -1e9;
  int64_t lastClock = INT64_MIN;
  double clockChanged = -1e9;
  int64_t heldCode = -1;
  double heldSeconds = 0;
  double pauseUntil = 0, nextSeasonCheck = 0;
  // A ring of the last eight season changes: once it is full, changeSlot points at the oldest,
  // which is also the next to be overwritten.
  double changes[8] = {};
  int changeCount = 0, changeSlot = 0;
  int storyValue = -1;
  double storyTime = -1e9;
  int seasonChanges = 0, letGos = 0, holdsCleared = 0;
  std::string lastThing;
  double lastThingTime = 0;
  double nextPass = 0, lastPass = -1;
  int slowLogs = 0;
  double lastHoldLog = -1e9;
};

Settings g_settings;
State g_state;

// Needs g_state.base, which check() sets. A failed read gives the fallback, so callers choose one
// that means "nothing there", such as -1 for a forced weather, or 99 where it must fail a range
// test.
template <typename T>
T field(uintptr_t rva, T fallback) {
  T v = fallback;
  if (!weathermem::read(g_state.base + rva, &v)) return fallback;
  return v;
}

// For addresses that come out of the game's own pointers, which check() can't test ahead of time.
template <typename T>
bool readAt(uintptr_t address, T* out) {
  return isReadable(address, sizeof(T)) && weathermem::read(address, out);
}

int64_t callInt(uint64_t id) {
  game::begin(id);
  return game::readInt(game::call());
}
bool callBool(uint64_t id) {
  game::begin(id);
  return game::readBool(game::call());
}

bool fail(const char* reasonText) {
  g_state.reason = reasonText;
  return false;
}

bool check() {
  State& s = g_state;
  s.base = (uintptr_t)hookapi::getGameBase();
  if (!s.base || !isReadable(s.base, 0x400)) return fail("the game isn't found");
  int32_t header = 0;
  uint32_t stamp = 0;
  // Offset 0x3C of the image holds the distance to the PE header, and the timestamp is 8 bytes
  // into that. If this read fails, header stays 0 and the range test below turns it down.
  weathermem::read(s.base + 0x3C, &header);
  if (header < 64 || header > 4096 || !weathermem::read(s.base + (uintptr_t)header + 8, &stamp) ||
      stamp != kKnownBuild) {
    util::log("weather fix: off: game build %u isn't %s", (unsigned)stamp, kBuildName);
    return fail("only for Xbox Series 1.0.2.1 (Rockstar fixed the weather in 1.0.2.2)");
  }
  for (const Anchor& a : kAnchors) {
    int32_t displacement = 0;
    if (!isReadable(s.base + a.rva, a.length) || !isReadable(s.base + a.target, 8) ||
        !weathermem::read(s.base + a.rva + a.at, &displacement)) {
      util::log("weather fix: off: 0x%X or 0x%X unreadable", (unsigned)a.rva, (unsigned)a.target);
      return fail("the weather code isn't where 1.0.2.1 has it");
    }
    // Worked in 64 bits so that a negative displacement can't wrap. For the first anchor,
    // 0x2370F62 + 7 is 0x2370F69, and a displacement of 0x87D5267 brings it to 0xAB461D0, the
    // target.
    const int64_t computed = (int64_t)a.rva + a.length + displacement;
    if (computed != (int64_t)a.target) {
      util::log("weather fix: off: the instruction at 0x%X points at 0x%llX, not 0x%X", (unsigned)a.rva,
                (unsigned long long)computed, (unsigned)a.target);
      return fail("the weather code isn't where 1.0.2.1 has it");
    }
  }
  const bool season = game::hasNative(kSeasonNative), weather = game::hasNative(kSetWeatherType),
             clock = game::hasNative(kClockSeconds);
  if (!season || !weather || !clock) {
    util::log("weather fix: off: native missing (season %d, weather %d, clock %d)", season ? 1 : 0, weather ? 1 : 0,
              clock ? 1 : 0);
    return fail("a weather native is missing");
  }
  util::log("weather fix: ready on %s (season %u part %u, forced %d, frozen %u, timed %d, hold %d)", kBuildName,
            (unsigned)field<uint32_t>(kSeason, 0), (unsigned)field<uint32_t>(kPart, 0), (int)field<int32_t>(kForced, -1),
            (unsigned)field<uint8_t>(kFrozen, 0), (int)field<int32_t>(kTimed, -1), (int)field<int32_t>(kHold, 0));
  return true;
}

bool patchBytes(uint8_t* out) { return weathermem::copy(out, (const void*)(g_state.base + kPatchAt), 3); }

// Compares code before and after the patch spot but not the three bytes themselves, since
// setPatch() must tell the game's form, the fixed form and anything else apart. The 0x50 bytes
// tested for reading reach past the last one compared.
bool contextMatches() {
  const uintptr_t b = g_state.base;
  if (!isReadable(b + kPatchContext, 0x50)) return false;
  uint8_t head[3] = {}, mov = 0, modrm = 0, call = 0;
  uint32_t rel = 0;
  return weathermem::copy(head, (const void*)(b + kPatchContext), 3) && head[0] == 0x44 && head[1] == 0x89 &&
         head[2] == 0xC3 && weathermem::read(b + 0x3E9513F, &mov) && mov == 0x89 &&
         weathermem::read(b + 0x3E95140, &modrm) && modrm == 0xC1 && weathermem::read(b + 0x3E95144, &call) &&
         call == 0xE8 && weathermem::read(b + 0x3E95145, &rel) && rel == 0xFE4DBD67;
}

// Does nothing when the patch is already in the wanted state. failed stops pass() from trying
// again every second; fixSwitched() and timedSwitched() clear it for a new try.
void setPatch(bool on) {
  State& s = g_state;
  if (!ready()) return;
  uint8_t now[3] = {};
  if (on && !s.patched) {
    if (!contextMatches() || !patchBytes(now)) {
      util::log("weather fix: timed weather left as it is: the code around it isn't 1.0.2.1's");
      s.failed = true;
      return;
    }
    // The fixed bytes are there though this code didn't write them. patched stays false, so
    // turning the row off or shutting down leaves them in place, and otherFix keeps pass() from
    // coming back here.
    if (!memcmp(now, kFixedBytes, 3)) {
      if (!s.otherFix) util::log("weather fix: timed weather is already fixed (another weather fix is on)");
      s.otherFix = true;
    } else if (!memcmp(now, kGameBytes, 3)) {
      const bool ok = weathermem::swapCode((void*)(s.base + kPatchAt), kGameBytes, kFixedBytes, 3);
      util::log("weather fix: timed weather now ends as the script asked (%s)", ok ? "patched" : "FAILED");
      if (ok)
        s.patched = true;
      else
        s.failed = true;
    } else {
      util::log("weather fix: timed weather: unexpected bytes, left alone");
      s.failed = true;
    }
  } else if (!on && s.patched) {
    // Only where the patch is still in place.
    weathermem::swapCode((void*)(s.base + kPatchAt), kFixedBytes, kGameBytes, 3);
    util::log("weather fix: timed weather back as the game has it");
    s.patched = false;
  }
}

// Beside the two flags, an activity counts when its record exists and the number 4 bytes into it
// is 1 to 999. A null or unreadable record counts as no activity. missionRunning() looks at the
// flags alone.
bool missionNow() {
  if (field<uint8_t>(kMissionA, 0) || field<uint8_t>(kMissionB, 0)) return true;
  uint64_t record = 0;
  int32_t value = 0;
  return weathermem::read(g_state.base + kActivity, &record) && record && readAt((uintptr_t)record + 4, &value) &&
         value >= 1 && value <= 999;
}

bool timedActive() { return field<int32_t>(kTimed, -1) != -1 || field<uint8_t>(kTimedActive, 0) != 0; }
bool scriptedChange() { return field<int32_t>(kScripted, -1) != -1; }

// Call this before the season is set, so that attempts the game refuses count toward the limit in
// seasonStep() too.
void countChange(double now) {
  State& s = g_state;
  s.changes[s.changeSlot] = now;
  s.changeSlot = (s.changeSlot + 1) % 8;
  ++s.changeCount;
}

// A hold is a time in game seconds, accepted from now to one day ahead. With 10 days, a clock of
// 3600 and a day part of 0.5, now is 864000 + 3600 + 43200 = 910800, so holds from 910800 to
// 997200 stay, while 1000000 is cleared and logged as +89200. Scripted and timed changes are left
// to run.
void holdCheck(double now, int64_t clock) {
  State& s = g_state;
  const int32_t hold = field<int32_t>(kHold, 0);
  if (hold <= 0 || scriptedChange() || timedActive() || clock <= 0) return;
  const int64_t days = field<int32_t>(kDays, 0);
  const float part = field<float>(kDayPart, 0.0f);
  const int64_t expected = days * 86400 + clock + (int64_t)(part * 86400.0f);
  if (hold >= expected && hold <= expected + 86400) return;
  volatile LONG* at = (volatile LONG*)(s.base + kHold);
  // Zeroes the hold only if it is still the value judged above. If the game wrote a new one in
  // between, that one stays and is judged at the next pass.
  if (InterlockedCompareExchange(at, 0, hold) != hold) return;
  ++s.holdsCleared;
  if (now - s.lastHoldLog >= 60.0) {
    s.lastHoldLog = now;
    util::log("weather fix: cleared a weather hold %+lld s from now", (long long)(hold - expected));
  }
}

// A picked season is set in either direction; the story only moves it forward. At Late Spring (3),
// a story at 6 sets 6, but a story at 2 changes nothing.
void seasonStep(double now, bool stuck) {
  State& s = g_state;
  const int current = seasonIndex();
  if (current < 0 || scriptedChange() || timedActive() || stuck || now < s.nextSeasonCheck) return;
  const bool picked = g_settings.seasonPick > 0;
  int target;
  if (picked) {
    target = g_settings.seasonPick - 1;
  } else {
    target = storySeason();
    // Also catches the -1 that storySeason() gives when the table can't be read.
    if (target <= current) return;
  }
  if (target < 0 || target == current) return;
  s.nextSeasonCheck = now + 10.0;
  // With eight changes recorded, the slot to be written next holds the oldest. Changes at 0, 10
  // and so on to 70 s make the try at 80 s wait until 680 s. Clearing the count then allows eight
  // more before the next wait.
  if (s.changeCount >= 8 && now - s.changes[s.changeSlot] < 600.0) {
    s.nextSeasonCheck = now + 600.0;
    util::log("weather fix: the season was set 8 times in 10 minutes and keeps changing back: waiting 10 minutes");
    s.changeCount = 0;
    return;
  }
  countChange(now);
  setSeason(target, picked ? "picked" : "as the story stands", true);
}

// Adds up how long the same lock has been in force and calls letGo() at the limit. Any scripted or
// timed change starts the count again.
void letGoStep(double now, double dt, bool stuck, bool clockRuns) {
  State& s = g_state;
  if (!g_settings.letGoStuck || !stuck || scriptedChange() || timedActive()) {
    s.heldSeconds = 0;
    return;
  }
  const int32_t forced = field<int32_t>(kForced, -1), over = field<int32_t>(kOverride, -1);
  const bool frozen = field<uint8_t>(kFrozen, 0) != 0;
  // Packs the lock into one number to notice when it changes: which of the three are set in the
  // low bits, forced from bit 8, override from bit 24. Forced 5, no override and frozen gives
  // 0xFFFF000505. The result can't be negative, so a heldCode of -1 matches no lock and forces a
  // fresh count.
  const int64_t code = (int64_t)((forced >= 0 ? 1 : 0) | (over >= 0 ? 2 : 0) | (frozen ? 4 : 0)) |
                       ((int64_t)(uint16_t)forced << 8) | ((int64_t)(uint16_t)over << 24);
  if (code != s.heldCode) {
    s.heldCode = code;
    s.heldSeconds = 0;
  }
  // Time in which the game clock stands still, as in a pause, doesn't count toward the limit.
  if (clockRuns) s.heldSeconds += dt;
  const bool afterMission = now - s.missionEnded < 600.0;
  const bool afterLoading = !afterMission && now - s.loadingEnded < 600.0;
  // A mission that ended within 10 minutes wins over loading in the same span: 20 s after a
  // mission, 30 s after loading, otherwise 180 s.
  const double limit = afterMission ? 20.0 : afterLoading ? 30.0 : 180.0;
  if (s.heldSeconds >= limit) letGo(afterMission ? "after a mission" : afterLoading ? "after loading" : "left behind");
}

// The mission, loading and clock tracking has to come before the early return below: it notes the
// moments when a mission or loading ends, which letGoStep() measures from.
void pass(double now, double dt) {
  State& s = g_state;
  if (!ready()) {
    g_settings.fixOn = false;
    return;
  }
  // Brings the patch in line with its row. After a failure it isn't put in again from here, but it
  // can still be taken out.
  if (s.patched != g_settings.timedEnds && !s.otherFix && (!g_settings.timedEnds || !s.failed))
    setPatch(g_settings.timedEnds);
  const bool mission = missionNow();
  if (s.prevMission && !mission) s.missionEnded = now;
  s.prevMission = mission;
  const bool loading = callBool(kScreenFadedOut) || callBool(kPlayerSwitch);
  if (s.prevLoading && !loading) s.loadingEnded = now;
  s.prevLoading = loading;
  const int64_t clock = callInt(kClockSeconds);
  if (clock != s.lastClock) {
    s.lastClock = clock;
    s.clockChanged = now;
  }
  // The clock is sampled once a pass, so it counts as running until 5 s go by without a new value.
  const bool clockRuns = now - s.clockChanged < 5.0;
  if (now < s.pauseUntil || loading || mission) {
    s.heldSeconds = 0;
    return;
  }
  const bool menuWeather = weather::isActive();
  holdCheck(now, clock);
  // A lock while the menu's own weather is active isn't counted as stuck, so letGoStep() doesn't
  // undo what the player chose. The season step may still run then.
  const bool stuck = (field<int32_t>(kForced, -1) >= 0 || field<int32_t>(kOverride, -1) >= 0 ||
                      field<uint8_t>(kFrozen, 0) != 0) &&
                     !menuWeather;
  seasonStep(now, stuck);
  letGoStep(now, dt, stuck, clockRuns);
}

std::string seasonLabel(int index) { return index >= 0 && index < 8 ? i18n::tr(kSeasonLabels[index]) : "-"; }

void thingDone(const std::string& text) {
  g_state.lastThing = text;
  g_state.lastThingTime = world::clockNow();
}
}  // namespace

Settings& settings() { return g_settings; }
const std::string& reason() { return g_state.reason; }
bool patched() { return g_state.patched; }

// Forgets the values only. The bytes in the game aren't touched, so a patch still in place must be
// taken out first, while patched is known.
void resetState() {
  g_settings = Settings{};
  g_state = State{};
}

// Checks every page the range touches: 4 bytes at an address ending in FFE need two pages. Pages
// found readable are remembered for 2 s in a ring of eight, to spare system calls during a pass;
// refusals aren't remembered and are asked again.
bool isReadable(uintptr_t address, size_t length) {
  if (address < 0x10000) return false;
  State& s = g_state;
  const double now = world::clockNow();
  const uintptr_t end = address + (length ? length : 1);
  for (uintptr_t page = address & ~(uintptr_t)0xFFF; page < end; page += 0x1000) {
    bool cached = false;
    for (const Page& p : s.cache)
      if (p.page == page && p.until > now) cached = true;
    if (cached) continue;
    MEMORY_BASIC_INFORMATION mi{};
    // 0x101 is no-access or guard, which must be clear. 0xEE covers the protections that allow
    // reading; execute-only isn't among them.
    if (!VirtualQuery((void*)page, &mi, sizeof mi) || mi.State != MEM_COMMIT || (mi.Protect & 0x101) ||
        !(mi.Protect & 0xEE))
      return false;
    s.cache[s.ring] = {page, now + 2.0};
    s.ring = (s.ring + 1) % 8;
  }
  return true;
}

// The result stands until resetState(), so a refused build isn't checked again. The value is set
// to -1 first, so a call made from inside the check would get false and not start it again.
bool ready() {
  State& s = g_state;
  if (s.ready == 0) {
    s.ready = -1;
    if (check()) s.ready = 1;
  }
  return s.ready == 1;
}

int missionRunning() {
  if (!ready()) return -1;
  return field<uint8_t>(kMissionA, 0) || field<uint8_t>(kMissionB, 0) ? 1 : 0;
}

// Season 2, part 1 gives 5, Late Summer. -1 stands for not available, unreadable or out of range,
// and callers must test for it before using it as an index.
int seasonIndex() {
  if (!ready()) return -1;
  const uint32_t season = field<uint32_t>(kSeason, 99), part = field<uint32_t>(kPart, 99);
  if (season > 3 || part > 1) return -1;
  return (int)(season * 2 + part);
}

// Looks the story keys up in the game's hash table: a power-of-two number of 12-byte slots, with
// the key first. The answer is kept for 5 s, a -1 for a failed read included.
int storySeason() {
  State& s = g_state;
  const double now = world::clockNow();
  if (now - s.storyTime < 5.0) return s.storyValue;
  s.storyTime = now;
  s.storyValue = [&]() -> int {
    const uint32_t count = field<uint32_t>(kStoryCount, 0);
    if (count == 0) return 0;
    if ((count & (count - 1)) != 0 || count > 0x400000) return -1;
    const uint64_t slots = field<uint64_t>(kStorySlots, 0);
    for (const StoryKey& k : kStorySeasons) {
      // The low bits of the key give the first slot: with 0x1000 slots, 0x98175B29 starts at
      // 0xB29. The search goes on slot by slot, wraps at the end, and stops at an empty key or
      // after count slots, so a full table can't loop forever.
      uint32_t slot = k.key & (count - 1);
      for (uint32_t n = 0; n < count; ++n, slot = (slot + 1) & (count - 1)) {
        uint32_t key = 0;
        if (!slots || !readAt((uintptr_t)(slots + (uint64_t)slot * 12), &key)) return -1;
        if (key == k.key) return k.season;
        if (key == 0) break;
      }
    }
    return 0;
  }();
  return s.storyValue;
}

// Finds the hashes the native takes in the game's own tables. Index 5 is season record 2, 48 bytes
// in, and its part 1, 40 bytes into that record's parts. Null pointers, zero hashes and odd counts
// end it before the native is called.
bool setSeason(int index, const char* why, bool countIt) {
  if (!ready() || index < 0 || index > 7) return false;
  const uint16_t count = field<uint16_t>(kSeasonCount, 0);
  const uint64_t table = field<uint64_t>(kSeasonTable, 0);
  uint32_t seasonHash = 0, partHash = 0;
  uint64_t parts = 0;
  uint16_t partCount = 0;
  const uintptr_t record = (uintptr_t)table + (uintptr_t)(index / 2) * 24;
  const bool ok = count >= 4 && count <= 16 && index / 2 < count && table && isReadable(record, 24) &&
                  weathermem::read(record, &seasonHash) && weathermem::read(record + 8, &parts) &&
                  weathermem::read(record + 16, &partCount) && partCount >= 2 && partCount <= 16 && parts &&
                  readAt((uintptr_t)parts + (uintptr_t)(index % 2) * 40, &partHash) && seasonHash && partHash;
  if (!ok) {
    util::log("weather fix: no season %d in the game's tables", index);
    return false;
  }
  const int before = seasonIndex();
  game::invokeNative(kSeasonNative, seasonHash, partHash);
  // The season is read back, since success here means the game really shows the wanted index, not
  // that the call was made.
  const int after = seasonIndex();
  const bool taken = after == index;
  util::log("weather fix: season %s -> %s (%s; 0x%08X / 0x%08X)%s", before >= 0 ? kSeasonLabels[before] : "?",
            kSeasonLabels[index], why, (unsigned)seasonHash, (unsigned)partHash, taken ? "" : " NOT TAKEN");
  if (!taken) return false;
  if (countIt) {
    ++g_state.seasonChanges;
    thingDone(util::format("Season set to %s", i18n::tr(kSeasonLabels[index]).c_str()));
  }
  return true;
}

// Undoes the frozen, override, timed and forced states, touching just those found set. It doesn't
// look for missions or the menu's weather: callers must have ruled those out, as pass() and
// letGoNow() do.
void letGo(const char* why) {
  State& s = g_state;
  const int32_t forced = field<int32_t>(kForced, -1), over = field<int32_t>(kOverride, -1);
  const uint8_t frozen = field<uint8_t>(kFrozen, 0);
  const int32_t timed = field<int32_t>(kTimed, -1);
  if (frozen) game::invokeNative(kFreezeWeather, false);
  if (over >= 0) game::invokeNative(kClearOverride);
  if (timed != -1) {
    uint8_t flag = 0;
    if (weathermem::read(s.base + kTimedFlag, &flag) && flag) weathermem::write(s.base + kTimedFlag, (uint8_t)0);
  }
  if (forced >= 0) {
    game::invokeNative(kClearPersist);
    // Read again because clearing may have been enough. If the weather is still forced and no
    // timed change is under way, the weather the game has next is set in its place.
    if (field<int32_t>(kForced, -1) >= 0 && field<int32_t>(kTimed, -1) == -1) {
      const uint32_t next = (uint32_t)game::invokeNative(kNextWeather);
      if (next) game::invokeNative(kSetWeatherType, next, 1, 0, 0, 0.0f, 0, 0);
    }
  }
  const bool wasStuck = forced >= 0 || over >= 0 || frozen;
  util::log("weather fix: let go of %s weather (%s): forced %d -> %d, override %d -> %d, frozen %d -> %u, timed change %d",
            wasStuck ? "a stuck" : "no", why, (int)forced, (int)field<int32_t>(kForced, -1), (int)over,
            (int)field<int32_t>(kOverride, -1), (int)frozen, (unsigned)field<uint8_t>(kFrozen, 0),
            (int)field<int32_t>(kTimed, -1));
  ++s.letGos;
  thingDone(i18n::tr("Let go of a stuck weather"));
  s.heldSeconds = 0;
  s.heldCode = -1;
}

// Runs after the row has changed fixOn. Turning on where ready() refuses tells the player why and
// puts the row back to off. Otherwise the timers start over: a 5 s pause, the story read anew and
// the patch open to another try.
void fixSwitched() {
  State& s = g_state;
  if (!g_settings.fixOn || ready()) {
    s.pauseUntil = world::clockNow() + 5.0;
    s.storyTime = -1e9;
    s.lastPass = -1;
    s.heldSeconds = 0;
    s.heldCode = -1;
    s.failed = false;
    setPatch(g_settings.fixOn && g_settings.timedEnds);
    util::log("weather fix: %s", g_settings.fixOn ? "on" : "off");
    return;
  }
  util::notify("Fix Game Weather isn't available: %s", i18n::tr(s.reason).c_str());
  g_settings.fixOn = false;
}

void timedSwitched() {
  g_state.failed = false;
  setPatch(g_settings.fixOn && g_settings.timedEnds);
}

// dt is the time since the last pass, held to 2 s, so after a 45 s gap a stuck weather gains 2 s
// and isn't let go at once. With no earlier pass it is 1 s.
void tick(double now) {
  State& s = g_state;
  // Experimental Options off: no pass, and the patch out as the row's off
  // takes it out; the first pass once they are on puts it in again.
  if (g_settings.fixOn && !ui::experimentalOptions) {
    if (s.patched) setPatch(false);
    return;
  }
  if (!g_settings.fixOn || now < s.nextPass) return;
  s.nextPass = now + 1.0;
  double dt = 1.0;
  if (s.lastPass >= 0 && s.lastPass < now) dt = now - s.lastPass > 2.0 ? 2.0 : now - s.lastPass;
  s.lastPass = now;
  const double started = util::now();
  pass(now, dt);
  const double ms = (util::now() - started) * 1000.0;
  if (ms > 3.0 && s.slowLogs < 5) {
    ++s.slowLogs;
    util::log("weather fix: a pass took %.1f ms (%d of 5 logged)", ms, s.slowLogs);
  }
}

void shutdown() {
  State& s = g_state;
  if (s.patched) weathermem::swapCode((void*)(s.base + kPatchAt), kFixedBytes, kGameBytes, 3);
  s.patched = false;
}

// Works with the fix switched off too. It calls letGo() directly, so it repeats the mission and
// menu weather tests that a pass makes.
void letGoNow() {
  if (!ready()) {
    util::notify("Fix Game Weather isn't available: %s", i18n::tr(g_state.reason).c_str());
    return;
  }
  if (missionNow()) {
    util::notify("A mission or activity has the weather: try again in free roam");
  } else if (weather::isActive()) {
    util::notify("Your Time & Weather settings have the weather: use Back to Normal Weather there");
  } else if (field<int32_t>(kForced, -1) >= 0 || field<int32_t>(kOverride, -1) >= 0 || field<uint8_t>(kFrozen, 0)) {
    letGo("asked for");
    util::notify("Weather handed back to the weather cycle");
  } else {
    util::notify("The weather isn't stuck: it follows the season");
  }
}

// The first match wins, so the order decides which reason the player sees when several apply.
std::string statusText() {
  if (!g_settings.fixOn || !ui::experimentalOptions) return i18n::tr("Off");
  if (!ready()) return i18n::tr("Not available");
  if (missionNow()) return i18n::tr("Waiting: a mission or activity has the weather");
  if (scriptedChange()) return i18n::tr("Waiting: a scripted weather change");
  if (weather::isActive()) return i18n::tr("Waiting: your Time & Weather settings are in force");
  return i18n::tr("Working");
}

// The info rows call ready() as well, so showing the page can be what runs the check, even with
// the fix off.
std::string seasonNowText() { return ready() ? seasonLabel(seasonIndex()) : "-"; }
std::string storySeasonText() { return ready() ? seasonLabel(storySeason()) : "-"; }

std::string weatherLockText() {
  if (!ready()) return "-";
  const bool menuWeather = weather::isActive();
  const int32_t forced = field<int32_t>(kForced, -1), over = field<int32_t>(kOverride, -1);
  const bool frozen = field<uint8_t>(kFrozen, 0) != 0;
  // An override alone isn't put down to the menu: it falls through and shows as held by a script.
  if (menuWeather && (forced >= 0 || frozen)) return i18n::tr("Lumicade's weather");
  if (forced >= 0 || over >= 0 || frozen) {
    if (g_settings.fixOn && g_settings.letGoStuck && g_state.heldSeconds > 0)
      return util::format("Held by a script for %d s", (int)g_state.heldSeconds);
    return i18n::tr("Held by a script");
  }
  return field<int32_t>(kTimed, -1) == -1 ? i18n::tr("None: following the season") : i18n::tr("Changing");
}

// Ages under a minute show in seconds, older ones in whole minutes rounded down: 150 s reads "2
// min ago".
std::string fixedThisSessionText() {
  const State& s = g_state;
  std::string text = util::format("%d season changes, %d weathers let go, %d holds cleared", s.seasonChanges, s.letGos,
                                  s.holdsCleared);
  if (!s.lastThing.empty()) {
    const double ago = world::clockNow() - s.lastThingTime;
    const std::string when =
        ago < 60.0 ? util::format("%d s ago", (int)ago) : util::format("%d min ago", (int)(ago / 60.0));
    text += " (" + s.lastThing + ", " + when + ")";
  }
  return text;
}

// Returns the page it was given, not the new one. A negative number builds the page without a link
// to it.
int32_t addPage(int32_t timeWeatherPage) {
  Settings& st = g_settings;
  const int32_t index = ui::addPage("Fix Game Weather", "weather_fix");
  ui::Menu& m = ui::page(index);
  m.addToggle("Fix Game Weather", &st.fixOn,
              "The game's weather is stuck on 1.0.2.1: always winter, and mission weather lingers for hours. This "
              "moves the season with your story and frees stuck weather, in free roam only.",
              fixSwitched)
      .experimental();
  std::vector<std::string> seasons = {"Follow the Story"};
  for (const char* l : kSeasonLabels) seasons.push_back(l);
  // A new pick is tried about a second later, which also cuts short the 10-minute wait in
  // seasonStep().
  m.addList("Season", &st.seasonPick, seasons,
            "Follow the Story moves the season to where your story is (saves start in early winter). Or pick a season "
            "and keep it. Summer and autumn bring the most rain.",
            [] { g_state.nextSeasonCheck = world::clockNow() + 1.0; });
  m.addToggle("Let Go of Stuck Weather", &st.letGoStuck,
              "Weather a mission left forced goes back to the normal cycle in free roam (20 s after a mission, 30 s "
              "after loading, 3 min otherwise). Never during missions.",
              nullptr);
  m.addToggle("Timed Weather Ends Properly", &st.timedEnds,
              "Timed weather a script sets ends when it should instead of staying for good (a 3-byte fix, undone when "
              "this is off).",
              timedSwitched);
  m.addAction("Let Go of Stuck Weather Now", "Hands a forced weather back to the weather cycle now (not during a mission).",
              letGoNow);
  m.addInfo("Status", "What the fix is doing now.", statusText);
  m.addInfo("Season Now", "The game's season now.", seasonNowText);
  m.addInfo("Story Season", "Where your story is: the season it should be.", storySeasonText);
  m.addInfo("Weather Lock", "Whether a script holds the weather now.", weatherLockText);
  m.addInfo("Fixed This Session", "What the fix has done since the game started, and the last thing.",
            fixedThisSessionText);
  if (timeWeatherPage >= 0)
    ui::page(timeWeatherPage)
        .addLink("Fix Game Weather", index,
                 "The game's weather is stuck on 1.0.2.1: always winter, and mission weather never leaves. Fix it, "
                 "pick a season, see what it's doing.",
                 nullptr)
        .value([] { return i18n::tr(g_settings.fixOn ? "On" : "Off"); })
        .experimental()
        .since("0.13.0");
  return timeWeatherPage;
}

}  // namespace weatherfix
