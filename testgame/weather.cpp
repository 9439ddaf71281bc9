/*
 * Answers game natives from state held in memory: native() matches an id, reads its arguments from
 * the context, then changes or reports that state. frame() advances the clock and fires the events
 * that configure() scheduled, while start() and reset() set the first weather. The previous and
 * next weather live here, but the forced, override and frozen fields belong to tgweatherfix, so
 * both namespaces act on the same values. Types are looked up in a list built by load(), and until
 * it has run no type can be found.
 */
#include "testgame/weather.h"

#include "testgame/callargs.h"
#include "testgame/context.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "testgame/joaat.h"
#include "testgame/weatherfix.h"
#include "testgame/weathertypes.h"

namespace tgweather {
namespace {
constexpr uint64_t kSetTimeScale = 0xAF7AB7A9697D509Full;
constexpr uint64_t kGravity = 0x469B4D7149A5CD26ull;
constexpr uint64_t kSetClockTime = 0x04D21127C5AD3A60ull;
constexpr uint64_t kPauseClock = 0x6D40C881B2E5A6F3ull;
constexpr uint64_t kEpoch = 0xED1BC94D87027417ull;
constexpr uint64_t kFogReveal = 0xA99134918CCB7BFDull;
constexpr uint64_t kFogUpdate = 0x0815AC2C9CD55EF4ull;
constexpr uint64_t kFadedOut = 0x20D007B80AB8D37Full;
constexpr uint64_t kPlayerSwitch = 0xAD6886E212DF34E0ull;
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ull;
constexpr uint64_t kFreeze = 0x247EEB5028B53208ull;
constexpr uint64_t kPrev = 0x4358CD16B414BD51ull;
constexpr uint64_t kNext = 0x09D5557CAEFDE2C9ull;
constexpr uint64_t kClearOverride = 0x9001C33C7F5C670Eull;
constexpr uint64_t kClearPersist = 0xECE1B51627A201A3ull;
constexpr uint64_t kForcedQuery = 0x0A2C87B322A9F541ull;
constexpr uint64_t kRandomWeather = 0x1354C38D91A58041ull;
constexpr uint64_t kWind = 0x23FB56602FF3D27Dull;
constexpr uint64_t kRain = 0xD97CF029E6C203FAull;
constexpr uint64_t kModifierIndex = 0x6C1D4C2C58FAC6BDull;
constexpr uint64_t kClearModifier = 0x29CB6E04F1C0B50Dull;
constexpr uint64_t kTransition = 0x0B7E27F3006D85F6ull;
constexpr uint64_t kStrength = 0x3AB3C0C80248B363ull;
constexpr uint64_t kSnowLevel = 0xBE41E8F6E1A28D8Full;
constexpr uint64_t kSeasonNative = 0xA1AFF1EBFAAD1345ull;

// Types the stand-in's game has not loaded, and types it loads as another.
const char* const kMissing[] = {"am_mission_takendeal", "am_hurricane_au", "am_seafog_sp"};
// Pairs of asked name and loaded name. load() takes the left name out of the list, so typeIndex()
// gives -1 for it, yet setWeather() still accepts it by translating it first.
const char* const kRemapped[][2] = {{"am_seafog_w", "am_seafog"}, {"highpressure", "am_highpressure"}};
// frame() steps through these with a literal modulo of 4, so a change in their number must be made
// there too.
const char* const kCycle[] = {"am_clear_w", "am_mixed_w", "am_overcast_bright_w", "am_drizzle_w"};

using tghash::joaat;

// The -1 defaults lie below the smallest frame configure() accepts, 1, so they mark an event that
// is not scheduled.
struct Settings {
  int64_t cycle = 300, missionWeatherAt = -1, timecycleScriptAt = -1, loadingAt = -1, loadingEndAt = -1;
};

// Not recursive: load(), indexOf() and setWeather() expect the caller to hold it, and code already
// holding it must not call typeIndex() or another function that locks.
std::mutex mutex;
Settings settings;
// A type's position here is the index kept in the forced and override fields, so reordering the
// list changes what a stored index means.
std::vector<uint32_t> loaded;          // the game's types in its order
std::map<uint32_t, uint32_t> remap;    // asked -> loaded
uint32_t prevHash = 0, nextHash = 0;
int cyclePos = 0;
float scale = 1.0f, windSpeed = -1.0f, rain = -1.0f, strength = 1.0f;
int32_t gravity = 0;
// Seconds, with days of 86400: 1000000 is day 11 at 13:46:40.
int64_t epoch = 1000000;
bool paused = false;
int clockHour = -1, clockMinute = -1;
// SET_CLOCK_TIME calls ever made (never reset) and the epoch of the last.
uint64_t clockSets = 0;
int64_t clockSetEpoch = 0;
uint64_t fog = 0, fogInFrame = 0, fogFramesSeen = 0, fogMost = 0, fogUpdates = 0;
// Starting at -1 makes the first fog point count as a new frame even while currentFrame is still
// 0.
int64_t fogLastFrame = -1, currentFrame = 0;
bool loading = false;
uint32_t modifier = 0;
int32_t modifierIndex = -1;
int weatherSets = 0, missionForces = 0;

using callargs::arg;
using callargs::put;
using callargs::lowFloat;
// Copies the bits instead of converting the number: 1.0f becomes 0x3F800000 in the low half, with
// the upper half zero.
uint64_t floatWord(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

void load() {
  loaded.clear();
  remap.clear();
  for (const char* name : kGameTypes) {
    bool missing = false;
    for (const char* m : kMissing) missing = missing || !strcmp(m, name);
    const uint32_t h = joaat(name);
    if (!missing && remap.find(h) == remap.end()) {
      bool seen = false;
      // "sandstorm" stands twice in kGameTypes; only its first place is kept, so each hash has one
      // index.
      for (uint32_t x : loaded) seen = seen || x == h;
      if (!seen) loaded.push_back(h);
    }
  }
  // Runs once the list is complete, because each erase moves the later types down by one. Taking
  // out "highpressure" at 33 puts "sunny" there.
  for (const auto& r : kRemapped) {
    const uint32_t from = joaat(r[0]);
    for (size_t i = 0; i < loaded.size(); ++i)
      if (loaded[i] == from) loaded.erase(loaded.begin() + (long)i);
    remap[from] = joaat(r[1]);
  }
}

int32_t indexOf(uint32_t h) {
  for (size_t i = 0; i < loaded.size(); ++i)
    if (loaded[i] == h) return (int32_t)i;
  return -1;
}
// An index of -1, meaning none, gives hash 0, which is how the forced query reports that nothing
// is forced.
uint32_t hashAt(int32_t i) { return i >= 0 && (size_t)i < loaded.size() ? loaded[(size_t)i] : 0; }

// Looked up anew on each use, since tgweatherfix::place() and tgweatherfix::reset() can change
// where the field lives.
int32_t& forced() { return tgweatherfix::at<int32_t>(tgweatherfix::kForced); }
int32_t& overrideWeather() { return tgweatherfix::at<int32_t>(tgweatherfix::kOverride); }
uint8_t& frozen() { return tgweatherfix::at<uint8_t>(tgweatherfix::kFrozen); }

// SET_WEATHER_TYPE(hash, 1, persist, 0, 0.0, overTime, 0): a type the game
// has goes in at once (remapped ones as their loaded type); others do nothing.
void setWeather(uint32_t asked, bool persist) {
  // Counted before the lookup, so requests for unknown types show in the total as well.
  ++weatherSets;
  auto r = remap.find(asked);
  const uint32_t h = r != remap.end() ? r->second : asked;
  const int32_t i = indexOf(h);
  if (i < 0) return;
  // Both hashes change together, leaving no transition between two types. Without persist the
  // forced index keeps its earlier value.
  prevHash = nextHash = h;
  if (persist) forced() = i;
}
}  // namespace

// Holds the lock for the whole call and returns false just for an id it does not know, leaving the
// context untouched.
bool native(uint64_t id, NativeContext* c) {
  std::lock_guard<std::mutex> lock(mutex);
  switch (id) {
    case kSetTimeScale:
      scale = lowFloat(arg(c, 0));
      return true;
    case kGravity:
      gravity = (int32_t)arg(c, 0);
      return true;
    case kSetClockTime:
      clockHour = (int)arg(c, 0);
      clockMinute = (int)arg(c, 1);
      // Keeps the day and replaces the time within it, dropping seconds. Setting 6:30 at epoch
      // 1000000 gives 950400 + 21600 + 1800 = 973800.
      epoch = epoch - epoch % 86400 + clockHour * 3600 + clockMinute * 60;
      ++clockSets;
      clockSetEpoch = epoch;
      return true;
    case kPauseClock:
      paused = (uint32_t)arg(c, 0) != 0;
      return true;
    case kEpoch:
      put(c, 0, (uint32_t)(int32_t)epoch);
      return true;
    case kFogReveal:
      ++fog;
      // The first point in a new frame restarts the per-frame count. Three points in frame 10 and
      // five in frame 11 give 8 points, 2 frames and a maximum of 5.
      if (fogLastFrame != currentFrame) {
        fogLastFrame = currentFrame;
        fogInFrame = 0;
        ++fogFramesSeen;
      }
      if (++fogInFrame > fogMost) fogMost = fogInFrame;
      return true;
    case kFogUpdate:
      ++fogUpdates;
      return true;
    case kFadedOut:
      put(c, 0, loading ? 1 : 0);
      return true;
    case kPlayerSwitch:
      return true;
    case kSetWeatherType:
      setWeather((uint32_t)arg(c, 0), (uint32_t)arg(c, 2) != 0);
      return true;
    case kFreeze:
      frozen() = (uint32_t)arg(c, 0) != 0 ? 1 : 0;
      return true;
    case kPrev:
      put(c, 0, prevHash);
      return true;
    case kNext:
      put(c, 0, nextHash);
      return true;
    case kClearOverride:
      overrideWeather() = -1;
      return true;
    case kClearPersist:
      forced() = -1;
      return true;
    case kRandomWeather:
      // Dropping the forced index lets frame() cycle the weather again, provided it is neither
      // frozen nor overridden.
      forced() = -1;
      return true;
    case kForcedQuery: {
      // The arguments are addresses in this process to write the two hashes to; a null one is
      // skipped.
      auto* a = (uint32_t*)(uintptr_t)arg(c, 0);
      auto* b = (uint32_t*)(uintptr_t)arg(c, 1);
      if (a) *a = hashAt(forced());
      if (b) *b = hashAt(overrideWeather());
      return true;
    }
    case kWind:
      windSpeed = lowFloat(arg(c, 0));
      return true;
    case kRain:
      rain = lowFloat(arg(c, 0));
      return true;
    case kTransition:
      modifier = (uint32_t)arg(c, 0);
      // Makes an index from the low ten bits, from 1 to 1024, so it never equals the -1 of no
      // modifier. Hash 0x12345678 gives 632 + 1 = 633.
      modifierIndex = (int32_t)(modifier & 0x3FF) + 1;
      return true;
    case kStrength:
      strength = lowFloat(arg(c, 0));
      return true;
    case kModifierIndex:
      put(c, 0, (uint32_t)modifierIndex);
      return true;
    case kClearModifier:
      modifier = 0;
      modifierIndex = -1;
      return true;
    case kSnowLevel:
      put(c, 0, floatWord(tgweatherfix::at<float>(tgweatherfix::kSnowLevel)));
      return true;
    case kSeasonNative:
      // Runs with this file's mutex held, so setSeason() must not call back into a function here
      // that locks.
      tgweatherfix::setSeason((uint32_t)arg(c, 0), (uint32_t)arg(c, 1));
      return true;
    default:
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 10);
  // The whole text must be a number: "12x" stops early and fails. An empty value needs its own
  // test, as strtoll would end at its terminator and return 0.
  const bool ok = !value.empty() && *end == 0 && n >= 0;
  std::lock_guard<std::mutex> lock(mutex);
  if (key == "weather-cycle") {
    if (!ok) return -1;
    settings.cycle = n;
  } else if (key == "mission-weather-at" || key == "timecycle-script-at" || key == "loading-at" ||
             key == "loading-end-at") {
    if (!ok || n < 1) return -1;
    (key == "mission-weather-at"    ? settings.missionWeatherAt
     : key == "timecycle-script-at" ? settings.timecycleScriptAt
     : key == "loading-at"          ? settings.loadingAt
                                    : settings.loadingEndAt) = n;
  } else if (key == "clock-paused") {
    if (!ok || n > 1) return -1;
    // Changes the live clock state, not settings, so a later kPauseClock call can override it.
    paused = n == 1;
  } else {
    return 0;
  }
  return 1;
}

int32_t typeIndex(uint32_t hash) {
  std::lock_guard<std::mutex> lock(mutex);
  return indexOf(hash);
}
uint32_t prev() { return prevHash; }
uint32_t next() { return nextHash; }
float timeScale() { return scale; }
float wind() { return windSpeed; }
int32_t gravityLevel() { return gravity; }
uint32_t timecycleModifier() { return modifier; }
int64_t epochSeconds() { return epoch; }
// The serial is written even when the result is false; the other outputs are then left alone.
// Since it survives reset(), a caller can compare serials taken on both sides of one.
bool lastClockSet(uint64_t* serial, int* hour, int* minute, int64_t* at) {
  std::lock_guard<std::mutex> lock(mutex);
  *serial = clockSets;
  if (clockHour < 0) return false;
  *hour = clockHour, *minute = clockMinute, *at = clockSetEpoch;
  return true;
}
uint64_t fogPoints() { return fog; }
uint64_t fogFrames() { return fogFramesSeen; }
uint64_t fogMostInAFrame() { return fogMost; }

void frame(int64_t f) {
  std::lock_guard<std::mutex> lock(mutex);
  if (loaded.empty()) load();
  currentFrame = f;
  // Two game seconds a frame, so a full day takes 43200 frames.
  if (!paused) epoch += 2;
  if (f == settings.loadingAt) loading = true;
  if (f == settings.loadingEndAt) loading = false;
  // Moves the index without touching the modifier hash, as in 633 to 1133, and does nothing while
  // no modifier is set.
  if (f == settings.timecycleScriptAt && modifierIndex >= 0) modifierIndex += 500;
  if (f == settings.missionWeatherAt) {
    ++missionForces;
    tgweatherfix::at<uint8_t>(tgweatherfix::kMissionA) = 1;
    frozen() = 0;
    // Persisting stores the index of am_rain, 24, as forced, which stops the cycle below from this
    // same frame on.
    setWeather(joaat("am_rain"), true);
  }
  // Testing for a cycle above 0 first keeps the modulo from dividing by zero. A cycle of 300 fires
  // at frames 300, 600 and so on.
  if (settings.cycle > 0 && f % settings.cycle == 0 && !frozen() && forced() < 0 && overrideWeather() < 0) {
    // After start() the first change picks am_clear_w again, so the pair stays the same; the
    // second gives am_clear_w as previous and am_mixed_w as next.
    prevHash = nextHash;
    nextHash = joaat(kCycle[cyclePos]);
    cyclePos = (cyclePos + 1) % 4;
  }
}

// Leaves settings alone, so what configure() stored beforehand still applies.
void start() {
  std::lock_guard<std::mutex> lock(mutex);
  load();
  prevHash = nextHash = joaat("am_clear_w");
}

// Does not touch the forced, override and frozen fields, which tgweatherfix::reset() restores.
// clockSets is kept, while an hour of -1 makes lastClockSet() return false.
void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  settings = Settings{};
  load();
  prevHash = nextHash = joaat("am_clear_w");
  cyclePos = 0;
  scale = 1.0f, windSpeed = -1.0f, rain = -1.0f, strength = 1.0f;
  gravity = 0;
  epoch = 1000000;
  paused = false;
  clockHour = clockMinute = -1;
  fog = fogInFrame = fogFramesSeen = fogMost = fogUpdates = 0;
  fogLastFrame = -1;
  currentFrame = 0;
  loading = false;
  modifier = 0;
  modifierIndex = -1;
  weatherSets = missionForces = 0;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  fprintf(f, "clock epoch %lld paused %d set %d:%02d time-scale %.2f gravity %d\n", (long long)epoch, paused ? 1 : 0,
          clockHour, clockMinute < 0 ? 0 : clockMinute, scale, (int)gravity);
  fprintf(f, "fog points %llu frames %llu most-in-a-frame %llu updates %llu\n", (unsigned long long)fog,
          (unsigned long long)fogFramesSeen, (unsigned long long)fogMost, (unsigned long long)fogUpdates);
  fprintf(f, "weather prev 0x%08X next 0x%08X loaded %zu sets %d wind %.2f rain %.2f modifier 0x%08X index %d strength %.2f\n",
          (unsigned)prevHash, (unsigned)nextHash, loaded.size(), weatherSets, windSpeed, rain, (unsigned)modifier,
          (int)modifierIndex, strength);
}
}  // namespace tgweather
