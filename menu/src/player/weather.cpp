/*
 * Sets the game's weather, rain, wind and snow through native calls and holds them against the
 * game's own changes. The menu rows write into one shared State, and their callbacks pass the
 * choice on to the game. At set intervals tick compares the game with that State and puts back
 * what differs. Rain and snow share the State's single timecycle modifier, so starting one ends
 * the other. Snow also adds a rainy weather and a level written straight into game memory, after
 * checks on the build. handOver and takeOver pass the State from one copy to the next as a line of
 * text.
 */
#include "player/weather.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/format.h"
#include "core/handon.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/native.h"
#include "player/weathermem.h"
#include "player/world.h"
#include "player/weathertable.h"
#include "ui/menu.h"

namespace weather {

namespace {
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ull;
constexpr uint64_t kFreezeWeather = 0x247EEB5028B53208ull;
constexpr uint64_t kPrevWeather = 0x4358CD16B414BD51ull;
constexpr uint64_t kNextWeather = 0x09D5557CAEFDE2C9ull;
constexpr uint64_t kClearOverride = 0x9001C33C7F5C670Eull;
constexpr uint64_t kClearPersist = 0xECE1B51627A201A3ull;
constexpr uint64_t kForcedWeather = 0x0A2C87B322A9F541ull;
constexpr uint64_t kRandomWeather = 0x1354C38D91A58041ull;
constexpr uint64_t kWindSpeed = 0x23FB56602FF3D27Dull;
constexpr uint64_t kLightning = 0xAEF05F7FC9624A4Dull;
constexpr uint64_t kSetRain = 0xD97CF029E6C203FAull;
constexpr uint64_t kModifierIndex = 0x6C1D4C2C58FAC6BDull;
constexpr uint64_t kClearModifier = 0x29CB6E04F1C0B50Dull;
constexpr uint64_t kTransitionModifier = 0x0B7E27F3006D85F6ull;
constexpr uint64_t kModifierStrength = 0x3AB3C0C80248B363ull;
constexpr uint64_t kSnowLevel = 0xBE41E8F6E1A28D8Full;

constexpr uint32_t kKnownBuild = 0x6AF783D4;
// This and kSnowValue are offsets from the game's base. The three numbers agree: the displacement
// counts from the end of the twelve bytes checked, and 0x1F6D020 + 12 + 0x08BD93DC = 0x0AB46408.
// For another build all of them have to change together.
constexpr uintptr_t kSnowCode = 0x1F6D020;
constexpr uint64_t kSnowCodeBytes = 0x0510FAC528EC8348ull;
constexpr uint32_t kSnowDisplacement = 0x08BD93DC;
constexpr uintptr_t kSnowValue = 0x0AB46408;

const char* const kCategoryTitles[] = {"", "Classic", "Winter", "Spring", "Summer", "Autumn", "Mission Weather"};
const char* const kCategoryHelp[] = {
    "",
    "The older weather types the game still has (GTA V style), Sandstorm among them.",
    "The winter versions of the weathers, as the game uses them in winter.",
    "The spring versions of the weathers.",
    "The summer versions of the weathers.",
    "The autumn versions of the weathers.",
    "Weathers made for single story missions.",
};

struct Rain {
  const char* label;
  const char* modifier;
};
// The Rain row stores a position in this list. Entry 0 has no modifier name and must not reach
// useModifier, which hashes the name; callers test for rain > 0 first.
const Rain kRain[] = {{"Weather Decides", nullptr},
                      {"None", "w_mod_precip_0"},
                      {"Drizzle", "w_mod_precip_100_drizzle"},
                      {"Light Rain", "w_mod_precip_40_rain"},
                      {"Rain", "w_mod_precip_100_rain"},
                      {"Heavy Rain", "w_mod_precip_100_heavyrain"}};

struct Wind {
  const char* label;
  float value;
};
// -1 is the value sent wherever this code gives the wind back to the game.
const Wind kWind[] = {{"Weather Decides", -1.0f}, {"Calm", 0.0f},   {"Breeze", 3.0f},
                      {"Windy", 6.0f},            {"Strong", 9.0f}, {"Gale", 12.0f}};

struct Snow {
  const char* label;
  const char* base;
  float hail, wind, level;
};
// base has to match a name in kTypes, hail is the strength of the hail modifier, and a negative
// wind means the entry brings none of its own. Entry 0 is never applied, as snowOn sends 0 to
// snowOff.
const Snow kSnow[] = {{"Off", nullptr, 0.0f, -1.0f, -0.01f},           {"Flurries", "am_drizzle", 0.6f, -1.0f, 0.4f},
                      {"Light", "am_drizzle", 1.0f, -1.0f, 0.6f},      {"Medium", "am_rain", 1.0f, -1.0f, 0.8f},
                      {"Heavy", "am_heavyrain", 1.0f, -1.0f, 1.0f},    {"Blizzard", "am_heavyrain", 1.0f, 12.0f, 1.0f}};

State g_state;
std::vector<int> g_mainList;  // table indexes of the category 0 entries

// Filled on first use. The Weather row's selection is a position in this list, not a table index:
// if the category 0 entries sat at 3 and 7, selection 1 would mean table index 7.
const std::vector<int>& mainList() {
  if (g_mainList.empty())
    for (int i = 0; i < kTypeCount; ++i)
      if (kTypes[i].category == 0) g_mainList.push_back(i);
  return g_mainList;
}

uint32_t prevWeather() { return (uint32_t)game::invokeNative(kPrevWeather); }
uint32_t nextWeather() { return (uint32_t)game::invokeNative(kNextWeather); }

// Does nothing when the game lacks the native, so callers learn whether a weather was taken only
// by reading the previous and next weather afterwards.
void setType(uint32_t hash, int persist, int overTime) {
  if (game::hasNative(kSetWeatherType))
    game::invokeNative(kSetWeatherType, hash, 1, persist, 0, 0.0f, overTime, 0);
}

void freezeWeather(bool on) {
  if (game::hasNative(kFreezeWeather)) game::invokeNative(kFreezeWeather, on);
}

void setWind(float v) { game::invokeNative(kWindSpeed, v); }

// The forced-weather query's first out-value; false when the game lacks it.
bool forcedWeather(uint32_t* out) {
  // On false the out-value isn't written, so callers start theirs at 0, which they read as "not
  // forced".
  if (!game::hasNative(kForcedWeather)) return false;
  uint32_t a[2] = {}, b[2] = {};
  game::begin(kForcedWeather);
  game::push(static_cast<const void*>(a));
  game::push(static_cast<const void*>(b));
  game::call();
  *out = a[0];
  return true;
}

void applyModifier(float transition) {
  State& s = g_state;
  if (!s.modifier || !game::hasNative(kTransitionModifier)) return;
  game::invokeNative(kTransitionModifier, s.modifier, transition);
  game::invokeNative(kModifierStrength, s.modifierStrength);
  // Read back after applying. This index is how clearModifier and tick later tell whether the game
  // still runs our modifier or one set by someone else.
  s.modifierIndex = (int32_t)(uint32_t)game::invokeNative(kModifierIndex);
}

void useModifier(const char* name, float strength) {
  State& s = g_state;
  s.modifier = util::joaat(name);
  s.modifierStrength = strength;
  // Starts the count again, so the first ten put-backs of the new modifier are logged.
  s.putBacks = 0;
  applyModifier(1.0f);
  s.modifierCheck = world::clockNow() + 2.0;
  util::log("weather: timecycle module %s (0x%08X) at %.2f, index %d", name, (unsigned)s.modifier, strength,
            (int)s.modifierIndex);
}

void clearModifier() {
  State& s = g_state;
  // Clears the game's modifier only while it is still ours. One that a mission or script has set
  // since stays, and only our record of it is dropped.
  if ((int32_t)(uint32_t)game::invokeNative(kModifierIndex) == s.modifierIndex)
    game::invokeNative(kClearModifier);
  s.modifier = 0;
  s.modifierIndex = -1;
}

// Thins out the log: with first = 10, put-backs 1 to 10 are logged, then 100, 200 and so on.
bool logPutBack(int count, int first) { return count <= first || count % 100 == 0; }

void keepChanged() {
  State& s = g_state;
  freezeWeather(s.keep);
  // tick only holds a weather that was set here, so turning Keep on with none set first sets the
  // one selected on the Weather row, or table entry 0 if the selection is out of range.
  if (s.keep && s.current < 0) {
    const std::vector<int>& list = mainList();
    const int sel = s.listSelection;
    setWeather(sel >= 0 && sel < (int)list.size() ? list[(size_t)sel] : 0);
  }
}

void rainChanged() {
  State& s = g_state;
  // Snow has to end before the rain modifier starts: both use the same modifier field, and snowOff
  // clears it, which would take the new rain away again.
  if (s.snowActive) {
    const int keepRain = s.rain;
    snowOff();
    s.rain = keepRain;
  }
  if (s.rain > 0 && s.rain < 6)
    useModifier(kRain[s.rain].modifier, 1.0f);
  else if (s.modifier)
    clearModifier();
}

std::string onText(bool on) { return on ? i18n::tr("On") : std::string(); }


// A table entry as written: its index, taken when it still names the hash,
// else the first entry of that hash; -1 for none.
int entryOf(int index, uint32_t hash) {
  // 0 is what hashOf writes for no entry, so an index of -1 comes back as -1.
  if (hash == 0) return -1;
  if (index >= 0 && index < kTypeCount && util::joaat(kTypes[index].name) == hash) return index;
  for (int i = 0; i < kTypeCount; ++i)
    if (util::joaat(kTypes[i].name) == hash) return i;
  return -1;
}
uint32_t hashOf(int index) { return index >= 0 && index < kTypeCount ? util::joaat(kTypes[index].name) : 0; }
}  // namespace

State& state() { return g_state; }

void resetState() {
  // Assigned in place, so pointers the menu rows hold into it stay valid. Nothing is sent to the
  // game, and the snow level's checks run again on next use.
  g_state = State{};
}

std::string displayName(uint32_t hash) {
  if (hash == 0) return "-";
  for (int i = 0; i < kTypeCount; ++i) {
    if (util::joaat(kTypes[i].name) != hash) continue;
    std::string text = i18n::tr(kTypes[i].label);
    // Main and Classic entries show the bare label; from Winter on the category is added. A hash
    // that isn't in the table is shown as hex instead.
    if (kTypes[i].category >= 2) text += " (" + i18n::tr(kCategoryTitles[kTypes[i].category]) + ")";
    return text;
  }
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08X", (unsigned)hash);
  return buf;
}

std::string currentWeatherText() {
  const uint32_t prev = prevWeather(), next = nextWeather();
  if (prev == next) return displayName(next);
  return displayName(prev) + " -> " + displayName(next);
}

void setWeather(int index) {
  if (index < 0 || index >= kTypeCount) return;
  State& s = g_state;
  // Read before the change, as both the weather to return to and the test for a refused change
  // depend on it.
  const uint32_t nextBefore = nextWeather();
  // Noted only for the first weather set. Later choices leave it alone, so release goes back to
  // the game's weather and not to an earlier pick.
  if (s.current < 0 && s.before == 0) s.before = nextBefore;
  s.current = index;
  s.hash = util::joaat(kTypes[index].name);
  s.takenHash = 0;
  s.kept = 0;
  setType(s.hash, 1, 2);
  if (s.keep) freezeWeather(true);
  const uint32_t prev = prevWeather(), next = nextWeather();
  // The game may settle on another type than the one asked for. Noting it lets tick accept that
  // type; comparing with the hash asked for would make it set the weather again at every check.
  if (prev == next && next != 0) s.takenHash = next;
  // With the game at X and X, asking for Y and still reading X and X means it wasn't taken.
  // Reading X and Z means the game chose Z in its place.
  const bool notTaken = next != s.hash && prev == nextBefore && next == nextBefore;
  const char* suffix = next == s.hash ? "" : notTaken ? " (NOT TAKEN: not a loaded weather type)" : " (remapped)";
  util::log("weather: %s (%s 0x%08X): game now 0x%08X -> 0x%08X%s", kTypes[index].label, kTypes[index].name,
            (unsigned)s.hash, (unsigned)prev, (unsigned)next, suffix);
  if (notTaken) util::notify("%s isn't a weather this game has loaded", displayName(s.hash).c_str());
  // The Weather row lists category 0 only, so a pick from a category page leaves its selection
  // where it was.
  if (kTypes[index].category == 0) {
    const std::vector<int>& list = mainList();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == index) s.listSelection = (int32_t)i;
  }
  s.keepCheck = world::clockNow() + 0.5;
  // Rain or hail is applied again along with the new weather, without waiting for tick's next
  // check.
  if (s.modifier) applyModifier(0.5f);
}

void release() {
  State& s = g_state;
  s.keep = false;
  s.current = -1;
  freezeWeather(false);
  game::invokeNative(kClearOverride);
  game::invokeNative(kClearPersist);
  // Two tries to lift a forced weather, both without persistence: first the weather from before
  // ours, then whatever the game has next. It stops as soon as the query reports none, or when the
  // game lacks the query.
  for (int i = 0; i < 2; ++i) {
    uint32_t forced = 0;
    if (!forcedWeather(&forced) || forced == 0) break;
    const uint32_t candidate = i == 0 ? s.before : nextWeather();
    if (candidate != 0 && game::hasNative(kSetWeatherType)) setType(candidate, 0, 0);
  }
  uint32_t forced = 0;
  // Still forced after both tries: ask the game for a random weather and set the one it picks,
  // again without persistence.
  if (forcedWeather(&forced) && forced != 0) {
    game::invokeNative(kRandomWeather, false, false);
    const uint32_t next = nextWeather();
    if (next != 0) setType(next, 0, 0);
  }
  // Cleared last, because the loop above needs it. At 0, the next setWeather notes a fresh one.
  s.before = 0;
}

void backToNormal() {
  State& s = g_state;
  // Before release, as snowOff may set the weather from before the snow, which release then has to
  // let go of too.
  if (s.snowActive) snowOff();
  s.snowList = 0;
  if (s.modifier) {
    if ((int32_t)(uint32_t)game::invokeNative(kModifierIndex) == s.modifierIndex) game::invokeNative(kClearModifier);
    s.modifier = 0;
    s.modifierIndex = -1;
  }
  release();
  s.rain = 0;
  s.wind = 0;
  game::invokeNative(kSetRain, -1.0f);
  setWind(-1.0f);
  uint32_t forced = 0;
  forcedWeather(&forced);
  util::log("weather: back to the game's (persistent now 0x%08X, next 0x%08X)", (unsigned)forced,
            (unsigned)nextWeather());
}

// Rain or wind alone doesn't count here: with only the Wind row at Gale this is false, though
// resetIfActive would still reset it.
bool isActive() { return g_state.current >= 0 || g_state.keep || g_state.snowActive != 0; }

void resetIfActive() {
  const State& s = g_state;
  if (s.current >= 0 || s.keep || s.rain || s.wind || s.snowList || s.snowActive || s.modifier) backToNormal();
}

// kept is asked with the address of the State field a row is bound to. Snow goes first, since
// snowOff also drops the modifier and the wind, and the tests after it then see only what is left.
void turnOffExcept(bool (*kept)(const void* value)) {
  State& s = g_state;
  if (s.snowActive && !kept(&s.snowList)) snowOff();
  if (s.rain && !kept(&s.rain)) {
    s.rain = 0;
    // While snow is active the modifier is its hail, not the rain's, and has to stay.
    if (s.modifier && !s.snowActive) clearModifier();
  }
  if (s.wind && !kept(&s.wind)) {
    s.wind = 0;
    setWind(-1.0f);
  }
  if (s.keep && !kept(&s.keep)) {
    s.keep = false;
    freezeWeather(false);
  }
  // The weather set stays, whatever the Weather row restores (quietly); asked
  // all the same, so that the row's value goes with it to the next copy.
  if (s.current >= 0) kept(&s.listSelection);
}

void handOver() {
  const State& s = g_state;
  std::string text;
  // With nothing held, the text written is empty, and takeOver returns at once on that.
  if (s.current >= 0 || s.keep || s.rain || s.wind || s.snowActive || s.modifier) {
    // Not util::format: a file's text is never translated.
    char buf[200];
    // Fifteen fields, in the order takeOver reads them; a field added here needs its place and the
    // count changed there. The table indexes go with their hashes, because the next copy's table
    // may be ordered differently.
    snprintf(buf, sizeof buf, "%d %08" PRIX32 " %08" PRIX32 " %08" PRIX32 " %d %d %d %d %d %d %08" PRIX32
             " %08" PRIX32 " %.4f %d %.4f",
             s.current, hashOf(s.current), s.takenHash, s.before, s.keep ? 1 : 0, (int)s.rain, (int)s.wind,
             (int)s.snowList, s.snowActive, s.beforeSnow, hashOf(s.beforeSnow), s.modifier,
             (double)s.modifierStrength, (int)s.modifierIndex, (double)s.snowTarget);
    text = buf;
  }
  // state.ini's held_weather: what the engine held in the game when the undo
  // chain left it there for the next copy.
  handon::write("held_weather", text);
}

void takeOver() {
  const std::string text = handon::take("held_weather");
  if (text.empty()) return;
  // "current hash taken before keep rain wind snow snowActive beforeSnow
  // beforeSnowHash modifier strength modifierIndex snowLevel"
  int current = -1, keep = 0, rain = 0, wind = 0, snow = 0, snowActive = 0, beforeSnow = -1, modifierIndex = -1;
  uint32_t hash = 0, taken = 0, before = 0, beforeSnowHash = 0, modifier = 0;
  float strength = 1.0f, level = -0.01f;
  // Read into locals first: if even one of the fifteen fields doesn't parse, the State stays as it
  // was.
  if (sscanf(text.c_str(), "%d %" SCNx32 " %" SCNx32 " %" SCNx32 " %d %d %d %d %d %d %" SCNx32 " %" SCNx32 " %f %d %f",
             &current, &hash, &taken, &before, &keep, &rain, &wind, &snow, &snowActive, &beforeSnow, &beforeSnowHash,
             &modifier, &strength, &modifierIndex, &level) != 15)
    return;
  State& s = g_state;
  // Only the record is filled in. The weather and modifier are still running in the game, so
  // setWeather and useModifier aren't called.
  s.current = entryOf(current, hash);
  s.hash = s.current >= 0 ? hash : 0;
  s.takenHash = s.current >= 0 ? taken : 0;
  s.before = before;
  s.keep = keep != 0;
  // These are used as positions in fixed lists, so a value out of range falls back to 0, the row's
  // first entry.
  s.rain = rain >= 0 && rain < 6 ? rain : 0;
  s.wind = wind >= 0 && wind < 6 ? wind : 0;
  s.snowActive = snowActive >= 1 && snowActive <= 5 ? snowActive : 0;
  s.snowList = s.snowActive ? snow : 0;
  s.beforeSnow = s.snowActive ? entryOf(beforeSnow, beforeSnowHash) : -1;
  s.modifier = modifier;
  s.modifierStrength = strength;
  s.modifierIndex = modifierIndex;
  s.modifierCheck = world::clockNow() + 2.0;
  // Due at once: the first tick checks a kept weather without waiting.
  s.keepCheck = 0.0;
  // The chain gave the game its own snow level back: this copy's snow holds it again.
  if (s.snowActive && level >= 0.0f) {
    s.snowTarget = s.snowCurrent = level;
    setSnowLevel(level);
  }
  util::log("weather: held by the copy before, now this copy's: %s, keep %d, rain %d, wind %d, snow %d",
            s.current >= 0 ? kTypes[s.current].label : "no weather", s.keep ? 1 : 0, (int)s.rain, (int)s.wind,
            (int)s.snowActive);
}

void snowOn(int index) {
  if (index < 1 || index > 5) return snowOff();
  State& s = g_state;
  // Noted only when snow starts. From a set weather W, Light then Heavy then Off returns to W, and
  // not to Light's am_drizzle. With no weather set it is -1, and snowOff calls release.
  if (!s.snowActive) s.beforeSnow = s.current;
  s.rain = 0;
  s.snowList = index;
  s.snowActive = index;
  const Snow& r = kSnow[index];
  for (int i = 0; i < kTypeCount; ++i) {
    if (strcmp(kTypes[i].name, r.base) != 0) continue;
    // Skipped when the base is already set: Flurries to Light are both am_drizzle, so only the
    // hail strength and the snow level change.
    if (i != s.current) setWeather(i);
    break;
  }
  // After setWeather, which applies the old modifier again if there is one; the hail then replaces
  // it.
  useModifier("w_mod_misc_hail", r.hail);
  s.snowTarget = s.snowCurrent = r.level;
  setSnowLevel(r.level);
  if (!snowLevelReady()) util::log("weather: snow without the snow level (not 1.0.2.1)");
  // Only Blizzard brings wind, 12.0, which is the Wind row's entry 5 (Gale), so the row shows it.
  // Any other snow gives entry 5 back to the game, even if the player picked Gale, but leaves a
  // lower choice such as Windy.
  if (r.wind >= 0.0f) {
    s.wind = 5;
    setWind(r.wind);
  } else if (s.wind == 5) {
    s.wind = 0;
    setWind(-1.0f);
  }
}

void snowOff() {
  State& s = g_state;
  // Done even when no snow is active, so the row shows Off in either case.
  s.snowList = 0;
  if (!s.snowActive) return;
  s.snowActive = 0;
  s.snowTarget = s.snowCurrent = -0.01f;
  setSnowLevel(-0.01f);
  // Before the weather is set below, because setWeather would apply the hail again while it is
  // still recorded.
  if (s.modifier) clearModifier();
  // Any wind choice goes back to the game here, not only Blizzard's.
  if (s.wind) {
    s.wind = 0;
    setWind(-1.0f);
  }
  // Without a weather from before, release hands everything back, and that turns Keep This Weather
  // off as well.
  if (s.beforeSnow >= 0)
    setWeather(s.beforeSnow);
  else
    release();
  s.beforeSnow = -1;
}

void tick(double now) {
  State& s = g_state;
  // Experimental Options off: Rain and Snow give back what they hold, as
  // Weather Decides and Off do, keeping their rows' values; on again they
  // hold it again.
  const int turned = ui::experimentalTurned(s.experimentalOff);
  if (turned < 0) {
    if (s.snowActive) {
      // snowOff sets the row to 0. The value is put back afterwards, as it is what the branch
      // below uses to start the snow again.
      const int32_t snow = s.snowList;
      snowOff();
      s.snowList = snow;
    } else if (s.rain > 0 && s.modifier) {
      clearModifier();
    }
  } else if (turned > 0) {
    if (s.snowList > 0 && !s.snowActive)
      snowOn(s.snowList);
    else if (s.rain > 0 && s.rain < 6 && !s.modifier)
      useModifier(kRain[s.rain].modifier, 1.0f);
  }
  if (s.modifier && now >= s.modifierCheck) {
    s.modifierCheck = now + 2.0;
    const int32_t index = (int32_t)(uint32_t)game::invokeNative(kModifierIndex);
    // Another index means something replaced or cleared our modifier. applyModifier stores the new
    // index, so the next check compares with that one.
    if (index != s.modifierIndex) {
      applyModifier(0.5f);
      ++s.putBacks;
      if (logPutBack(s.putBacks, 10))
        util::log("weather: timecycle module 0x%08X put back (was index %d, now %d)", (unsigned)s.modifier,
                  (int)index, (int)s.modifierIndex);
    }
  }
  if (s.current >= 0 && s.keep && now >= s.keepCheck) {
    s.keepCheck = now + 0.5;
    const uint32_t prev = prevWeather(), next = nextWeather();
    // setWeather leaves this at 0 if the game was still changing. The first settled reading
    // becomes what the kept weather is compared with.
    if (s.takenHash == 0 && prev == next && next != 0) s.takenHash = next;
    const uint32_t wanted = s.takenHash ? s.takenHash : s.hash;
    // Leaves the whole function, so a step that has to run on every tick belongs above this block.
    if (prev == wanted && next == wanted) return;
    // Sends the hash first asked for, not the one the game settled on, and with 0 in place of
    // setWeather's 2 for the change to happen at once.
    setType(s.hash, 1, 0);
    freezeWeather(true);
    ++s.kept;
    if (logPutBack(s.kept, 20))
      util::log("weather: kept %s: the game had 0x%08X -> 0x%08X, put back (%d)", kTypes[s.current].label,
                (unsigned)prev, (unsigned)next, s.kept);
  }
}

bool snowLevelReady() {
  State& s = g_state;
  // 0 is not checked yet, 1 ready, -1 not usable.
  if (s.snowAccess != 0) return s.snowAccess == 1;
  // Set before the checks, so each early return below leaves it at -1 and neither the checks nor
  // their log lines are repeated.
  s.snowAccess = -1;
  const uintptr_t base = (uintptr_t)hookapi::getGameBase();
  MEMORY_BASIC_INFORMATION mi{};
  if (!base || !VirtualQuery((void*)base, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  int32_t header = 0;
  uint32_t stamp = 0;
  // In a Windows executable the offset at 0x3C leads to the PE header, and the build stamp is 8
  // bytes into that. The range test keeps an implausible offset from being followed; the log then
  // shows build 0.
  if (!weathermem::read(base + 0x3C, &header) || header < 64 || header > 4096 ||
      !weathermem::read(base + (uintptr_t)header + 8, &stamp) || stamp != kKnownBuild) {
    util::log("weather: snow level off: game build %u isn't 1.0.2.1", (unsigned)stamp);
    return false;
  }
  uint64_t code = 0;
  uint32_t displacement = 0;
  // Twelve bytes are compared, eight of code and four of displacement. A matching stamp alone
  // isn't enough to write to the address.
  if (!VirtualQuery((void*)(base + kSnowCode), &mi, sizeof mi) || mi.State != MEM_COMMIT ||
      !weathermem::read(base + kSnowCode, &code) || code != kSnowCodeBytes ||
      !weathermem::read(base + kSnowCode + 8, &displacement) || displacement != kSnowDisplacement) {
    util::log("weather: snow level off: the snow code isn't where 1.0.2.1 has it");
    return false;
  }
  const uintptr_t value = base + kSnowValue;
  // The page has to be committed and carry one of the four protections that allow writing; the
  // level is later written there directly.
  if (!VirtualQuery((void*)value, &mi, sizeof mi) || mi.State != MEM_COMMIT ||
      !(mi.Protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY))) {
    util::log("weather: snow level off: its value isn't writable (protect 0x%X)", (unsigned)mi.Protect);
    return false;
  }
  float now = 0.0f;
  weathermem::read(value, &now);
  s.snowAddress = (float*)value;
  s.snowAccess = 1;
  util::log("weather: snow level ready (override now %.2f)", now);
  return true;
}

bool setSnowLevel(float value) {
  // The first call runs the build checks. On another build this returns false, and snow goes on
  // with only its weather, hail and wind.
  if (!snowLevelReady()) return false;
  if (!weathermem::write((uintptr_t)g_state.snowAddress, value)) return false;
  game::begin(kSnowLevel);
  // Asked for the log only; the result doesn't change what is returned. The variable doesn't hide
  // the namespace of the same name, as a name before :: is never looked up as a variable.
  const float game = game::readFloat(game::call());
  util::log("weather: snow level %.2f (game snow level %.2f)", value, game);
  return true;
}

void shutdown() {
  State& s = g_state;
  // A level below 0 means none of ours is in place, so nothing is written. Testing snowAccess
  // directly, and not through snowLevelReady, avoids starting the build checks this late.
  if (s.snowAccess == 1 && s.snowCurrent >= 0.0f) weathermem::write((uintptr_t)s.snowAddress, -0.01f);
}

void addRows(int32_t pageIndex) {
  // The rows keep pointers to these fields, which works because the State is a static object and
  // is never moved.
  State& s = g_state;
  std::vector<std::string> labels;
  // Same order as mainList, so listSelection picks the same entry in both.
  for (int i : mainList()) labels.push_back(kTypes[i].label);
  // Category pages first, then the page that links them.
  int32_t categoryPages[7] = {};
  for (int c = 1; c <= 6; ++c) {
    categoryPages[c] = ui::addPage(kCategoryTitles[c], "");
    ui::Menu& p = ui::page(categoryPages[c]);
    for (int i = 0; i < kTypeCount; ++i) {
      if (kTypes[i].category != c) continue;
      const std::string help = util::format("%s weather (%s).", i18n::tr(kCategoryTitles[c]).c_str(), kTypes[i].name);
      // The index is captured by value, while the row's text reads the State each time, so "On"
      // moves to whichever weather is set.
      p.addAction(kTypes[i].label, help, [i] { setWeather(i); }).value([i] { return onText(g_state.current == i); });
    }
  }
  const int32_t more = ui::addPage("More Weather Types", "");
  for (int c = 1; c <= 6; ++c) ui::page(more).addLink(kCategoryTitles[c], categoryPages[c], kCategoryHelp[c], nullptr);

  ui::Menu& m = ui::page(pageIndex);
  m.addList("Weather", &s.listSelection, labels,
            "Sets the weather at once, clouds and all, and it stays: the weather cycle waits.",
            [] {
              const std::vector<int>& list = mainList();
              const int sel = g_state.listSelection;
              if (sel >= 0 && sel < (int)list.size()) setWeather(list[(size_t)sel]);
            })
      .quietRestore();
  m.addLink("More Weather Types", more, "Every other weather type of the game: classic, seasonal and mission weathers.",
            nullptr);
  m.addToggle("Keep This Weather", &s.keep,
              "Also stops the game's weather updates, and puts the weather back at once if a mission or script "
              "changes it.",
              keepChanged);
  std::vector<std::string> rain, wind, snow;
  for (const Rain& r : kRain) rain.push_back(r.label);
  for (const Wind& w : kWind) wind.push_back(w.label);
  for (const Snow& x : kSnow) snow.push_back(x.label);
  m.addList("Rain", &s.rain, rain, "Rain on top of any weather. Weather Decides hands it back. Rain and Snow take turns.",
            rainChanged)
      .experimental();
  m.addList("Wind", &s.wind, wind, "Wind speed: trees, flags, waves. Weather Decides hands it back.", [] {
    const int w = g_state.wind;
    // Entry 0 sends -1, which gives the wind back to the game.
    if (w >= 0 && w < 6) setWind(kWind[w].value);
  });
  m.addList("Snow", &s.snowList, snow,
            "GTA VI has no falling snow, so this uses its hail effect (white flakes) on a rainy sky, with snow on cars "
            "and grass. Off restores the weather.",
            [] {
              if (g_state.snowList != 0)
                snowOn(g_state.snowList);
              else
                snowOff();
            })
      .experimental();
  // Entry 4 of kSnow is Heavy. snowOn also moves the Snow row there, so Off on that row ends it.
  m.addAction("Snow Day", "Heavy snow, straight away.", [] { snowOn(4); }).experimental();
  m.addAction("Lightning Strike", "A lightning flash and thunder, now.", [] { game::invokeNative(kLightning); });
  m.addAction("Back to Normal Weather", "Hands the weather, rain, wind and snow back to the game.", backToNormal);
  m.addInfo("Current Weather", "What the game shows now (previous -> next while it changes).", currentWeatherText);
}

}  // namespace weather
