// Blips on the game's own minimap for the scanned peds and vehicles, nine
// looks, and minimap_blips.txt, by which the next copy of the menu in the
// same game run removes the blips a copy that went without its undo chain
// left behind.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"

namespace visuals {

namespace {
// Six new blips per update spread the creation: 32 wanted ones take six updates. The count
// includes failed attempts.
constexpr size_t kBlipsMost = 70, kNewPerUpdate = 6, kLookCacheMost = 64, kBackoffMost = 256, kRefusedMost = 128;
constexpr size_t kMovesPerFrame = 32;

// Finding a vehicle's look asks the game about its driver, so the answer is kept for a second.
struct LookCacheEntry {
  Entity vehicle;
  int look = 5;
  double nextCheck = 0.0;
};
struct Backoff {
  Entity entity;
  double retryAt = 0.0;
  int failures = 0;
};

// The records own their blip ids. Whoever drops one must first remove its blip, or it stays on the
// map with nothing left that knows its id.
std::vector<Blip> g_blips;
std::vector<WantedBlip> g_wanted;
std::deque<LookCacheEntry> g_lookCache;
std::deque<Backoff> g_backoff;
std::deque<Entity> g_refused;
bool g_leftoverDone = false, g_missingLogged = false, g_fileStale = false;
double g_nextLog = 0.0, g_nextWrite = 0.0;
int32_t g_sizeApplied = 100;
// A count is never -1, so the first comparison in logCounts always finds a difference.
int g_lastCounts[kLookCount] = {-1};

// Indexed by look number, in the same order as the looks setting. Look 9 from blipLookOf means no
// blip and has no entry.
const char* const kLookLabels[kLookCount] = {"People", "Police", "Hostile", "Bodyguards", "Dead",
                                             "Vehicles", "Police Vehicles", "Hostile Vehicles", "Wrecked Vehicles"};

// A name written as 0x followed by hex digits is taken as the hash itself; other names are hashed.
uint32_t hashOf(const char* name) {
  if (!name) return 0;
  if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) return (uint32_t)strtoul(name + 2, nullptr, 16);
  return util::joaat(name);
}
// A cached 0 means not computed yet. The index isn't checked here; wantBlip clamps it beforehand.
uint32_t styleHash(int style) {
  static uint32_t cache[kStyleCount] = {};
  if (!cache[style]) cache[style] = hashOf(BLIP_STYLES[style].gameName);
  return cache[style];
}
uint32_t iconHash(int icon) {
  static uint32_t cache[kIconCount] = {};
  if (!cache[icon] && BLIP_ICONS[icon].gameName) cache[icon] = hashOf(BLIP_ICONS[icon].gameName);
  return cache[icon];
}
const uint32_t kPulseHash = util::joaat("blip_modifier_pulse_forever");

bool (*g_nativesCheck)() = nullptr;
bool nativesThere() { return g_nativesCheck ? g_nativesCheck() : engine::blipNativesAvailable(); }

std::wstring blipFile() { return util::dataFolder() + L"minimap_blips.txt"; }

// Up to 19 digits can't overflow, as the largest such number is still below 2^64. On failure the
// output stays untouched.
bool parseDecimal(const std::string& text, unsigned long long* out) {
  if (text.empty() || text.size() > 19) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  *out = v;
  return true;
}

Backoff* findBackoff(const Entity& e) {
  for (Backoff& b : g_backoff)
    if (b.entity == e) return &b;
  return nullptr;
}
bool refused(const Entity& e) { return std::find(g_refused.begin(), g_refused.end(), e) != g_refused.end(); }
bool hasRecord(const Entity& e) {
  for (const Blip& b : g_blips)
    if (b.entity == e) return true;
  return false;
}

// Removes record i: the last record takes its place.
void removeRecord(size_t i) {
  // The blip has to go before the last record is copied over it, or its id would be lost. For the
  // last record the copy is onto itself, and pop_back then drops it.
  engine::removeBlip(&g_blips[i].blipId);
  g_blips[i] = g_blips.back();
  g_blips.pop_back();
  g_fileStale = true;
}

// A coordinate blip with the wanted look's sprite and the set size; 0 when
// the game gave none.
int makeBlip(const WantedBlip& w) {
  const int blip = engine::addBlipForCoords(engine::entityCoords(w.entity), w.styleHash);
  if (blip == 0) return 0;
  engine::setBlipSprite(blip, w.spriteHash);
  // The size is a percentage: 130 gives scale 1.3. At 100 the call is skipped.
  if (settings().mmSize != 100) engine::setBlipScale(blip, settings().mmSize / 100.0f);
  return blip;
}

// Tries to attach the blip to a living entity so that the game moves it, and falls back to a blip
// whose coordinates the menu sets.
void addBlipFor(const WantedBlip& w, double now) {
  int blip = makeBlip(w);
  if (blip == 0) {
    backOff(w.entity, now);
    return;
  }
  bool attached = false;
  if (w.alive && !refused(w.entity)) {
    attached = true;
    // The call gets the id's address and may leave the blip gone. In that case a new coordinate
    // blip is made; either way the entity is remembered, so that attaching isn't tried on it again
    // while it is on that list.
    if (!engine::attachBlipToEntity(&blip, w.entity)) {
      if (!engine::blipExists(blip)) {
        blip = makeBlip(w);
        if (blip == 0) {
          backOff(w.entity, now);
          return;
        }
      }
      markAttachRefused(w.entity);
      attached = false;
    }
  }
  // Comes after the attach step, because that may have replaced the blip and a modifier set
  // earlier would be lost with it.
  if (w.pulse) engine::addBlipModifier(blip, kPulseHash);
  // The last field marks blips that moveFollowingBlips has to move each frame: living but not
  // attached. Dead ones get new coordinates only in updateMinimapBlips.
  g_blips.push_back({w.entity, blip, w.lookKey, attached, !attached && w.alive});
  g_fileStale = true;
}

// Logs only changed counts and at most every 5 s. A change within the pause isn't stored, so it is
// still noticed afterwards if it lasts.
void logCounts(double now) {
  if (now < g_nextLog) return;
  int counts[kLookCount] = {};
  for (const WantedBlip& w : g_wanted) ++counts[w.look];
  if (std::equal(counts, counts + kLookCount, g_lastCounts)) return;
  std::copy(counts, counts + kLookCount, g_lastCounts);
  g_nextLog = now + 5.0;
  std::string list;
  for (int i = 0; i < kLookCount; ++i)
    if (counts[i]) list += util::format("%s%s %d", list.empty() ? "" : ", ", kLookLabels[i], counts[i]);
  if (list.empty()) list = "none wanted";
  int moved = 0;
  for (const Blip& b : g_blips)
    if (!b.attached) ++moved;
  util::log("visuals: minimap blips: %s (%d on the map, %d moved by Lumicade)", list.c_str(), (int)g_blips.size(),
            moved);
}
}  // namespace

std::vector<Blip>& blips() { return g_blips; }
void useBlipNativesCheck(bool (*check)()) { g_nativesCheck = check; }
std::vector<WantedBlip>& wantedBlips() { return g_wanted; }
bool& leftoverChecked() { return g_leftoverDone; }

// Folds style, sprite and pulse into one number with the FNV-1a constants, a whole word at a time.
// A record whose key differs from the wanted one is removed and made anew.
uint64_t lookKeyOf(uint32_t style, uint32_t sprite, bool pulse) {
  uint64_t k = 0xCBF29CE484222325ull;
  for (uint32_t w : {style, sprite, (uint32_t)(pulse ? 1 : 0)}) k = (k ^ w) * 0x100000001B3ull;
  return k;
}

// The order decides: a wreck comes before its driver, a hostile driver before a police one, and
// only then does the vehicle's name count. The player as driver is passed over, and a dead driver
// gives 9, for which no blip is made.
int blipLookOf(const VehicleRecord& vehicle, const Entity& player, double now) {
  if (engine::isDead(vehicle.entity) && engine::entityHealth(vehicle.entity) <= 0) return 8;
  const Entity driver = engine::pedInSeat(vehicle.entity, -1);
  if (!driver.zero() && driver != player) {
    if (engine::isDeadOrDowned(driver)) return 9;
    if (isHostile(driver, player, now)) return 7;
    if (classifyPed(engine::entityModel(driver), driver).category == 0) return 6;
  }
  // Only emergency vehicles are searched by name, since the category holds more than police:
  // "Sheriff Cruiser" gives 6, "Ambulance" gives 5.
  if (vehicle.category != 4) return 5;
  const std::string name = util::toLower(vehicle.name);
  for (const char* word : {"police", "polic", "sheriff", "trooper", "fbi", "swat", "ranger", "cop"})
    if (name.find(word) != std::string::npos) return 6;
  return 5;
}

void wantBlip(const Entity& entity, int look, int vehicleCategory) {
  const BlipLook& l = settings().looks[look];
  WantedBlip w;
  w.entity = entity;
  w.look = look;
  w.styleHash = styleHash(std::max(0, std::min(l.style, kStyleCount - 1)));
  // Icon 3 has no fixed sprite but follows the vehicle category: 3 a boat, 2 a plane, anything
  // else a car.
  if (l.icon == 3)
    w.spriteHash = util::joaat(vehicleCategory == 3 ? "blip_boat" : vehicleCategory == 2 ? "blip_plane" : "blip_car");
  else
    w.spriteHash = iconHash(std::max(0, std::min(l.icon, kIconCount - 1)));
  w.pulse = l.pulse;
  // Looks 4 and 8 are dead peds and wrecks. Their blips are neither attached nor moved each frame.
  w.alive = look != 4 && look != 8;
  w.lookKey = lookKeyOf(w.styleHash, w.spriteHash, w.pulse);
  g_wanted.push_back(w);
}

// The wait grows by 2 s per failure, 2, 4, 6 and so on, and stays at 30 s from the fifteenth on. A
// success doesn't delete the entry, so a later failure goes on counting from there.
void backOff(const Entity& entity, double now) {
  if (Backoff* b = findBackoff(entity)) {
    ++b->failures;
    b->retryAt = now + std::min(2.0 * b->failures, 30.0);
    return;
  }
  if (g_backoff.size() >= kBackoffMost) g_backoff.pop_front();
  g_backoff.push_back({entity, now + 2.0, 1});
}

void markAttachRefused(const Entity& entity) {
  if (refused(entity)) return;
  // Entities that no longer exist make room first. Only if all 128 still exist is the oldest
  // dropped, which may then be tried for attaching again.
  if (g_refused.size() >= kRefusedMost) {
    g_refused.erase(std::remove_if(g_refused.begin(), g_refused.end(),
                                   [](const Entity& e) { return !engine::entityExists(e); }),
                    g_refused.end());
    if (g_refused.size() >= kRefusedMost) g_refused.pop_front();
  }
  g_refused.push_back(entity);
}

// Works in three steps: list the blips wanted now, remove or keep the existing ones by that list,
// then make those still lacking. Relies on the records of a scan just done.
void updateMinimapBlips(double now) {
  const Settings& s = settings();
  if (!nativesThere()) {
    if (!g_missingLogged) {
      g_missingLogged = true;
      util::log("visuals: minimap blips need natives this game build doesn't have; off");
    }
    return;
  }
  // Must run before any blip is made, because the next write of the file would replace the ids the
  // earlier copy left.
  if (!g_leftoverDone) removeLeftoverBlips();
  // The size isn't part of the look key, so the comparison further down wouldn't notice a change.
  // All blips are removed and come back at the new size over the next updates.
  if (s.mmSize != g_sizeApplied) {
    removeAllBlips();
    g_sizeApplied = s.mmSize;
  }
  const Entity player = engine::playerPed(), playerVehicle = engine::playerVehicle();
  g_wanted.clear();
  // Two passes share one quota, so that hostile peds, guards and police aren't crowded out by
  // nearer civilians. With 20 allowed, 5 hostile and 30 civilians give the 5 and the nearest 15.
  if (s.mmPeds) {
    int taken = 0;
    const std::vector<PedRecord>& list = pedBlipCandidates();
    for (const PedRecord& r : list) {
      if (taken >= s.mmMaxPeds) break;
      if (r.dead) continue;
      const int look = r.hostile ? 2 : r.category == 6 ? 3 : r.category == 0 ? 1 : -1;
      if (look < 0) continue;
      wantBlip(r.entity, look, 0);
      ++taken;
    }
    for (const PedRecord& r : list) {
      if (taken >= s.mmMaxPeds) break;
      if (!r.dead && (r.hostile || r.category == 6 || r.category == 0)) continue;
      wantBlip(r.entity, r.dead ? 4 : 0, 0);
      ++taken;
    }
  }
  if (s.mmVehicles) {
    int taken = 0;
    const float reach = (float)RANGES[std::max(0, std::min(s.mmRange, 3))];
    for (const VehicleRecord& v : vehicles()) {
      // Leaving the loop at the first vehicle out of reach is right only because the list is
      // sorted by distance. The list may reach further than the blips, as it also serves other
      // overlays.
      if (v.distance > reach || taken >= s.mmMaxVehicles) break;
      if (v.entity == playerVehicle) continue;
      int look = -1;
      for (LookCacheEntry& c : g_lookCache)
        if (c.vehicle == v.entity) {
          if (c.nextCheck > now) look = c.look;
          else {
            // An expired entry is renewed in place, so a vehicle never has two entries.
            look = c.look = blipLookOf(v, player, now);
            c.nextCheck = now + 1.0;
          }
          break;
        }
      if (look < 0) {
        look = blipLookOf(v, player, now);
        if (g_lookCache.size() >= kLookCacheMost) g_lookCache.pop_front();
        g_lookCache.push_back({v.entity, look, now + 1.0});
      }
      // Skipped vehicles don't use up the quota, so the next nearest one takes their place.
      if (look == 9 || (look == 8 && !s.mmWrecks)) continue;
      wantBlip(v.entity, look, v.category);
      ++taken;
    }
  }
  bool removed = false;
  for (size_t i = 0; i < g_blips.size();) {
    Blip& b = g_blips[i];
    const WantedBlip* want = nullptr;
    for (const WantedBlip& w : g_wanted)
      if (w.entity == b.entity) {
        want = &w;
        break;
      }
    // Same entity and same look: the blip stays, provided the game still has it.
    if (want && want->lookKey == b.lookKey) {
      if (engine::blipExists(b.blipId)) {
        if (!b.attached) engine::setBlipCoords(b.blipId, engine::entityCoords(b.entity));
        ++i;
        continue;
      }
      // The blip vanished although it was wanted. If it was attached to an entity that still
      // exists, it is made again in this update without attaching; otherwise the entity has to
      // wait.
      if (b.attached && engine::entityExists(b.entity))
        markAttachRefused(b.entity);
      else
        backOff(b.entity, now);
    }
    // i isn't advanced, so the record moved here is checked next. A mere change of look sets no
    // wait, so the new blip can follow in the same update.
    removeRecord(i);  // the last record now stands at i
    removed = true;
  }
  size_t made = 0;
  for (const WantedBlip& w : g_wanted) {
    if (made >= kNewPerUpdate || g_blips.size() >= kBlipsMost) break;
    if (hasRecord(w.entity)) continue;
    const Backoff* b = findBackoff(w.entity);
    if (b && b->retryAt > now) continue;
    if (!engine::entityExists(w.entity)) continue;
    ++made;
    addBlipFor(w, now);
  }
  logCounts(now);
  // A removal is written at once, so that an id the game hands out again is
  // never in the file; additions wait for the 5 s rhythm.
  if (g_fileStale && (removed || now >= g_nextWrite)) {
    writeBlipFile();
    g_nextWrite = now + 5.0;
  }
}

void moveFollowingBlips() {
  size_t moved = 0;
  for (const Blip& b : g_blips) {
    // The limit bounds the calls per frame. Blips beyond it get their coordinates at the next
    // updateMinimapBlips.
    if (moved >= kMovesPerFrame) break;
    if (!b.follows) continue;
    engine::setBlipCoords(b.blipId, engine::entityCoords(b.entity));
    ++moved;
  }
}

// Also forgets waits, cached looks and refused attachments, so every entity gets a fresh try. tick
// calls this every frame while no living ped is settled, so the file is written only if there were
// blips.
void removeAllBlips() {
  const bool any = !g_blips.empty();
  for (Blip& b : g_blips) engine::removeBlip(&b.blipId);
  g_blips.clear();
  g_backoff.clear();
  g_lookCache.clear();
  g_refused.clear();
  if (any) writeBlipFile();
}

void shutdownBlips() {
  // The chain runs on the game thread: this copy's blips go with it (a
  // reload with no next copy leaves none on the minimap), and the file then
  // lists none. The next copy's leftover check stays for a copy that ended
  // without its chain.
  if (g_blips.empty() && !g_fileStale) return;
  for (Blip& b : g_blips) engine::removeBlip(&b.blipId);
  g_blips.clear();
  writeBlipFile();
}

// The first line is the process id, the second the session, then one blip id per line.
// removeLeftoverBlips reads by these positions, so both must change together.
void writeBlipFile() {
  std::string text = util::format("%lu\n", (unsigned long)GetCurrentProcessId());
  text += "session=" + util::sessionId() + "\n";
  for (const Blip& b : g_blips) text += util::format("%d\n", b.blipId);
  util::writeFileNow(blipFile(), text);
  g_fileStale = false;
}

void removeLeftoverBlips() {
  g_leftoverDone = true;
  const std::vector<std::string> lines = util::readLines(blipFile());
  unsigned long long pid = 0;
  // Blip ids mean something only within the game run that gave them. With another process id or
  // session nothing is removed, as the same number could now be a different blip.
  if (lines.size() < 2 || !parseDecimal(lines[0], &pid) || pid != GetCurrentProcessId() ||
      lines[1] != "session=" + util::sessionId())
    return;
  int count = 0;
  for (size_t i = 2; i < lines.size(); ++i) {
    unsigned long long id = 0;
    // The upper bound keeps the conversion to int from overflowing; unreadable lines and 0 are
    // skipped.
    if (!parseDecimal(lines[i], &id) || id == 0 || id > 0x7FFFFFFF) continue;
    int slot = (int)id;
    if (!engine::blipExists(slot)) continue;
    engine::removeBlip(&slot);
    ++count;
  }
  if (count > 0) util::log("visuals: removed %d minimap blips left by the copy before a reload", count);
  writeBlipFile();
}

// Only forgets the records; no blip is removed from the game. The counts return to their starting
// state with -1 in front, so the next log isn't held back as unchanged.
void resetBlipsForTests() {
  g_blips.clear();
  g_wanted.clear();
  g_lookCache.clear();
  g_backoff.clear();
  g_refused.clear();
  g_leftoverDone = g_missingLogged = g_fileStale = false;
  g_nextLog = g_nextWrite = 0.0;
  g_sizeApplied = 100;
  g_nativesCheck = nullptr;
  std::fill(g_lastCounts, g_lastCounts + kLookCount, 0);
  g_lastCounts[0] = -1;
}

}  // namespace visuals
