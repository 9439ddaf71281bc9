// Map markers: the game's blips made for plugins; entity-bound ones follow
// their entity every frame, and all go at a plugin reload.
#include <cstring>
#include <vector>

#include "core.h"
#include "plugmem.h"
#include "scripts.h"
#include "spawn.h"

namespace spawn {
namespace {
constexpr uint64_t kBlipAdd = 0x09692FFDAAB262ACull;
constexpr uint64_t kBlipCoords = 0x1DC2B631B0098B0Aull;
constexpr uint64_t kBlipRemove = 0xB8555AB50D3C3625ull;
constexpr uint64_t kBlipName = 0xDDBB343E2839E45Eull;
constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ull;
constexpr uint64_t kEntityCoords = 0x6C660BB25792A0F9ull;

// An entity of {0, 0} marks a fixed marker, which tickMarkers leaves alone.
struct MarkerEntry {
  uint32_t id;
  Entity entity;
};
// Holds only markers made here, so the exports refuse the id of any other blip.
std::vector<MarkerEntry> markers;

bool empty(const Entity& e) { return e.a == 0 && e.b == 0; }

uint64_t* call(uint64_t id, std::initializer_list<uint64_t> words) {
  nativeInit(id);
  for (uint64_t w : words) nativePush64(w);
  return nativeCall();
}

// Packs four floats into two native argument words, two per word with the first in the low half: x
// 1.0 and y 2.0 give xy 0x400000003F800000.
void words(const float* p, uint64_t* xy, uint64_t* zw) {
  memcpy(xy, p, 8);
  memcpy(zw, p + 2, 8);
}

MarkerEntry* find(uint32_t id) {
  for (MarkerEntry& m : markers)
    if (m.id == id) return &m;
  return nullptr;
}

// Only the low byte of the result word is tested, here and in setCoords.
bool exists(const Entity& e) { return (call(kEntityExists, {e.a, e.b})[0] & 0xFF) != 0; }

void coords(const Entity& e, uint64_t* xy, uint64_t* zw) {
  const uint64_t* r = call(kEntityCoords, {e.a, e.b, 0});
  *xy = r[0];
  *zw = r[1];
}

bool setCoords(uint32_t id, uint64_t xy, uint64_t zw) { return (call(kBlipCoords, {id, xy, zw})[0] & 0xFF) != 0; }

// REMOVE_BLIP through a slot; true when the game cleared it.
bool remove(uint32_t id) {
  // The native takes the address of the id and clears the id there when it succeeds, so the id is
  // copied to a local first.
  uint64_t slot = id;
  call(kBlipRemove, {(uint64_t)(uintptr_t)&slot});
  return slot == 0;
}
}  // namespace

// Style 0 selects the default. An id of 0 from the game means failure, and such a marker is not
// recorded.
uint32_t addMarkerAt(const char* name, const float* position, uint32_t style, const Entity& entity) {
  if (style == 0) style = kDefaultStyle;
  uint64_t xy, zw;
  words(position, &xy, &zw);
  const uint32_t id = (uint32_t)call(kBlipAdd, {style, xy, zw})[0];
  if (!id) {
    core::log("%s: the game made no marker for style 0x%08X", name, style);
    return 0;
  }
  markers.push_back({id, entity});
  return id;
}

// Moves each bound marker to its entity's current position.
void tickMarkers() {
  if (!scripts::inScriptContext()) return;
  for (size_t i = 0; i < markers.size(); ++i) {
    MarkerEntry& m = markers[i];
    if (empty(m.entity)) continue;
    if (!exists(m.entity)) {
      // Once the entity is gone the marker stays at its last position as a fixed one, and later
      // ticks skip it.
      m.entity = Entity{0, 0};
      continue;
    }
    uint64_t xy, zw;
    coords(m.entity, &xy, &zw);
    setCoords(m.id, xy, zw);
  }
}

// Outside a script context no native is called and every marker counts as kept by the game. The
// list is emptied in both cases, so ids from before the reload no longer work in the exports.
void clearMarkers() {
  if (markers.empty()) return;
  int kept = 0;
  if (scripts::inScriptContext())
    for (const MarkerEntry& m : markers) kept += remove(m.id) ? 0 : 1;
  else
    kept = (int)markers.size();
  if (kept > 0) core::log("map markers: the game kept %d of %zu on the reload", kept, markers.size());
  markers.clear();
}

size_t markerCount() { return markers.size(); }
}  // namespace spawn

TORVALEN_API uint32_t mapMarkerAdd(const float* position, uint32_t style) {
  if (!scripts::inScriptContext()) return 0;
  if (!position) {
    core::log("mapMarkerAdd: refused: no position given");
    return 0;
  }
  float at[4];
  // The plugin's memory is copied into a local first, so the rest works on values that no longer
  // depend on the plugin's pointer.
  plugmem::in(at, position, sizeof at);
  return spawn::addMarkerAt("mapMarkerAdd", at, style, Entity{0, 0});
}

// The marker starts at the entity's present position, and tickMarkers follows it from there. An
// empty or missing entity gives 0 without a log line.
TORVALEN_API uint32_t mapMarkerAddForEntity(const Entity* entity, uint32_t style) {
  if (!scripts::inScriptContext()) return 0;
  if (!entity) {
    core::log("mapMarkerAddForEntity: refused: no entity given");
    return 0;
  }
  Entity e;
  plugmem::in(&e, entity, sizeof e);
  if (spawn::empty(e) || !spawn::exists(e)) return 0;
  uint64_t xy, zw;
  spawn::coords(e, &xy, &zw);
  float position[4];
  memcpy(position, &xy, 8);
  memcpy(position + 2, &zw, 8);
  return spawn::addMarkerAt("mapMarkerAddForEntity", position, style, e);
}

TORVALEN_API int mapMarkerMove(uint32_t id, const float* position) {
  if (!scripts::inScriptContext()) return 0;
  spawn::MarkerEntry* m = spawn::find(id);
  if (!m) return 0;
  if (!position) {
    core::log("mapMarkerMove: refused: no position given");
    return 0;
  }
  float at[4];
  plugmem::in(at, position, sizeof at);
  // The binding is dropped before the move, or the next tick would put the marker back on its
  // entity. It stays dropped even when the game refuses the new position.
  m->entity = Entity{0, 0};
  uint64_t xy, zw;
  spawn::words(at, &xy, &zw);
  return spawn::setCoords(id, xy, zw) ? 1 : 0;
}

// 1 means that the name was sent; the native's own result is not looked at.
TORVALEN_API int mapMarkerName(uint32_t id, uint32_t name) {
  if (!scripts::inScriptContext() || name == 0) return 0;
  if (!spawn::find(id)) return 0;
  spawn::call(spawn::kBlipName, {id, name});
  return 1;
}

TORVALEN_API int mapMarkerRemove(uint32_t id) {
  if (!scripts::inScriptContext()) return 0;
  if (!spawn::find(id)) return 0;
  // The entry stays listed when the game did not clear the blip, so the plugin can try again and
  // clearMarkers still tries it.
  if (!spawn::remove(id)) return 0;
  for (size_t i = 0; i < spawn::markers.size(); ++i)
    if (spawn::markers[i].id == id) {
      spawn::markers.erase(spawn::markers.begin() + (long)i);
      break;
    }
  return 1;
}
