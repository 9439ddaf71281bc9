/*
 * Keeps the test world's peds, vehicles, objects and blips in memory and advances them once a
 * frame. Created entities live in a map keyed by the first word of their handle; the story ped has
 * its own record outside the map, also after the player has switched to another ped. Callers pass
 * handles, find() turns them into records, and one lock guards those records. frame() first lets
 * bound blips follow their entities and then applies the drifts, so removing an entity leaves its
 * bound blip in place until the next frame().
 */
#include "testgame/entities.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace entities {
namespace {
using Thing = State;
struct Blip {
  uint32_t style;
  float pos[4];
  uint32_t name;
  // Raised by blipMove() alone; following a bound entity does not count.
  uint32_t moves;
  float scale = 1.0f;
  uint32_t modifier = 0;
  world::Entity bound{0, 0};  // the entity it follows (zero: a coordinate blip)
  int64_t dropIn = 0;         // frames until the game drops the bound blip (0: never)
};
// Indexed by Kind, so the order has to match the enum.
constexpr const char* kKindNames[] = {"ped", "vehicle", "object"};
// The player stands here facing +y.
constexpr float kPlayerPos[4] = {100.0f, -200.0f, 30.0f, 0.0f};

// Not recursive. find(), followBound() and isPlayer() do not take it, so they can be called while
// it is held; with(), all() or exists() cannot.
std::mutex mutex;
std::map<uint64_t, Thing> things;  // by the entity's first word
Thing playerThing() {
  Thing t{};
  t.kind = kPed;
  t.model = kPlayerModel;
  for (int i = 0; i < 4; ++i) t.pos[i] = kPlayerPos[i];
  t.heading = 90;  // facing -x
  return t;
}
Thing thePlayer = playerThing();
// Not reset by resetAll(), so a handle kept from before a reset does not match an entity made
// after it.
uint64_t serial = 0;
float drift = 0, pedDrift = 0;  // pedDrift in metres a second
// The default value marks that no frame has run yet.
std::chrono::steady_clock::time_point lastFrame{};
std::map<uint32_t, Blip> blips;
uint32_t nextBlip = 1;
int64_t failingAdds = 0;  // the next adds that give no blip
int64_t dropBoundAfter = 0;  // frames a bound blip lasts (0: for good)
uint32_t removedBlips = 0, keptBlips = 0;
std::vector<uint32_t> keptStyles;

bool same(const world::Entity& x, const world::Entity& y) { return x.a == y.a && x.b == y.b; }
// The record stays valid only while the lock is held. A handle's second word must be the first XOR
// 0x5EED: the vehicle with serial 3 is 0x510100000003 with 0x510100005EEE, and any other second
// word counts as gone.
Thing* find(const world::Entity& e) {
  if (same(e, world::storyPed())) return world::storyGone() ? nullptr : &thePlayer;
  auto it = things.find(e.a);
  return it == things.end() || e.b != (e.a ^ 0x5EEDull) ? nullptr : &it->second;
}

// Bound blips (under the lock): where their entity is; gone with it, or when
// the game drops them.
void followBound() {
  // No increment here: erase() already gives the next element, so each branch moves on by itself.
  for (auto it = blips.begin(); it != blips.end();) {
    Blip& b = it->second;
    if (b.bound.a == 0 && b.bound.b == 0) {
      ++it;
      continue;
    }
    const Thing* t = find(b.bound);
    // A missing entity ends the blip at once. Otherwise the countdown runs only when it started
    // above 0: with 3 it goes to 2, then 1, and the third frame erases the blip.
    if (!t || (b.dropIn > 0 && --b.dropIn == 0)) {
      it = blips.erase(it);
      ++removedBlips;
      continue;
    }
    for (int i = 0; i < 4; ++i) b.pos[i] = t->pos[i];
    ++it;
  }
}
}  // namespace

bool isPlayer(const world::Entity& e) {
  const world::Entity p = world::player();
  return e.a == p.a && e.b == p.b;
}

// fn runs with the lock held, so it must not call the locking functions of this namespace, and the
// reference it gets must not be kept.
bool with(const world::Entity& e, const std::function<void(State&)>& fn) {
  std::lock_guard<std::mutex> lock(mutex);
  Thing* t = find(e);
  if (!t) return false;
  fn(*t);
  return true;
}

std::vector<world::Entity> all() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<world::Entity> out;
  // After a switch the story ped is one of the world's and the player's new ped is not.
  const world::Entity me = world::player();
  if (!same(me, world::storyPed()) && !world::storyGone()) out.push_back(world::storyPed());
  // Map order is key order, and the kind sits above the serial in the key: peds come first, then
  // vehicles, then objects, each group by age.
  for (const auto& [a, t] : things)
    if (!same(me, {a, a ^ 0x5EEDull})) out.push_back({a, a ^ 0x5EEDull});
  return out;
}

// Looks in the order of all(), skipping the player's current ped, so the first match agrees with
// that list.
world::Entity seatHolder(const world::Entity& ped) {
  std::lock_guard<std::mutex> lock(mutex);
  const world::Entity me = world::player();
  auto holds = [&](const Thing& t) {
    for (const world::Entity& x : t.seats)
      if (same(x, ped)) return true;
    return false;
  };
  if (!same(me, world::storyPed()) && !world::storyGone() && holds(thePlayer)) return world::storyPed();
  for (const auto& [a, t] : things)
    if (!same(me, {a, a ^ 0x5EEDull}) && holds(t)) return {a, a ^ 0x5EEDull};
  return {0, 0};
}

void failBlipAdds(int64_t n) {
  std::lock_guard<std::mutex> lock(mutex);
  failingAdds = n;
}

// Blips, their counters, the kept styles and the drifts stay. Blips bound to a cleared entity go
// at the next frame().
void resetAll() {
  std::lock_guard<std::mutex> lock(mutex);
  failingAdds = 0;
  dropBoundAfter = 0;
  things.clear();
  thePlayer = playerThing();
}

world::Entity create(Kind kind, uint64_t model, const float* xyz, float heading, float w) {
  std::lock_guard<std::mutex> lock(mutex);
  // The kind goes in from bit 32 and the serial below it, which keeps the keys unique across
  // kinds.
  const uint64_t a = (0x51ull << 40) | ((uint64_t)kind << 32) | ++serial;
  Thing t{};
  t.kind = kind;
  t.model = model;
  t.pos[0] = xyz[0], t.pos[1] = xyz[1], t.pos[2] = xyz[2], t.pos[3] = w;
  t.heading = heading;
  // New peds start hidden; a caller has to show them with setVisible().
  t.visible = kind != kPed;
  t.human = kind == kPed;
  t.health = t.maxHealth = kind == kVehicle ? 1000 : 200;
  things[a] = t;
  return {a, a ^ 0x5EEDull};
}

bool exists(const world::Entity& e) {
  if (same(e, world::storyPed())) return !world::storyGone();
  std::lock_guard<std::mutex> lock(mutex);
  return find(e) != nullptr;
}

// Writes four floats. The fourth is the stored one for the story ped's record and 0 for created
// entities; on false nothing is written.
bool position(const world::Entity& e, float* out) {
  std::lock_guard<std::mutex> lock(mutex);
  Thing* t = find(e);
  if (!t) return false;
  for (int i = 0; i < 3; ++i) out[i] = t->pos[i];
  out[3] = t == &thePlayer ? t->pos[3] : 0;
  return true;
}

bool setVisible(const world::Entity& e, bool on) {
  std::lock_guard<std::mutex> lock(mutex);
  Thing* t = find(e);
  if (t) t->visible = on;
  return t != nullptr;
}

bool remove(const world::Entity& e) {
  std::lock_guard<std::mutex> lock(mutex);
  // The story ped is refused even when the player is another ped, because its record is not in the
  // map.
  if (isPlayer(e) || same(e, world::storyPed()) || !find(e)) return false;
  things.erase(e.a);
  return true;
}

bool giveWeapon(const world::Entity& ped, uint32_t hash) {
  // The player's ped reports success without anything being recorded. For other peds the hash is
  // appended, so giving it twice lists it twice.
  if (isPlayer(ped)) return true;
  std::lock_guard<std::mutex> lock(mutex);
  Thing* t = find(ped);
  if (!t || t->kind != kPed) return false;
  t->weapons.push_back(hash);
  return true;
}

void setDrift(float dy) { drift = dy; }
float driftPerFrame() { return drift; }
void setPedDrift(float dy) { pedDrift = dy; }

void frame() {
  std::lock_guard<std::mutex> lock(mutex);
  // Peds walk in real time, whatever the frame rate (a tenth of a second at the most a frame).
  const auto now = std::chrono::steady_clock::now();
  // The first frame counts as 0 seconds. Later gaps are capped: after a 2 s stall at 1.5 m/s a ped
  // moves 0.15 m, not 3 m.
  const float seconds =
      lastFrame == std::chrono::steady_clock::time_point{} ? 0.0f
                                                           : std::min(0.1f, std::chrono::duration<float>(now - lastFrame).count());
  lastFrame = now;
  // Runs before the drift, so a blip shows where its entity stood at the end of the last frame. It
  // also has to run when nothing drifts, hence its place above the early return.
  followBound();
  if (drift == 0 && pedDrift == 0) return;
  const world::Entity me = world::player();
  for (auto& [a, t] : things) {
    // Vehicles move a fixed step per frame, frozen or not, while peds move by elapsed time.
    if (t.kind == kVehicle) t.pos[1] += drift;
    if (t.kind == kPed && !t.frozen && !same(me, {a, a ^ 0x5EEDull})) t.pos[1] += pedDrift * seconds;
  }
}

uint32_t blipAdd(uint32_t style, const float* p) {
  std::lock_guard<std::mutex> lock(mutex);
  // A failed add uses up no id: after failBlipAdds(2) two adds return 0 and the third gets the
  // next id in line.
  if (failingAdds > 0) {
    --failingAdds;
    return 0;
  }
  const uint32_t id = nextBlip++;
  blips[id] = Blip{style, {p[0], p[1], p[2], p[3]}, 0, 0};
  return id;
}

uint32_t blipBind(uint32_t id, const world::Entity& e) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  const Thing* t = find(e);
  // Both lookups come before the erase, so a failed bind leaves the old blip as it was.
  if (it == blips.end() || !t) return 0;
  // Copied first, since erasing invalidates the iterator. Style, name, scale, modifier and move
  // count carry over to the new id.
  Blip b = it->second;
  blips.erase(it);
  for (int i = 0; i < 4; ++i) b.pos[i] = t->pos[i];
  b.bound = e;
  // Taken at bind time; changing the setting later does not touch blips already bound.
  b.dropIn = dropBoundAfter;
  const uint32_t bound = nextBlip++;
  blips[bound] = b;
  return bound;
}

void dropBoundBlipsAfter(int64_t frames) {
  std::lock_guard<std::mutex> lock(mutex);
  dropBoundAfter = frames;
}

void blipScale(uint32_t id, float scale) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  if (it != blips.end()) it->second.scale = scale;
}

void blipModifier(uint32_t id, uint32_t modifier) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  if (it != blips.end()) it->second.modifier = modifier;
}

bool blipLook(uint32_t id, float* scale, uint32_t* modifier, bool* bound) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  if (it == blips.end()) return false;
  *scale = it->second.scale;
  *modifier = it->second.modifier;
  *bound = it->second.bound.a != 0 || it->second.bound.b != 0;
  return true;
}

// A bound blip accepts the move, but the next frame() puts it back on its entity.
bool blipMove(uint32_t id, const float* p) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  if (it == blips.end()) return false;
  for (int i = 0; i < 4; ++i) it->second.pos[i] = p[i];
  ++it->second.moves;
  return true;
}

void blipRemove(uint64_t* slot) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find((uint32_t)*slot);
  if (it == blips.end()) return;
  // A kept style leaves both the blip and the caller's slot alone, and each refused attempt is
  // counted, so one blip can raise the count several times.
  for (uint32_t s : keptStyles)
    if (s == it->second.style) {
      ++keptBlips;
      return;
    }
  blips.erase(it);
  ++removedBlips;
  *slot = 0;
}

void blipName(uint32_t id, uint32_t name) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  if (it != blips.end()) it->second.name = name;
}

void keepStyle(uint32_t style) { keptStyles.push_back(style); }

bool blipAt(uint32_t id, float* p, uint32_t* style, uint32_t* name) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = blips.find(id);
  if (it == blips.end()) return false;
  for (int i = 0; i < 4; ++i) p[i] = it->second.pos[i];
  *style = it->second.style;
  *name = it->second.name;
  return true;
}

size_t blipCount() {
  std::lock_guard<std::mutex> lock(mutex);
  return blips.size();
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  // This is the story ped's record, printed also when the player has switched to another ped.
  const Thing& me = thePlayer;
  fprintf(f, "player-ped model 0x%llX at %.2f %.2f %.2f w %.2f heading %.2f health %d/%d dead %d ragdoll %d\n",
          (unsigned long long)me.model, me.pos[0], me.pos[1], me.pos[2], me.pos[3], me.heading, me.health,
          me.maxHealth, me.dead, me.ragdoll);
  for (const auto& [a, t] : things) {
    fprintf(f, "entity %016llX:%016llX %s model 0x%llX at %.2f %.2f %.2f w %.2f heading %.2f visible %d",
            (unsigned long long)a, (unsigned long long)(a ^ 0x5EEDull), kKindNames[t.kind],
            (unsigned long long)t.model, t.pos[0], t.pos[1], t.pos[2], t.pos[3], t.heading, t.visible ? 1 : 0);
    fprintf(f, " health %d/%d frozen %d collision %d invincible %d mission %d dead %d ragdoll %d human %d population %d",
            t.health, t.maxHealth, t.frozen, t.collision, t.invincible, t.mission, t.dead, t.ragdoll, t.human,
            t.population);
    fprintf(f, " pitch %.2f roll %.2f gravity %d no-breaking %d no-frag-damage %d attached %llX:%llX", t.pitch, t.roll,
            t.gravity, t.noBreaking, t.noFragDamage, (unsigned long long)t.attachedTo.a,
            (unsigned long long)t.attachedTo.b);
    if (t.kind == kVehicle)
      for (int s = 0; s < 4; ++s) fprintf(f, " seat%d %llX:%llX", s - 1, (unsigned long long)t.seats[s].a,
                                          (unsigned long long)t.seats[s].b);
    fputc('\n', f);
    for (uint32_t w : t.weapons)
      fprintf(f, "weapon %016llX:%016llX 0x%08X\n", (unsigned long long)a, (unsigned long long)(a ^ 0x5EEDull), w);
  }
  for (const auto& [id, b] : blips)
    fprintf(f, "blip %u style 0x%08X at %.2f %.2f %.2f name 0x%08X moves %u scale %.2f modifier 0x%08X bound %d\n", id,
            b.style, b.pos[0], b.pos[1], b.pos[2], b.name, b.moves, b.scale, b.modifier,
            b.bound.a != 0 || b.bound.b != 0);
  // A bind uses a new id but is not counted as a removal: one add and one bind give made 2,
  // removed 0.
  fprintf(f, "blips made %u removed %u kept %u\n", nextBlip - 1, removedBlips, keptBlips);
}
}  // namespace entities
