// The Visuals' frame steps and the nearby scan: two lists of peds and
// vehicles that grow by hopping from ped to ped and through vehicle seats,
// and the filtered, sorted records every overlay draws from.
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/world.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "player/bodyguards.h"
#include "ui/overlaywindow.h"

namespace visuals {

namespace {
// Upper bound of each nearby list. A full list takes no newcomer until gatherNearby prunes it or
// clearLists empties it.
constexpr size_t kNearbyMost = 400;

std::vector<Entity> g_nearbyPeds, g_nearbyVehicles;
std::vector<PedRecord> g_peds, g_pedBlips;
std::vector<VehicleRecord> g_vehicles;
// Both cursors outlive a scan, so the next one goes on with the entries after those last asked
// instead of starting at the front again. They only ever grow and are taken modulo the list size,
// so a list that shrank in between needs no correction.
uint32_t g_pedCursor = 0, g_vehicleCursor = 0;

double (*g_clock)() = nullptr;
// settleStart below 0 means that no settled ped is known; otherwise it is the time at which the
// same living ped was seen a second time. tick and draw both hold back until 10 s after it.
struct Tick {
  uint32_t frames = 0;
  double lastRate = 0.0;
  bool started = false;
  double firstTick = 0.0;
  Entity player;
  double settleStart = -1.0;
  double nextScan = 0.0;
};
Tick g_tick;
float g_fps = 0.0f;

float distance3(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Zero handles and duplicates are dropped here, so callers can pass on whatever a query or an
// empty seat gave them.
void add(std::vector<Entity>& list, const Entity& e) {
  if (e.zero() || list.size() >= kNearbyMost) return;
  if (std::find(list.begin(), list.end(), e) != list.end()) return;
  list.push_back(e);
}
void addAll(std::vector<Entity>& list, const std::vector<Entity>& found) {
  for (const Entity& e : found) add(list, e);
}

bool anyOn() {
  const Settings& s = settings();
  return s.ped || s.veh || s.wp || s.ch || s.radar || s.info || minimapBlipsOn();
}

// The array order is the category numbering: 0 police up to 6 bodyguards. Reordering it without
// the classification would apply the wrong switches; a category outside 0..6 is filtered out.
bool pedFilter(int category) {
  const Settings& s = settings();
  const bool on[] = {s.pedPolice, s.pedGangs, s.pedCivilians, s.pedAnimals, s.pedStory, s.pedOther, s.pedBodyguards};
  return category >= 0 && category <= 6 && on[category];
}
bool vehicleFilter(int category) {
  const Settings& s = settings();
  const bool on[] = {s.vehCars, s.vehBikes, s.vehAir, s.vehBoats, s.vehEmergency, s.vehTrailers};
  return category >= 0 && category <= 5 && on[category];
}
// An index out of bounds is clamped to the nearest entry: -1 reads RANGES[0], 9 reads RANGES[3].
int32_t range(int32_t index) { return RANGES[std::max(0, std::min(index, 3))]; }
}  // namespace

// tick gets its time from the caller while scan and draw read this clock. Both have to run on the
// same clock, since draw compares this value with the settleStart that tick stored.
double clockNow() { return g_clock ? g_clock() : util::now(); }

std::vector<Entity>& nearbyPeds() { return g_nearbyPeds; }
std::vector<Entity>& nearbyVehicles() { return g_nearbyVehicles; }
std::vector<PedRecord>& peds() { return g_peds; }
std::vector<PedRecord>& pedBlipCandidates() { return g_pedBlips; }
std::vector<VehicleRecord>& vehicles() { return g_vehicles; }
float fps() { return g_fps; }
double settleStart() { return g_tick.settleStart; }
void useClock(double (*clock)()) { g_clock = clock; }

void clearLists() {
  g_peds.clear();
  g_vehicles.clear();
  g_pedBlips.clear();
  g_nearbyPeds.clear();
  g_nearbyVehicles.clear();
}

// Keeps entities up to 15 % beyond the range, so one that wavers around the edge needn't be found
// again: with r = 100 it stays listed up to 115, while scan makes records only up to 100. A range
// of 0 or less means nobody wants the list, and it is emptied.
void pruneNearby(std::vector<Entity>& list, const engine::Vector3& pos, float r) {
  if (r <= 0.0f) {
    list.clear();
    return;
  }
  const float most = 1.15f * r;
  const Entity kept = game::keptStoryPed();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Entity& e) {
                              return !engine::entityExists(e) || distance3(pos, engine::entityCoords(e)) > most ||
                                     game::isUnlisted(e, kept);
                            }),
             list.end());
}

// Widens the lists beyond what one query around the player returns. Each call asks the player,
// then up to six listed peds and eight listed vehicles, and the lists kept between scans let the
// reach grow step by step.
void gatherNearby(const Entity& player, const engine::Vector3& pos, float pedRange, float vehicleRange) {
  if (pedRange > 0.0f) addAll(g_nearbyPeds, engine::pedsNear(player, 128));
  if (vehicleRange > 0.0f) addAll(g_nearbyVehicles, engine::vehiclesNear(player, 128));
  if (!g_nearbyPeds.empty()) {
    const size_t n = g_nearbyPeds.size();
    const float reach = std::max(pedRange, vehicleRange);
    for (int i = 0; i < 6; ++i) {
      // The entity is copied and n is fixed before the loop, because addAll may grow and
      // reallocate this very vector. With n = 4 the six turns ask two peds twice, which costs time
      // but adds no duplicates.
      const Entity e = g_nearbyPeds[g_pedCursor++ % n];
      if (!engine::entityExists(e) || engine::isDead(e) || !engine::isHuman(e)) continue;
      if (distance3(pos, engine::entityCoords(e)) > reach) continue;
      if (pedRange > 0.0f) addAll(g_nearbyPeds, engine::pedsNear(e, 128));
      if (vehicleRange > 0.0f) addAll(g_nearbyVehicles, engine::vehiclesNear(e, 64));
    }
  }
  // Finds peds through the seats of known vehicles; seat -1 is the driver, 0 to 2 are passengers.
  if (pedRange > 0.0f && !g_nearbyVehicles.empty()) {
    const size_t n = g_nearbyVehicles.size();
    for (int i = 0; i < 8; ++i) {
      const Entity v = g_nearbyVehicles[g_vehicleCursor++ % n];
      if (!engine::entityExists(v) || distance3(pos, engine::entityCoords(v)) > pedRange) continue;
      for (int seat = -1; seat <= 2; ++seat) add(g_nearbyPeds, engine::pedInSeat(v, seat));
    }
  }
  // Pruning comes after the hops, so that newcomers are measured against the player's position too
  // and not just against the ped that led to them.
  pruneNearby(g_nearbyPeds, pos, pedRange);
  pruneNearby(g_nearbyVehicles, pos, vehicleRange);
  // The game's answers leave them out, but a car found before the player got
  // in stays listed, and its driver's seat then names the player.
  const Entity own = engine::vehicleOf(player);
  g_nearbyPeds.erase(std::remove(g_nearbyPeds.begin(), g_nearbyPeds.end(), player), g_nearbyPeds.end());
  if (!own.zero())
    g_nearbyVehicles.erase(std::remove(g_nearbyVehicles.begin(), g_nearbyVehicles.end(), own), g_nearbyVehicles.end());
}

// Each range is the largest that any switched-on consumer needs, so one scan serves all of them:
// peds at 100 and a radar reaching 200 give 200. The info counts use the ped and vehicle distances
// even with those overlays off; 0 means no consumer.
void scanRanges(float* pedRange, float* vehicleRange) {
  const Settings& s = settings();
  float p = s.ped ? (float)s.pedDist : 0.0f;
  if (s.radar && s.radarPeds) p = std::max(p, (float)range(s.radarRange));
  if (minimapBlipsOn() && s.mmPeds) p = std::max(p, (float)range(s.mmRange));
  if (s.info && s.infoCounts) p = std::max(p, (float)s.pedDist);
  float v = s.veh ? (float)s.vehDist : 0.0f;
  if (s.radar && s.radarVehicles) v = std::max(v, (float)range(s.radarRange));
  if (minimapBlipsOn() && s.mmVehicles) v = std::max(v, (float)range(s.mmRange));
  if (s.info && s.infoCounts) v = std::max(v, (float)s.vehDist);
  *pedRange = p;
  *vehicleRange = v;
}

void scan() {
  const Settings& s = settings();
  const Entity player = engine::playerPed();
  const double now = clockNow();
  g_peds.clear();
  g_vehicles.clear();
  g_pedBlips.clear();
  if (player.zero()) return;
  const engine::Vector3 pos = engine::entityCoords(player);
  float P = 0.0f, V = 0.0f;
  scanRanges(&P, &V);
  gatherNearby(player, pos, P, V);
  const bool blipPeds = minimapBlipsOn() && s.mmPeds;
  const float blipRange = (float)range(s.mmRange);
  for (const Entity& e : g_nearbyPeds) {
    const float d = distance3(pos, engine::entityCoords(e));
    // Needed although the list was pruned, because pruning keeps entries up to 1.15 times the
    // range.
    if (d > P) continue;
    PedClass c = classifyPed(engine::entityModel(e), e);
    // Guard membership overrides the class found from the model, so a guard with a police model
    // follows the bodyguard switch and gets the bodyguard blip.
    if (bodyguards::isGuard(e)) c.category = 6;
    if (!pedFilter(c.category)) continue;
    const bool dead = engine::isDeadOrDowned(e);
    // The blips have their own rule for the dead. With pedDead off and mmDead on, a body within
    // blip range goes on, but ends up only in g_pedBlips.
    const bool blip = blipPeds && d <= blipRange && (!dead || s.mmDead);
    if (!s.pedDead && dead && !blip) continue;
    const bool inVehicle = dead ? false : engine::isInAnyVehicle(e);
    const bool hostile = dead ? false : isHostile(e, player, now);
    PedRecord r{e, c.category, hostile, dead, inVehicle, c.name, d};
    if ((s.pedDead || !dead) && (s.pedInVehicles || !inVehicle) && (!s.pedHostileOnly || hostile))
      g_peds.push_back(r);
    // A ped in a vehicle gets no blip of its own while vehicle blips are on, because blipLookOf
    // already lets the driver decide the vehicle's look.
    if (blip && (!inVehicle || !s.mmVehicles) && (!s.mmHostileOnly || hostile)) g_pedBlips.push_back(r);
  }
  // The order by distance is relied on later: updateMinimapBlips fills its quotas from the front
  // and stops at the first vehicle out of reach.
  auto nearer = [](const auto& a, const auto& b) { return a.distance < b.distance; };
  std::sort(g_peds.begin(), g_peds.end(), nearer);
  std::sort(g_pedBlips.begin(), g_pedBlips.end(), nearer);
  for (const Entity& v : g_nearbyVehicles) {
    const float d = distance3(pos, engine::entityCoords(v));
    if (d > V) continue;
    const PedClass c = classifyVehicle(engine::entityModel(v));
    if (vehicleFilter(c.category)) g_vehicles.push_back({v, c.category, c.name, d});
  }
  std::sort(g_vehicles.begin(), g_vehicles.end(), nearer);
}

void tick(double now) {
  Settings& s = settings();
  ++g_tick.frames;
  // The frame rate is averaged over at least half a second: 30 frames in 0.5 s give 60. The first
  // window has no start time, so it reports 0.
  if (now - g_tick.lastRate >= 0.5) {
    g_fps = g_tick.lastRate > 0.0 ? float(g_tick.frames / (now - g_tick.lastRate)) : 0.0f;
    g_tick.frames = 0;
    g_tick.lastRate = now;
  }
  // Must stand before the anyOn return; with every visual off the blips would otherwise stay on
  // the map.
  if (!minimapBlipsOn() && !blips().empty()) removeAllBlips();
  followCaptureChoice();
  if (!g_tick.started) {
    g_tick.started = true;
    g_tick.firstTick = now;
  }
  // Also runs with all visuals off, since blips of an earlier copy may be there regardless. The
  // check counts as done even when no file was found, so the disk is asked once.
  if (!leftoverChecked() && now - g_tick.firstTick > 10.0 && !engine::playerPed().zero()) {
    if (util::fileExists(util::dataFolder() + L"minimap_blips.txt") && engine::blipNativesAvailable())
      removeLeftoverBlips();
    leftoverChecked() = true;
  }
  if (!anyOn()) return;
  const Entity player = engine::playerPed();
  // A ped seen for the first time fails the comparison, is stored below, and starts the 10 s on
  // the next tick. Death or a changed ped drops everything and starts the wait over.
  if (!player.zero() && player == g_tick.player && !engine::isDead(player)) {
    if (g_tick.settleStart < 0.0) g_tick.settleStart = now;
    if (now - g_tick.settleStart < 10.0) return;
    if (now >= g_tick.nextScan) {
      g_tick.nextScan = now + 0.25;
      scan();
      if (minimapBlipsOn()) {
        if (!ui::hudHidden() || s.showInClean)
          updateMinimapBlips(now);
        else
          removeAllBlips();
      }
    } else if (minimapBlipsOn()) {
      // Between scans only the positions of blips that aren't attached are refreshed, which keeps
      // them from jumping every 0.25 s.
      moveFollowingBlips();
    }
    return;
  }
  g_tick.player = player;
  g_tick.settleStart = -1.0;
  removeAllBlips();
  g_peds.clear();
  g_vehicles.clear();
  g_nearbyPeds.clear();
  g_nearbyVehicles.clear();
}

void tickStep(double now, float) { tick(now); }

void draw() {
  const Settings& s = settings();
  if (!anyOn() || g_tick.settleStart < 0.0) return;
  const double now = clockNow();
  if (now - g_tick.settleStart < 10.0) return;
  if (ui::hudHidden() && !s.showInClean) return;
  const Entity player = engine::playerPed();
  if (player.zero()) return;
  const engine::Vector3 pos = engine::entityCoords(player);
  if (s.veh) drawVehicleEsp(pos);
  if (s.ped) drawPedEsp(pos);
  if (s.wp) drawWaypoint(pos);
  if (s.radar) drawRadar(pos);
  if (s.info) drawInfoPanel(pos, player);
  if (s.ch) drawCrosshair();
}

void drawStep(double, float) { draw(); }

// The clock set through useClock stays in place.
void resetScanForTests() {
  clearLists();
  g_pedCursor = g_vehicleCursor = 0;
  g_tick = Tick();
  g_fps = 0.0f;
}

}  // namespace visuals
