/*
 * Plays the story's persistent characters: a fixed table of records, each tied to a ped, a model
 * and some flags, which the natives look up by id, by handle or by ped. Forced spawns and despawns
 * are only scheduled by native(); frame() carries them out when their frame comes. What is not
 * known here passes on to the bodies namespace, for natives as well as settings and change keys.
 * One non-recursive mutex guards the table, and it is often held while bodies takes its own, so
 * that order must be kept. frame() also watches a log file for the text that ends the run.
 */
#include "testgame/world_custody.h"

#include "testgame/callargs.h"
#include "testgame/context.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "testgame/entities.h"
#include "testgame/world_bodies.h"
#include "settingvalue.h"

namespace custody {
namespace {
using settingvalue::flag;
constexpr uint64_t kGetPersistent = 0xCFF4391AEED220A9ull;
constexpr uint64_t kCreatePersistent = 0x9A7C26AEB0891C98ull;
constexpr uint64_t kPedOfRecord = 0x9351E011CE38F58Eull;
constexpr uint64_t kRecordOfPed = 0xC2AFEF69CD5E1C47ull;
constexpr uint64_t kCharacterHash = 0xE14D40F7F7B2B95Dull;
constexpr uint64_t kModelName = 0x39FE8C2E5FF208F9ull;
constexpr uint64_t kPlayerCharacter = 0x6BB683FC651CCE47ull;
constexpr uint64_t kSecondaryPlayerPed = 0xDA47D31E9BE29968ull;
constexpr uint64_t kScreenFaded = 0x20D007B80AB8D37Full;
constexpr uint64_t kSwitchActive = 0xAD6886E212DF34E0ull;
constexpr uint64_t kIsValid = 0x6ECCAA0C7FF20C03ull;
constexpr uint64_t kIsDead = 0x59F8BD2814674C73ull;
constexpr uint64_t kRevive = 0x687EADEAB6573D32ull;
constexpr uint64_t kForceSpawn = 0x88668B8DF3523C56ull;
constexpr uint64_t kForceDespawn = 0x093C2D7884DFB077ull;

// A record's ped comes from one of two places: the world's story ped while onStoryPed is set, else
// the ped field. Use pedOf() to read it, as the ped field is zero for a record on the story ped.
struct Record {
  uint32_t id;
  uint64_t builtIn;
  bool valid;       // the game has the record (VI_GET_PERSISTENT_CHARACTER gives it)
  bool absent = false;  // the story has no such character now: none can be made
  bool onStoryPed;  // its ped is the ped the player started in
  world::Entity ped;
  uint64_t model;  // the model name the record holds
  bool dead = false;
  bool broken = false;  // _IS_PERSISTENT_CHARACTER_VALID says no
  // A scheduled frame also marks the request as outstanding, so it must go back to -1 once carried
  // out.
  int64_t spawnAt = -1, despawnAt = -1;  // frames a forced spawn or despawn lands (-1 none)
  int spawns = 0, despawns = 0;
};

struct Settings {
  bool none = false, model32 = false, faded = false, switching = false;
  bool noReverse = false;  // ped-to-record gives nothing
  int64_t spawnFrames = 3, despawnFrames = 2;  // -1: never
  float spawnAway = 2.0f;                      // metres from the player along +y
};

std::mutex mutex;
Settings settings;
std::string endAtLog;
bool ended = false;
// The two leads and the 20 other characters, 22 in all.
constexpr size_t kRecords = 2 + sizeof kOtherCharacters / sizeof kOtherCharacters[0];
// The index matters: 0 is Jason, 1 is Lucia and the others follow in kOtherCharacters order.
// Handles are built from the index, and several places tell a lead by an index below 2.
Record records[kRecords];
uint64_t asks[kRecords];  // record lookups by id, for the dump
int64_t nowFrame = 0;     // the frame story::frame last started

// The initializers are positional and follow the order of Record's fields, so a field added in the
// middle shifts them. The later fields fall back to their defaults, which clears the counters and
// any scheduled spawn.
void startRecords() {
  records[0] = Record{kJason, kJasonModel, true, false, true, {0, 0}, kJasonModel};
  records[1] = Record{kLucia, kLuciaModel, true, false, false, {0, 0}, kLuciaModel};
  for (size_t i = 2; i < kRecords; ++i) {
    const uint32_t id = kOtherCharacters[i - 2];
    records[i] = Record{id, characterModel(id), false, true, false, {0, 0}, characterModel(id)};
  }
}
// Fills the table during static initialization, so lookups work without a reset() first.
struct Start {
  Start() { startRecords(); }
} start;

bool same(const world::Entity& x, const world::Entity& y) { return x.a == y.a && x.b == y.b; }
// Finds a record whether or not it is valid; callers check valid or absent themselves where it
// matters.
Record* byId(uint32_t id) {
  for (Record& r : records)
    if (r.id == id) return &r;
  return nullptr;
}
// The first word comes from the record's place in the table and the second is its id: Lucia at
// index 1 gets 0x7EC0000000000002. The reference must be to an element of records, since a copy
// would give a meaningless index.
world::Entity handleOf(const Record& r) { return {0x7EC0000000000001ull + (uint64_t)(&r - records), r.id}; }
// Skips records that are not valid, so a handle stops resolving when its record is made absent.
Record* byHandle(const world::Entity& e) {
  for (Record& r : records)
    if (r.valid && same(handleOf(r), e)) return &r;
  return nullptr;
}
// Gives zero for a ped that no longer exists, so callers can take a nonzero result as a ped in the
// world even if the record still holds an old handle.
world::Entity pedOf(const Record& r) {
  const world::Entity p = r.onStoryPed ? world::storyPed() : r.ped;
  return (p.a || p.b) && entities::exists(p) ? p : world::Entity{0, 0};
}

using callargs::arg;
using callargs::put;
void putEntity(NativeContext* c, const world::Entity& e) {
  put(c, 0, e.a);
  put(c, 1, e.b);
}

// Lucia's ped beside the player (made when she has none in the world).
world::Entity bringLucia() {
  // Callers already hold the mutex, so this must not lock it again.
  Record& r = records[1];
  const world::Entity have = pedOf(r);
  if (have.a || have.b) return have;
  float p[4] = {};
  entities::position(world::player(), p);
  // Three metres along +x, apart from the spawnAway setting, which spawn() applies along +y.
  const float at[3] = {p[0] + 3.0f, p[1], p[2]};
  r.ped = entities::create(entities::kPed, kLuciaModel, at, 90.0f, 1.0f);
  r.onStoryPed = false;
  r.valid = true;
  entities::setVisible(r.ped, true);
  entities::with(r.ped, [](entities::State& s) { s.population = 0; });
  return r.ped;
}

// A fresh ped of the record's model, spawnAway metres from the player.
void spawn(Record& r) {
  // Measured from the player at the moment of the spawn, not from where the player was when it was
  // asked for.
  float p[4] = {};
  entities::position(world::player(), p);
  const float at[3] = {p[0], p[1] + settings.spawnAway, p[2]};
  r.ped = entities::create(entities::kPed, r.model, at, 0.0f, 1.0f);
  r.onStoryPed = false;
  r.dead = false;
  ++r.spawns;
  entities::setVisible(r.ped, true);
  entities::with(r.ped, [](entities::State& st) { st.population = 0; });
}
void despawn(Record& r) {
  ++r.despawns;
  // The story ped belongs to the world, so it is marked gone there; a ped made here is removed
  // from the entity table. Either way the record ends with no ped, and a later spawn can give it a
  // new one.
  if (r.onStoryPed)
    world::setStoryGone(true);
  else
    entities::remove(r.ped);
  r.onStoryPed = false;
  r.ped = {0, 0};
}
bool pedDead(const world::Entity& ped) {
  bool dead = false;
  entities::with(ped, [&](entities::State& st) { dead = st.dead; });
  return dead;
}

}  // namespace

bool native(uint64_t id, NativeContext* c) {
  // Held through the call to bodies::native at the end. The functions that lock this mutex must
  // not be called from inside the switch, or the thread would lock it twice.
  std::lock_guard<std::mutex> lock(mutex);
  switch (id) {
    case kGetPersistent:
    case kCreatePersistent: {
      Record* r = byId((uint32_t)arg(c, 0));
      // Counted even when the answer is going to be zero, so the dump shows lookups of absent
      // characters too.
      if (r) ++asks[r - records];
      // Creating validates a record unless it is absent or perschar-none is set; it does not bring
      // in a ped.
      if (r && !settings.none && !r->absent && id == kCreatePersistent) r->valid = true;
      putEntity(c, r && r->valid && !settings.none ? handleOf(*r) : world::Entity{0, 0});
      return true;
    }
    case kPedOfRecord: {
      const Record* r = byHandle({arg(c, 0), arg(c, 1)});
      putEntity(c, r ? pedOf(*r) : world::Entity{0, 0});
      return true;
    }
    case kRecordOfPed: {
      const world::Entity ped{arg(c, 0), arg(c, 1)};
      world::Entity out{0, 0};
      for (const Record& r : records) {
        // With perschar-no-reverse set the loop ends before its first comparison, and the result
        // stays zero.
        if (settings.noReverse) break;
        const world::Entity p = pedOf(r);
        if (r.valid && (p.a || p.b) && same(p, ped)) out = handleOf(r);
      }
      putEntity(c, out);
      return true;
    }
    case kCharacterHash: {
      const Record* r = byHandle({arg(c, 0), arg(c, 1)});
      put(c, 0, r ? r->id : 0);
      return true;
    }
    case kModelName: {
      const Record* r = byId((uint32_t)arg(c, 0));
      // Looked up by id and not by handle, so a character that is not valid but not absent still
      // gives its model name.
      const uint64_t m = r && !settings.none && !r->absent ? r->model : 0;
      // For example, Jason's built-in 0xFBF1DAE41545B75D becomes 0x1545B75D.
      put(c, 0, settings.model32 ? (m & 0xFFFFFFFFull) : m);
      return true;
    }
    case kPlayerCharacter: {
      uint32_t who = 0;
      // Stays 0 when no valid record's ped is the current player.
      for (const Record& r : records)
        if (r.valid && same(pedOf(r), world::player())) who = r.id;
      put(c, 0, who);
      return true;
    }
    case kSecondaryPlayerPed: {
      // The story character in the world that the player is not.
      world::Entity out{0, 0};
      // The braces make copies of the two records. That works for pedOf(), but handleOf() needs
      // the real table element and must not be used on r here. Jason is tried first and the first
      // match is kept.
      for (const Record& r : {records[0], records[1]}) {
        const world::Entity p = pedOf(r);
        if (r.valid && (p.a || p.b) && !same(p, world::player()) && !(out.a || out.b)) out = p;
      }
      putEntity(c, out);
      return true;
    }
    case kIsValid: {
      const Record* r = byHandle({arg(c, 0), arg(c, 1)});
      put(c, 0, r && r->valid && !r->broken ? 1 : 0);
      return true;
    }
    case kIsDead: {
      const Record* r = byHandle({arg(c, 0), arg(c, 1)});
      // Death can come from the record's own flag, set by setDead(), or from its ped's state, so
      // either one is enough.
      put(c, 0, r && (r->dead || pedDead(pedOf(*r))) ? 1 : 0);
      return true;
    }
    case kRevive: {
      Record* r = byHandle({arg(c, 0), arg(c, 1)});
      if (!r) return true;
      // Both sources of death are cleared, because the dead check reads both; clearing one alone
      // could leave the character dead.
      r->dead = false;
      entities::with(pedOf(*r), [](entities::State& st) {
        st.dead = false;
        st.health = st.maxHealth;
      });
      return true;
    }
    case kForceSpawn: {
      Record* r = byHandle({arg(c, 0), arg(c, 1)});
      const world::Entity have = r ? pedOf(*r) : world::Entity{0, 0};
      // Needs a record with no live ped and no spawn already waiting, so repeated calls do not
      // push the frame back. With the default 3, a call in frame 100 lands in frame(103). A
      // setting of -1 schedules nothing.
      if (r && !have.a && !have.b && r->spawnAt < 0 && settings.spawnFrames >= 0)
        r->spawnAt = nowFrame + settings.spawnFrames;
      return true;
    }
    case kForceDespawn: {
      Record* r = byHandle({arg(c, 0), arg(c, 1)});
      const world::Entity have = r ? pedOf(*r) : world::Entity{0, 0};
      // The mirror of the forced spawn: it needs a live ped and no despawn already waiting.
      if (r && (have.a || have.b) && r->despawnAt < 0 && settings.despawnFrames >= 0)
        r->despawnAt = nowFrame + settings.despawnFrames;
      return true;
    }
    case kScreenFaded:
    case kSwitchActive: {
      // Set here: true; else the other pieces of the world answer.
      const bool on = id == kScreenFaded ? settings.faded : settings.switching;
      if (on) put(c, 0, 1);
      return on;
    }
    default:
      return bodies::native(id, c);
  }
}

int configure(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex);
  if (key == "perschar-none" || key == "perschar-model32" || key == "screen-faded" || key == "switch-active" ||
      key == "perschar-no-reverse") {
    // Picks the setting to write, with switch-active as the last case. A key added to the
    // condition above needs its own branch here, or it would change that flag.
    bool& b = key == "perschar-none"        ? settings.none
              : key == "perschar-no-reverse" ? settings.noReverse
              : key == "perschar-model32" ? settings.model32
              : key == "screen-faded"     ? settings.faded
                                          : settings.switching;
    return flag(value, &b) ? 1 : -1;
  }
  if (key == "end-at-log") {
    if (value.empty()) return -1;
    endAtLog = value;
    return 1;
  }
  if (key == "perschar-jason-valid" || key == "perschar-lucia-valid") {
    bool ok = true;
    if (!flag(value, &ok)) return -1;
    // Only the validity answer changes: the record keeps its handle and ped and can still be
    // looked up.
    records[key == "perschar-jason-valid" ? 0 : 1].broken = !ok;
    return 1;
  }
  if (key == "spawn-frames" || key == "despawn-frames") {
    char* end = nullptr;
    const long long n = strtoll(value.c_str(), &end, 10);
    // A nonzero *end means trailing text, so "3x" is refused, as is an empty value, which strtoll
    // would read as 0.
    if (value.empty() || *end || n < -1) return -1;
    (key == "spawn-frames" ? settings.spawnFrames : settings.despawnFrames) = n;
    return 1;
  }
  if (key == "spawn-away") {
    char* end = nullptr;
    const double d = strtod(value.c_str(), &end);
    if (value.empty() || *end) return -1;
    settings.spawnAway = (float)d;
    return 1;
  }
  if (key == "perschar-jason-model" || key == "perschar-lucia-model") {
    char* end = nullptr;
    const uint64_t m = strtoull(value.c_str(), &end, 16);
    if (value.empty() || *end) return -1;
    // Affects the model name answers and later spawns; a ped already in the world keeps the model
    // it was made with.
    records[key == "perschar-jason-model" ? 0 : 1].model = m;
    return 1;
  }
  // Seventeen characters are the nine of "perschar-" plus eight hex digits. The longer and shorter
  // perschar keys are matched above or fall through to bodies.
  if (key.rfind("perschar-", 0) == 0 && key.size() == 17) {
    // perschar-HEXID absent|spawnable|valid, for the characters besides the leads.
    char* end = nullptr;
    const uint32_t id = (uint32_t)strtoul(key.c_str() + 9, &end, 16);
    Record* r = byId(id);
    // The leads have their own keys, so ids at index 0 and 1 are refused along with unknown ones.
    if (*end || !r || r - records < 2) return -1;
    if (value == "absent") {
      // Removed before the record is rebuilt, since the rebuild wipes the handle. It also clears
      // the counters and scheduled frames but keeps the current model.
      if (r->ped.a || r->ped.b) entities::remove(r->ped);
      *r = Record{id, r->builtIn, false, true, false, {0, 0}, r->model};
    } else if (value == "spawnable") {
      r->absent = false;
      r->valid = true;
    } else if (value == "valid") {
      r->absent = false;
      r->valid = true;
      // The ped is made at once, without waiting for frame(), unless the character already has
      // one.
      if (!pedOf(*r).a && !pedOf(*r).b) spawn(*r);
    } else {
      return -1;
    }
    return 1;
  }
  return bodies::configure(key, value);
}

bool isWorldKey(const std::string& key) {
  return key == "lucia" || key == "faded" || key == "switching" || key == "lucia-in" || key == "reload-save" ||
         bodies::isWorldKey(key);
}

bool change(const std::string& key, int64_t value) {
  // Stays held while unknown keys go to bodies::change.
  std::lock_guard<std::mutex> lock(mutex);
  if (key == "lucia") {
    if (value) world::setPlayer(bringLucia());
  } else if (key == "faded") {
    settings.faded = value != 0;
  } else if (key == "switching") {
    settings.switching = value != 0;
  } else if (key == "lucia-in") {
    if (value) bringLucia();
  } else if (key == "reload-save") {
    // The kept story ped is gone; the game spawns Jason afresh where it stood.
    if (value && !same(world::player(), world::storyPed())) {
      // The position is read while the story ped is still there, before it is marked as gone.
      float p[4] = {};
      entities::position(world::storyPed(), p);
      world::setStoryGone(true);
      Record& r = records[0];
      r.ped = entities::create(entities::kPed, r.model, p, 0.0f, 1.0f);
      // Without this, pedOf() would go on asking for the despawned story ped and not find the new
      // one.
      r.onStoryPed = false;
      entities::setVisible(r.ped, true);
    }
  } else {
    return bodies::change(key, value);
  }
  return true;
}

void frame(int64_t f) {
  // Runs before the lock and before the records, so a body switch due in this frame lands first
  // and a spawn is placed beside the new player.
  bodies::frame(f);
  {
    std::lock_guard<std::mutex> lock(mutex);
    nowFrame = f;
    for (Record& r : records) {
      // Despawns go before spawns within a record, so when both are due in one frame the old ped
      // leaves and a new one can take its place.
      if (r.despawnAt >= 0 && nowFrame >= r.despawnAt) {
        r.despawnAt = -1;
        despawn(r);
      }
      if (r.spawnAt >= 0 && nowFrame >= r.spawnAt) {
        r.spawnAt = -1;
        // Looked up again because a ped may have been brought in between the request and its due
        // frame; a second one would leave the first without a record.
        const world::Entity have = pedOf(r);
        if (!have.a && !have.b) spawn(r);
      }
    }
  }
  // The log is read from the start each time, so it is looked at in every tenth frame and no more
  // once the text has been found.
  if (endAtLog.empty() || ended || f % 10) return;
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, n);
  // Swaps the program's file name for the log's path, so C:\Game\app.exe gives
  // C:\Game\mods\Torvalen.log. With no separator, npos + 1 wraps to 0 and the path becomes
  // relative.
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"mods\\Torvalen.log";
  FILE* file = _wfopen(path.c_str(), L"rb");
  // A log that cannot be opened is no error; a later frame tries again.
  if (!file) return;
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  fclose(file);
  // Searched as one string after reading, so text that straddles two 4096-byte chunks is still
  // found.
  ended = text.find(endAtLog) != std::string::npos;
}

bool endNow() { return ended; }

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  settings = Settings{};
  startRecords();
  for (uint64_t& a : asks) a = 0;
  // Jason's record is on the story ped again, so that ped must exist again for pedOf() to find it.
  world::setStoryGone(false);
  bodies::reset();
}

world::Entity bringIn(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex);
  // Lucia has her own placement and is also made valid; the others go through spawn().
  if (id == kLucia) return bringLucia();
  Record* r = byId(id);
  if (!r) return {0, 0};
  const world::Entity have = pedOf(*r);
  if (have.a || have.b) return have;
  spawn(*r);
  return r->ped;
}

void setDead(uint32_t id, bool dead) {
  std::lock_guard<std::mutex> lock(mutex);
  // Sets the record's flag alone; the ped's own dead state and health are not touched.
  if (Record* r = byId(id)) r->dead = dead;
}

world::Entity characterPed(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex);
  const Record* r = byId(id);
  return r ? pedOf(*r) : world::Entity{0, 0};
}

void setCharacterPed(uint32_t id, const world::Entity& ped) {
  std::lock_guard<std::mutex> lock(mutex);
  Record* r = byId(id);
  if (!r) return;
  // The story ped is kept as a flag with a zero handle, so the record follows whatever the world
  // calls the story ped; another ped is stored as it is.
  r->onStoryPed = same(ped, world::storyPed());
  r->ped = r->onStoryPed ? world::Entity{0, 0} : ped;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  const world::Entity me = world::player(), own = world::storyPed();
  fprintf(f, "custody player %016llX:%016llX story-ped %016llX:%016llX faded %d switching %d\n",
          (unsigned long long)me.a, (unsigned long long)me.b, (unsigned long long)own.a, (unsigned long long)own.b,
          settings.faded ? 1 : 0, settings.switching ? 1 : 0);
  for (const Record& r : records) {
    const world::Entity p = pedOf(r);
    // The other characters only once something asked for them or brought them in.
    if (&r - records >= 2 && r.absent && !asks[&r - records] && !r.spawns) continue;
    fprintf(f, "perschar 0x%08X valid %d ped %016llX:%016llX model 0x%016llX asks %llu\n", r.id, r.valid ? 1 : 0,
            (unsigned long long)p.a, (unsigned long long)p.b, (unsigned long long)r.model,
            (unsigned long long)asks[&r - records]);
    fprintf(f, "perschar 0x%08X dead %d spawns %d despawns %d\n", r.id, r.dead ? 1 : 0, r.spawns, r.despawns);
  }
  bodies::dump(f);
}
}  // namespace custody
