/*
 * Answers a test world's ped calls by numeric id and keeps what they set in maps keyed by an
 * entity's two words. A call passes through native to handle, which returns true when it has
 * settled the call and false when other handlers should still see it, sometimes after recording
 * something first. Calls mostly just store state; frame then moves followers, makes fighters shoot
 * and runs the scenarios from that state. The functions declared in the header work under one
 * mutex, while the helpers expect it to be held already. Settings and records last until reset.
 */
#include "testgame/peds_combat.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/text/murmur3.h"
#include "testgame/callargs.h"
#include "testgame/context.h"
#include "testgame/entities.h"
#include "testgame/gamemodels.h"

namespace pedscombat {
namespace {
using world::Entity;
using gamemodels::GamePed;
using gamemodels::kGamePeds;
using Key = std::pair<uint64_t, uint64_t>;

struct Seat {
  Entity vehicle;
  int seat;
};
// An axis-aligned box. lo must not exceed hi on an axis, because segmentBox compares a parallel
// segment with them in that order.
struct Wall {
  float lo[3], hi[3];
};
// hurt is the health taken on one frame in ten, and only while the ped's combatTarget still equals
// target.
struct Fight {
  Entity target;
  int hurt;
};

// Not recursive: a function that holds it must not call another one that locks, such as setPolice
// or setBulletsMiss. handle, guardScenarios, carScenario and the small helpers take no lock
// themselves.
std::mutex mutex;
// Entries appear on first use through of and stay until reset, even after the entity is gone. A
// std::map keeps references valid while other entries are added, which callers of of rely on.
std::map<Key, PedInfo> peds;
std::map<Key, std::vector<Key>> damaged;  // victim: attackers since the last clear
std::map<Key, Seat> extraSeats;           // seats 3 to 7
// Written by setSpeed and by the follow step in frame, and erased when a ped's tasks are cleared.
std::map<Key, float> speeds;
std::map<Key, uint32_t> weapons;
// An entry outlives the ped's combat task; frame therefore also checks the task and the target
// before it does damage.
std::map<Key, Fight> fights;  // scenario fighters
std::vector<Wall> walls;
std::vector<std::pair<Entity, Entity>> tests;  // shape tests while walls stand: from/to kept below
// Append-only until reset, since a probe handle is an index into this list.
std::vector<std::vector<float>> testSegments;
std::vector<uint64_t> policeModels;
bool playerShooting = false, bulletsMiss = false;
bool playerMelee = false;
Entity meleeTarget{0, 0};
uint32_t playerWeapon = 0;
int forces = 0, protects = 0, bullets = 0;
int64_t fighterIndex = 0;  // the N-th entity made fights the player once it exists
// Scenarios on the first guard set up (accuracy 100): killed, or turning on
// the player again and again, that many frames after its set-up.
int64_t killAfter = 0, turnAfter = 0;
Key guardSeen{0, 0};
// -1 means that no guard has been picked yet.
int64_t guardSeenAt = -1, nextTurn = -1;
bool guardKilled = false;
bool wantCar = false;  // the player sits in a car of its own once it exists

Key key(const Entity& e) { return {e.a, e.b}; }
Entity ent(const Key& k) { return {k.first, k.second}; }
using callargs::arg;
using callargs::put;
using callargs::lowFloat;
// An entity fills two argument slots, so the argument after one at i is at i + 2.
Entity argE(const NativeContext* c, uint32_t i) { return {arg(c, i), arg(c, i + 1)}; }
void putBool(NativeContext* c, bool b) { put(c, 0, b ? 1 : 0); }
// Writes 16 bytes, so p needs room for four floats although a point has three: x and y share the
// first slot and z is the low half of the second.
void vec(const NativeContext* c, uint32_t i, float* p) {
  const uint64_t a = arg(c, i), b = arg(c, i + 1);
  memcpy(p, &a, 8);
  memcpy(p + 2, &b, 8);
}
bool same(const Entity& a, const Entity& b) { return a.a == b.a && a.b == b.b; }
// Tests a caller's pointer before a write. The n bytes must lie in one committed read-write
// region: if the region ends at 0x2000, a 4-byte slot at 0x1FFE would end at 0x2002 and is
// refused.
bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}

// Lowercases first, so spellings that differ only in case give the same key. The cast to unsigned
// char is needed because tolower is undefined for negative values other than EOF.
uint64_t nameKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
// A ped model this build has.
const GamePed* catalogueModel(uint64_t model) {
  // Hashes the names again on each call until one matches. An entry with valid off is skipped, so
  // its model counts as unknown.
  for (const GamePed& p : kGamePeds)
    if (p.valid && nameKey(p.name) == model) return &p;
  return nullptr;
}
uint64_t modelOf(const Entity& e) {
  uint64_t m = 0;
  entities::with(e, [&](entities::State& s) { m = s.model; });
  return m;
}
// The models added by setPolice count as police even if the catalogue doesn't know them or marks
// them otherwise.
bool isPoliceModel(uint64_t m) {
  for (uint64_t p : policeModels)
    if (p == m) return true;
  const GamePed* c = catalogueModel(m);
  return c && c->police;
}

// Finds or creates a ped's entry. It doesn't check that the entity exists, so handle does that
// first to avoid entries for stale handles. Code that only asks a question uses peds.find instead.
PedInfo& of(const Entity& e) {
  auto it = peds.find(key(e));
  if (it != peds.end()) return it->second;
  PedInfo& p = peds[key(e)];
  const bool player = entities::isPlayer(e);
  // The model is looked at just once, when the entry is made; a later setPolice doesn't change a
  // group already stored here.
  p.group = p.home = player ? kPlayerGroup : isPoliceModel(modelOf(e)) ? kPoliceGroup : kCivGroup;
  return p;
}

bool position(const Entity& e, float* p) { return entities::position(e, p); }
float dist(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Keeps an attacker once per victim however often it hits, until the victim's record is cleared.
void recordDamage(const Entity& victim, const Entity& attacker) {
  std::vector<Key>& l = damaged[key(victim)];
  for (const Key& k : l)
    if (k == key(attacker)) return;
  l.push_back(key(attacker));
}
// An invincible victim loses no health and gets no record. A dead one loses nothing more, but the
// attacker is still recorded, because only inv blocks that.
void hurt(const Entity& victim, const Entity& attacker, int amount) {
  bool inv = false;
  entities::with(victim, [&](entities::State& s) {
    inv = s.invincible;
    if (s.invincible || s.dead) return;
    // Comparing before subtracting keeps health from going below zero: health 7 and amount 10 give
    // 0, and the ped is then marked dead.
    s.health = s.health > amount ? s.health - amount : 0;
    if (s.health <= 0) s.dead = true;
  });
  if (!inv) recordDamage(victim, attacker);
}

// The segment from a to b enters the box: the entry point.
bool segmentBox(const float* a, const float* b, const Wall& w, float* hit) {
  // t0 to t1 is the part of the segment inside the box on the axes checked so far. Going from x =
  // 0 to x = 10 through a wall at 4 to 6 narrows it to 0.4 to 0.6, so the hit is at x = 4. A
  // segment that starts inside keeps t0 = 0 and hits at its own start.
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const float d = b[i] - a[i];
    // Nearly parallel to this axis's faces: dividing by d would blow up, so the start point alone
    // decides whether the segment can be inside.
    if (std::fabs(d) < 1e-6f) {
      if (a[i] < w.lo[i] || a[i] > w.hi[i]) return false;
      continue;
    }
    float ta = (w.lo[i] - a[i]) / d, tb = (w.hi[i] - a[i]) / d;
    // When the segment runs toward lower values it meets the hi face first, so the two are put in
    // order.
    if (ta > tb) std::swap(ta, tb);
    t0 = ta > t0 ? ta : t0;
    t1 = tb < t1 ? tb : t1;
    if (t0 > t1) return false;
  }
  for (int i = 0; i < 3; ++i) hit[i] = a[i] + t0 * (b[i] - a[i]);
  return true;
}

Entity vehicleOfExtra(const Entity& ped) {
  auto it = extraSeats.find(key(ped));
  return it == extraSeats.end() ? Entity{0, 0} : it->second.vehicle;
}
// Returns {0, 0} for a free seat, which callers take as nobody.
Entity extraSeatHolder(const Entity& vehicle, int seat) {
  for (const auto& [k, s] : extraSeats)
    if (same(s.vehicle, vehicle) && s.seat == seat) return ent(k);
  return {0, 0};
}
// Clears the ped from both places that hold seats, extraSeats here and the seat table of each
// vehicle in the world, so that it can't sit in two at once.
void leaveSeats(const Entity& ped) {
  extraSeats.erase(key(ped));
  for (const Entity& v : entities::all())
    entities::with(v, [&](entities::State& s) {
      for (Entity& x : s.seats)
        if (same(x, ped)) x = {0, 0};
    });
}

constexpr uint64_t kSetPedIntoVehicle = 0x61E3F9C208A4F29Dull, kSeatFree = 0x355B131B1FAD3E4Eull,
                   kPedInSeat = 0x8F49AC9944BF22DDull, kVehicleUsing = 0xE5D157829F6B52FEull,
                   kInAnyVehicle = 0xE2DA35F466854298ull, kTaskCombat = 0xF8453B7B0E991B7Bull,
                   kInCombat = 0x9959D871B7A60E03ull, kLosStart = 0x5CE1AA79C886F927ull,
                   kLosResult = 0xAEF704E212175383ull, kIsHuman = 0x566D8862467FF9E2ull;

// Runs with the mutex held. True means the result slots are final; false passes the call on, even
// where a case has recorded something.
bool handle(uint64_t id, NativeContext* c) {
  // Read up front for the many ids that begin with an entity. Where the first slots hold
  // coordinates or a model, the case reads them again its own way and ignores e.
  const Entity e = argE(c, 0);
  switch (id) {
    // Relationship groups and the player's group.
    case 0x9D26A0FB82422FB7ull:
      // The player, peds given a group and police models; the rest as the player world answers.
      if (!entities::exists(e) || !(entities::isPlayer(e) || of(e).groupSet || isPoliceModel(modelOf(e)))) return false;
      // The test above may already have made an entry through of, even for a ped whose call is
      // then passed on.
      put(c, 0, of(e).group);
      return true;
    case 0xE84E1C71BD022F0Full: put(c, 0, entities::exists(e) ? of(e).home : 0); return true;
    // groupSet makes later group queries for this ped settle here, whatever its model. home keeps
    // its old value.
    case 0x7D62226D37F58B53ull: if (entities::exists(e)) of(e).group = (uint32_t)arg(c, 2), of(e).groupSet = true; return true;
    case 0xAE786617524C0DF9ull: if (entities::exists(e)) of(e).home = (uint32_t)arg(c, 2); return true;
    case 0x79B61FEAF10E504Eull: ++protects; return true;
    case 0x4B18598A0E9D1ECCull:
      put(c, 0, entities::isPlayer(e) ? kPlayerGroupHandle : 0);
      put(c, 1, 0);
      return true;
    // Joining a group with any other handle clears the membership, as just the player's group is
    // modelled.
    case 0x9A24CE4A60CB7F01ull: if (entities::exists(e)) of(e).member = arg(c, 2) == kPlayerGroupHandle; return true;
    case 0x04EB943D128BFF80ull: if (entities::exists(e)) of(e).member = false; return true;
    case 0xCB98EE6E644FE1C7ull: putBool(c, entities::exists(e) && of(e).member && arg(c, 2) == kPlayerGroupHandle); return true;
    // The cast keeps the low 32 bits of the slot, so stray upper bits can't turn a false into a
    // true.
    case 0x4C0DB9B8D1D0BDBFull: if (entities::exists(e)) of(e).teleport = (uint32_t)arg(c, 4) != 0; return true;
    // Combat settings.
    case 0xC94D0257389DD3F2ull: if (entities::exists(e)) of(e).ability = (int32_t)arg(c, 2); return true;
    case 0x65042FA8B2635EFFull: if (entities::exists(e)) of(e).movement = (int32_t)arg(c, 2); return true;
    case 0x4DC1B684C39F98B8ull: if (entities::exists(e)) of(e).range = (int32_t)arg(c, 2); return true;
    case 0x67DC25B5F8FC46F8ull: if (entities::exists(e)) of(e).lossResponse = (int32_t)arg(c, 2); return true;
    case 0xF86A1FE660886B8Cull:
      // Counts calls that switch something on or off, not which attribute it was; pedsextra keeps
      // that set from the same id.
      if (entities::exists(e)) ((uint32_t)arg(c, 3) ? of(e).attributesOn : of(e).attributesOff) += 1;
      return true;
    case 0xBE1267E300BE4B4Eull: if (entities::exists(e)) of(e).floats += 1; return true;
    case 0xE2B62149851047A3ull: if (entities::exists(e)) of(e).accuracy = (int32_t)arg(c, 2); return true;
    case 0x66F8AD239EB25FDDull: if (entities::exists(e)) of(e).shootRate = (int32_t)arg(c, 2); return true;
    // Recorded here but still passed on, unlike the settings around it.
    case 0xA95AB1D54ED7C88Full: if (entities::exists(e)) of(e).canRagdoll = (uint32_t)arg(c, 2) != 0; return false;
    case 0x9268240B607556B2ull: if (entities::exists(e)) of(e).keepTask = true; return true;
    case 0x0E8BD0B87E6522A1ull: if (entities::exists(e)) of(e).lawCleared = true; return true;
    // Accepted with no effect.
    case 0xF043FD1068E2C789ull: case 0xEF8BAF568B2B1FD7ull:
      return true;
    // Tasks.
    case kTaskCombat:
      if (entities::exists(e)) {
        // Stores the intent; shooting starts when frame next reaches this ped.
        PedInfo& p = of(e);
        p.task = 1;
        p.combatTarget = argE(c, 2);
      }
      return false;  // the population's riot records it too
    case kInCombat: {
      // Uses find so that asking doesn't create an entry. A ped without one is left to other
      // handlers.
      auto it = peds.find(key(e));
      if (it == peds.end()) return false;
      putBool(c, it->second.task == 1 && same(it->second.combatTarget, argE(c, 2)));
      return true;
    }
    case 0x6BFF5F4A3299015Dull: {
      // Stays {0, 0} unless the ped is in combat, and the call is settled here either way.
      Entity t{0, 0};
      auto it = peds.find(key(e));
      if (it != peds.end() && it->second.task == 1) t = it->second.combatTarget;
      put(c, 0, t.a);
      put(c, 1, t.b);
      return true;
    }
    case 0xCA847381CFB51BD1ull:
      if (entities::exists(e)) {
        PedInfo& p = of(e);
        p.task = 2;
        p.leader = argE(c, 2);
        // vec writes four floats, while the offset keeps three, hence the larger buffer and the
        // 12-byte copy.
        float o[4];
        vec(c, 4, o);
        memcpy(p.offset, o, 12);
        p.speed = lowFloat(arg(c, 6));
        // frame updates shooting only for task 1, so a ped that leaves combat must have it cleared
        // here or it would go on reporting shots.
        p.shooting = false;
      }
      return true;
    case 0x126CE6A66E641EC1ull: if (entities::exists(e)) of(e).task = 3, of(e).shooting = false; return true;
    case 0xC090DDB8AFB2AB20ull:
      if (entities::exists(e)) {
        of(e).task = 4;
        // The ped is out at once; frame has no step for task 4.
        leaveSeats(e);
      }
      return true;
    case 0x834CDF67555CB075ull: case 0xE9500D321E10C3EDull:
      if (entities::exists(e)) {
        PedInfo& p = of(e);
        p.task = 0;
        p.combatTarget = {0, 0};
        p.shooting = false;
        // With the entry gone the speed query answers 0 and speedSet returns false.
        speeds.erase(key(e));
      }
      return false;  // the player world counts it too
    case 0x05CB045DD0DA2651ull: if (entities::exists(e)) of(e).registered += 1; return true;
    case 0xC2735C01B8F8163Dull:
      // Ends combat only if it is against the named target; a fight with somebody else goes on.
      if (entities::exists(e) && same(of(e).combatTarget, argE(c, 2))) of(e).task = 0, of(e).combatTarget = {0, 0};
      return false;
    // Damage.
    case 0xEEBC537984918413ull: {
      // A victim with no record gives false, as does one whose record doesn't hold this attacker.
      auto it = damaged.find(key(e));
      bool by = false;
      if (it != damaged.end())
        for (const Key& k : it->second) by = by || k == key(argE(c, 2));
      putBool(c, by);
      return true;
    }
    case 0xD2AD278166CB163Bull: {
      auto it = damaged.find(key(e));
      const bool any = it != damaged.end() && !it->second.empty();
      putBool(c, any);
      return true;
    }
    // Forgets all attackers of this victim, so both damage queries answer false until it is hurt
    // again.
    case 0xB23102F044E65382ull: damaged.erase(key(e)); return true;
    // A ped's default unarmed weapon.
    case 0x12D191DEF700EF66ull: put(c, 0, entities::exists(e) && !entities::isPlayer(e) ? 0xA2719263u : 0); return true;
    // The player's melee action and its target (as a test sets them).
    case 0xE152AEA6B1DF64D3ull: putBool(c, entities::isPlayer(e) && playerMelee); return true;
    case 0xED6802C6E75C1611ull: {
      // The target is given even while playerMelee is off.
      const Entity t = entities::isPlayer(e) ? meleeTarget : Entity{0, 0};
      put(c, 0, t.a);
      put(c, 1, t.b);
      return true;
    }
    // Movement, shooting and facing.
    case 0x32F80E5ECB9E97D7ull: {
      if (entities::isPlayer(e)) return putBool(c, playerShooting), true;
      auto it = peds.find(key(e));
      putBool(c, it != peds.end() && it->second.shooting);
      return true;
    }
    case 0xF5ABA55C28E9B624ull: {
      float a[4], b[4];
      float heading = 0;
      entities::with(e, [&](entities::State& s) { heading = s.heading; });
      if (!position(e, a) || !position(argE(c, 2), b)) return putBool(c, false), true;
      const float h = heading * 0.017453292f;
      // Heading 0 faces +y and turns counterclockwise: at 90 degrees fx is -1 and fy about 0, so
      // the ped faces -x.
      const float fx = -std::sin(h), fy = std::cos(h);
      const float dx = b[0] - a[0], dy = b[1] - a[1], len = std::sqrt(dx * dx + dy * dy);
      // Height is left out. Two entities at the same x and y count as facing each other, which
      // also avoids dividing by zero.
      const float cosAngle = len > 0 ? (fx * dx + fy * dy) / len : 1;
      // The angle reaches to either side of the heading, and a larger cosine means a smaller
      // angle. With 90 the limit is about 0, so whatever lies in the front half passes.
      putBool(c, cosAngle >= std::cos(lowFloat(arg(c, 4)) * 0.017453292f));
      return true;
    }
    case 0x5ACC207E04945AEFull: {
      auto it = speeds.find(key(e));
      const float v = it == speeds.end() ? 0.0f : it->second;
      uint32_t u;
      // Copies the float's bits instead of converting the value: 1.0 goes out as 0x3F800000, not
      // as 1.
      memcpy(&u, &v, 4);
      put(c, 0, u);
      return true;
    }
    case 0xCCC0F63B0EA170A2ull: ++forces; return false;
    // Weapons and bullets.
    case 0x465FE2ABC5781BB4ull: {
      uint32_t w = entities::isPlayer(e) ? playerWeapon : 0;
      auto it = weapons.find(key(e));
      // An entry from setWeapon wins over playerWeapon, for the player too.
      if (it != weapons.end()) w = it->second;
      void* slot = (void*)(uintptr_t)arg(c, 2);
      // The weapon goes to the caller's pointer, and is written as 0 when there is none; the
      // result slot just says whether there is one.
      if (writable(slot, 4)) memcpy(slot, &w, 4);
      putBool(c, w != 0);
      return true;
    }
    case 0x389F90D37989AB34ull: {
      float a[4], b[4];
      vec(c, 0, a);
      vec(c, 2, b);
      const int amount = (int32_t)arg(c, 4);
      const Entity owner = argE(c, 7);
      // Counted before the miss check, so dump shows shots fired even when they are set to miss.
      ++bullets;
      if (bulletsMiss) return true;
      const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      for (const Entity& x : entities::all()) {
        float p[4];
        bool ped = false;
        entities::with(x, [&](entities::State& s) { ped = s.kind == entities::kPed; });
        if (!ped || same(x, owner) || !position(x, p)) continue;
        // Finds the point of the path nearest to the ped's middle, taken as 0.4 above its
        // position. For a shot from x = 0 to x = 10, a ped at x = 12 gives t = 1.2, cut to 1,
        // which leaves it 2 away and unhurt; one at 10.5 is 0.5 away and is hit.
        float t = len2 > 0 ? ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] + 0.4f - a[2]) * d[2]) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const float q[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
        const float mid[3] = {p[0], p[1], p[2] + 0.4f};
        // The loop goes on after a hit, so one bullet can hurt several peds near its path. Walls
        // play no part here.
        if (dist(mid, q) <= 0.8f) hurt(x, owner, amount);
      }
      return true;
    }
    // Seats 3 to 7 (the world's table keeps -1 to 2).
    case kSeatFree: {
      const int seat = (int32_t)arg(c, 2);
      if (seat < 3) return false;
      // Seats above 7 are settled here as not free instead of being passed on.
      putBool(c, seat <= 7 && entities::exists(e) && extraSeatHolder(e, seat).a == 0);
      return true;
    }
    case kPedInSeat: {
      const int seat = (int32_t)arg(c, 2);
      if (seat < 3) return false;
      const Entity h = extraSeatHolder(e, seat);
      put(c, 0, h.a);
      put(c, 1, h.b);
      return true;
    }
    case kSetPedIntoVehicle: {
      const int seat = (int32_t)arg(c, 4);
      // Done before the seat is looked at: a ped moving to seats -1 to 2 must give up its extra
      // seat before the call is passed on, and a ped set into the seat it already holds must not
      // block itself.
      extraSeats.erase(key(e));
      if (seat < 3) return false;
      // If the seat is taken or above 7, the ped is not placed, yet the call still counts as
      // settled.
      if (seat <= 7 && entities::exists(e) && extraSeatHolder(argE(c, 2), seat).a == 0) {
        leaveSeats(e);
        extraSeats[key(e)] = {argE(c, 2), seat};
      }
      return true;
    }
    case kVehicleUsing: {
      const Entity v = vehicleOfExtra(e);
      // No extra seat proves nothing about seats -1 to 2, so the call is passed on instead of
      // being answered with none.
      if (!v.a && !v.b) return false;
      put(c, 0, v.a);
      put(c, 1, v.b);
      return true;
    }
    case kInAnyVehicle: {
      const Entity v = vehicleOfExtra(e);
      if (!v.a && !v.b) return false;
      putBool(c, true);
      return true;
    }
    // Guard models load at once; animals are not human.
    case 0x9DB903CF05D701C5ull: return catalogueModel(arg(c, 0)) != nullptr;
    case 0x622A2E49ED7C4747ull:
      if (!catalogueModel(arg(c, 0))) return false;
      put(c, 0, 1);
      return true;
    case kIsHuman: {
      const GamePed* m = catalogueModel(modelOf(e));
      // Settles the question for catalogue animals alone; other models are passed on.
      if (!m || !m->animal) return false;
      putBool(c, false);
      return true;
    }
    // Walls for the line-of-sight probe.
    case kLosStart: {
      // Without walls the probe is left to other handlers, so adding the first wall switches
      // probes over to this code.
      if (walls.empty()) return false;
      float a[4], b[4];
      vec(c, 0, a);
      vec(c, 2, b);
      testSegments.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
      // Taken after the push, so the first handle is 0x10001. The base lets kLosResult tell these
      // handles from lower ones.
      put(c, 0, 0x10000 + testSegments.size());
      return true;
    }
    case kLosResult: {
      // Undoes the base: 0x10001 gives 1, which is segment 0. A handle outside the list isn't ours
      // and is passed on.
      const int64_t h = (int32_t)arg(c, 0) - 0x10000;
      if (h < 1 || (size_t)h > testSegments.size()) return false;
      const std::vector<float>& s = testSegments[(size_t)h - 1];
      float hit[3] = {}, best[3] = {};
      // The start value doubles as the mark for no hit; the loop keeps the wall hit nearest to the
      // segment's start.
      float bestD = 1e9f;
      for (const Wall& w : walls)
        if (segmentBox(s.data(), s.data() + 3, w, hit) && dist(s.data(), hit) < bestD) {
          bestD = dist(s.data(), hit);
          memcpy(best, hit, 12);
        }
      const uint8_t blocked = bestD < 1e9f ? 1 : 0;
      void* p1 = (void*)(uintptr_t)arg(c, 1);
      if (writable(p1, 1)) memcpy(p1, &blocked, 1);
      void* p2 = (void*)(uintptr_t)arg(c, 2);
      // The hit point and the entity are written only when blocked; otherwise the caller's memory
      // keeps what it held.
      if (blocked && writable(p2, 12)) memcpy(p2, best, 12);
      void* p4 = (void*)(uintptr_t)arg(c, 4);
      const Entity none{0, 0};
      if (blocked && writable(p4, 16)) memcpy(p4, &none, 16);
      put(c, 0, 2);
      return true;
    }
    default:
      return false;
  }
}
}  // namespace

bool native(uint64_t id, NativeContext* ctx) {
  std::lock_guard<std::mutex> lock(mutex);
  return handle(id, ctx);
}

// The first ped the squad set up; the scenarios act on it.
void guardScenarios(int64_t f) {
  if (!killAfter && !turnAfter) return;
  // First phase: wait for an existing ped with accuracy 100. If several qualify in the same frame,
  // the lowest key wins, as the map is walked in key order.
  if (guardSeenAt < 0) {
    for (const auto& [k, p] : peds)
      if (p.accuracy == 100 && entities::exists(ent(k)) && !entities::isPlayer(ent(k))) {
        guardSeen = k;
        guardSeenAt = f;
        nextTurn = f + turnAfter;
        break;
      }
    return;
  }
  const Entity g = ent(guardSeen);
  // A guard that is gone is not replaced; the scenarios then rest until reset.
  if (!entities::exists(g)) return;
  // Seen at frame 120 with killAfter 300, the guard dies at frame 420, and guardKilled keeps that
  // from happening twice.
  if (killAfter && !guardKilled && f - guardSeenAt >= killAfter) {
    guardKilled = true;
    entities::with(g, [](entities::State& s) { s.health = 0, s.dead = true; });
  }
  PedInfo& p = of(g);
  const Entity me = world::player();
  const bool onYou = p.task == 1 && same(p.combatTarget, me);
  if (turnAfter && !onYou && f >= nextTurn) {
    // Turns and shoots the player; once put back, again a second later.
    p.task = 1;
    p.combatTarget = me;
    fights[guardSeen] = {me, 10};
    // Counted from this turn, not from when the guard is put back: after a turn at frame 200, a
    // guard put back at 210 turns at 260, but one put back at 300 turns in that same frame.
    nextTurn = f + 60;
  }
}

void carScenario() {
  if (!wantCar || !entities::exists(world::player())) return;
  // Cleared before the position is read, so the car is tried once, when the player first exists.
  wantCar = false;
  float at[4];
  if (!position(world::player(), at)) return;
  at[0] += 2;
  const Entity car = entities::create(entities::kVehicle, 0x2222, at, 0, at[3]);
  const Entity me = world::player();
  // Writes the world's seat table directly, without going through kSetPedIntoVehicle.
  entities::with(car, [&](entities::State& s) { s.seats[0] = me; });
}

void frame(int64_t f) {
  std::lock_guard<std::mutex> lock(mutex);
  // The scenarios and the fighter pick run before the loop over peds, so the tasks they set take
  // effect in this same frame.
  carScenario();
  guardScenarios(f);
  if (fighterIndex > 0) {
    const std::vector<Entity> all = entities::all();
    // Waits until enough entities exist. The index counts from 1: with 3, the third one in
    // entities::all is taken, and the setting then goes back to 0.
    if ((size_t)fighterIndex <= all.size()) {
      const Entity e = all[(size_t)fighterIndex - 1];
      PedInfo& p = of(e);
      p.task = 1;
      p.combatTarget = world::player();
      fights[key(e)] = {world::player(), 10};
      fighterIndex = 0;
    }
  }
  for (auto& [k, p] : peds) {
    const Entity e = ent(k);
    if (!entities::exists(e)) continue;
    bool dead = false;
    entities::with(e, [&](entities::State& s) { dead = s.dead; });
    if (dead) continue;
    if (p.task == 2 && entities::exists(p.leader)) {
      // Walks toward the leader's offset spot at the task's speed (30 frames a second).
      float l[4], g[4];
      float heading = 0;
      entities::with(p.leader, [&](entities::State& s) { heading = s.heading; });
      if (!position(p.leader, l) || !position(e, g)) continue;
      const float h = heading * 0.017453292f;
      // Turns the offset by the leader's heading, so the spot moves round with it. At heading 90
      // an offset of (0, -2) becomes (+2, 0), which is behind a leader facing -x. The height is
      // the leader's own.
      const float spot[3] = {l[0] + p.offset[0] * std::cos(h) - p.offset[1] * std::sin(h),
                             l[1] + p.offset[0] * std::sin(h) + p.offset[1] * std::cos(h), l[2]};
      const float d = dist(spot, g);
      const float step = p.speed / 30.0f;
      // Snapping to the spot when one step would reach it avoids overshooting, and the 0.05 limit
      // keeps d clear of zero for the division below, even at speed 0.
      if (d <= step || d < 0.05f) {
        entities::with(e, [&](entities::State& s) { memcpy(s.pos, spot, 12); });
        speeds[k] = 0;
      } else {
        entities::with(e, [&](entities::State& s) {
          // Moves by step along the straight line: speed 3 gives a step of 0.1, so with 2 left to
          // go each axis covers 5% of its gap.
          for (int i = 0; i < 3; ++i) s.pos[i] += (spot[i] - g[i]) * step / d;
        });
        speeds[k] = p.speed;
      }
    }
    if (p.task == 1) {
      // Shoots now and then; a scenario fighter also hurts its target.
      p.shooting = f % 10 < 3;
      auto it = fights.find(k);
      if (it != fights.end() && f % 10 == 0 && same(it->second.target, p.combatTarget))
        hurt(p.combatTarget, e, it->second.hurt);
    }
  }
}

// Sets the combat task as well as the fights entry, because frame needs both before it does
// damage.
void fight(const Entity& ped, const Entity& target) {
  std::lock_guard<std::mutex> lock(mutex);
  PedInfo& p = of(ped);
  p.task = 1;
  p.combatTarget = target;
  fights[key(ped)] = {target, 10};
}
void damage(const Entity& victim, const Entity& attacker, int amount) {
  std::lock_guard<std::mutex> lock(mutex);
  hurt(victim, attacker, amount);
}
// Lasts for a ped outside combat; for one with task 1, frame sets the flag again from its own
// rhythm.
void setShooting(const Entity& ped, bool on) {
  std::lock_guard<std::mutex> lock(mutex);
  of(ped).shooting = on;
}
void setPlayerShooting(bool on, uint32_t weapon) {
  std::lock_guard<std::mutex> lock(mutex);
  playerShooting = on;
  playerWeapon = weapon;
}
void setMelee(bool on, const Entity& target) {
  std::lock_guard<std::mutex> lock(mutex);
  playerMelee = on;
  meleeTarget = target;
}
void setWeapon(const Entity& ped, uint32_t weapon) {
  std::lock_guard<std::mutex> lock(mutex);
  weapons[key(ped)] = weapon;
}
// While a ped follows a leader, frame overwrites this value.
void setSpeed(const Entity& e, float speed) {
  std::lock_guard<std::mutex> lock(mutex);
  speeds[key(e)] = speed;
}
bool speedSet(const Entity& e, float* speed) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = speeds.find(key(e));
  if (it == speeds.end()) return false;
  *speed = it->second;
  return true;
}
void addWall(const float* lo, const float* hi) {
  std::lock_guard<std::mutex> lock(mutex);
  Wall w;
  memcpy(w.lo, lo, 12);
  memcpy(w.hi, hi, 12);
  walls.push_back(w);
}
void setBulletsMiss(bool on) {
  std::lock_guard<std::mutex> lock(mutex);
  bulletsMiss = on;
}
// Should come before the ped's first use if its stored group is to be police, since of picks the
// group when it makes the entry.
void setPolice(uint64_t model) {
  std::lock_guard<std::mutex> lock(mutex);
  policeModels.push_back(model);
}

// Copies the entry under the lock, so a test can read it while frames go on. It doesn't create
// one, and out is untouched on false.
bool info(const Entity& ped, PedInfo* out) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = peds.find(key(ped));
  if (it == peds.end()) return false;
  *out = it->second;
  return true;
}

int configure(const std::string& k, const std::string& value) {
  char* end = nullptr;
  if (k == "guards-police") {
    // setPolice and setBulletsMiss lock for themselves, so configure locks only in the branches
    // that write a variable directly; one lock at the top would deadlock here.
    setPolice(nameKey(value.c_str()));
  } else if (k == "guards-bullets-miss") {
    const long n = strtol(value.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so *end catches input such as 1x. An empty
    // value leaves *end at zero and needs its own test.
    if (value.empty() || *end || (n != 0 && n != 1)) return -1;
    setBulletsMiss(n != 0);
  } else if (k == "guards-fight") {
    const long n = strtol(value.c_str(), &end, 10);
    // Zero is refused because it is what marks the setting as off; the same holds for the two
    // guard delays below.
    if (value.empty() || *end || n < 1) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    fighterIndex = n;
  } else if (k == "guards-kill-guard" || k == "guards-turn-guard") {
    const long n = strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || n < 1) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    (k == "guards-kill-guard" ? killAfter : turnAfter) = n;
  } else if (k == "guards-car") {
    const long n = strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || (n != 0 && n != 1)) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    wantCar = n != 0;
  } else if (k == "guards-player-weapon") {
    // Read as hexadecimal, with or without a leading 0x.
    const unsigned long w = strtoul(value.c_str(), &end, 16);
    if (value.empty() || *end) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    playerWeapon = (uint32_t)w;
  } else {
    return 0;
  }
  return 1;
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  peds.clear();
  damaged.clear();
  extraSeats.clear();
  speeds.clear();
  weapons.clear();
  fights.clear();
  walls.clear();
  // Old probe handles stop being valid here, and numbering starts again at 0x10001.
  testSegments.clear();
  policeModels.clear();
  playerShooting = bulletsMiss = playerMelee = false;
  meleeTarget = {0, 0};
  playerWeapon = 0;
  forces = protects = bullets = 0;
  fighterIndex = 0;
  killAfter = turnAfter = 0;
  guardSeen = {0, 0};
  guardSeenAt = nextTurn = -1;
  guardKilled = wantCar = false;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [k, p] : peds) {
    if (!entities::exists(ent(k))) continue;
    int health = 0, maxHealth = 0;
    bool mission = false, invincible = false;
    float pos[4] = {};
    // Copies the values out first, so that printing happens after with has returned.
    entities::with(ent(k), [&](entities::State& s) {
      health = s.health, maxHealth = s.maxHealth, mission = s.mission, invincible = s.invincible;
      memcpy(pos, s.pos, 16);
    });
    // A ped without an extra seat prints seat -9, also when it sits in seats -1 to 2. The at
    // lookup below would throw for it, so it runs only when a vehicle was found.
    const Entity v = vehicleOfExtra(ent(k));
    fprintf(f,
            "ped %llX:%llX at %.2f %.2f %.2f health %d/%d mission %d invincible %d ragdoll %d group %08X home %08X "
            "member %d teleport %d accuracy %d rate %d ability %d movement %d range %d loss %d attributes %d/%d "
            "floats %d task %d target %llX:%llX seat %d\n",
            (unsigned long long)k.first, (unsigned long long)k.second, pos[0], pos[1], pos[2], health, maxHealth,
            mission, invincible, p.canRagdoll, (unsigned)p.group, (unsigned)p.home, p.member, p.teleport,
            p.accuracy, p.shootRate, p.ability, p.movement, p.range, p.lossResponse, p.attributesOn,
            p.attributesOff, p.floats, p.task, (unsigned long long)p.combatTarget.a,
            (unsigned long long)p.combatTarget.b, v.a || v.b ? extraSeats.at(k).seat : -9);
  }
  fprintf(f, "guards-world forces %d protects %d bullets %d walls %zu\n", forces, protects, bullets, walls.size());
}
}  // namespace pedscombat
