/*
 * Answers native calls about peds, vitals, the wanted level, explosions and script cameras, and
 * steps a small physics model of walking, jumps, pushes and falls. native() runs the effect of the
 * id's row, which mostly records into or reads from one shared World; frame() then acts on it: the
 * attacker first, then the physics if switched on, then armour that is due. Position, heading,
 * health and the frozen flag belong to the entities module, while velocity, force, vitals and fall
 * tracking sit here in an Extra per entity. The public functions take the mutex, and the internal
 * helpers count on it being held.
 */
#include "testgame/world_player.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/bodyshape.h"
#include "testgame/firstperson.h"
#include "testgame/arsenal.h"
#include "testgame/inventory.h"
#include "testgame/world_population.h"
#include "testgame/joaat.h"
#include "testgame/worldtable.h"

namespace worldplayer {
namespace {
using world::Entity;

constexpr float kDegToRad = 0.017453292f;
constexpr float kGround = 30.0f;  // flat ground under the player's world
constexpr float kGravity = 9.81f;

using tghash::joaat;

// The order has to match kMotionNames and kMotionSpeed: both are indexed by it, and configure()
// turns the index of the matching name straight into a Motion.
enum Motion { kStand, kWalk, kRun, kSprint, kSwim, kClimb, kRagdollMotion };
const char* const kMotionNames[] = {"stand", "walk", "run", "sprint", "swim", "climb", "ragdoll"};
// Metres a second on the ground. The motions at 0 don't carry the player forward; physicsFrame()
// lets its speed run down instead.
const float kMotionSpeed[] = {0, 1.6f, 4.5f, 7.0f, 0, 0, 0};

// What is kept for an entity beside entities::State. extra() makes one with these defaults the
// first time an entity is looked up.
struct Extra {
  bool damageable = true;
  int32_t alpha = 255;
  float vel[3] = {0, 0, 0};
  float force[3] = {0, 0, 0};  // this frame's applied force (acceleration)
  bool canRagdoll = true, ragdollFromImpact = true;
  int32_t ragdollFlags = 0;
  // Multiplies the natural speed in physicsFrame(); 0 or less counts as 1.
  float moveRate = 1.0f;
  // Indexed by the vital's number, 0 to 5. Number 1 is the armour: its maximum starts at 0 and has
  // to be raised, by the armour item or armour-max, before a value can be stored.
  float vital[6] = {100, 0, 100, 100, 100, 100};
  float vitalMax[6] = {100, 0, 100, 100, 100, 100};
  float focus = 0;
  int32_t knockOff = 0;
  bool jumping = false;
  // Others than the player: moved by the ballistic step once given a
  // velocity, a force or ACTIVATE_PHYSICS, until they rest on the ground.
  bool moving = false, gravity = true, dynamic = false;
  // The fall a ped on foot is in: the highest z since it last stood, or since
  // it was put somewhere (frozen, seated, or moved between two steps).
  bool fallKnown = false;
  // lastZ is the height at the end of the last step. A different height at the start of the next
  // one shows that something else moved the entity.
  float fallTop = 0, lastZ = 0;
  int64_t tasksCleared = 0;
  std::vector<uint32_t> items;
};
struct Camera {
  uint32_t type;
  bool active = false, destroyed = false;
  float pos[3] = {}, rot[3] = {}, fov = 50;
};

// All of this module's state. defaults() assigns a fresh World, so a field added with an
// initializer is reset without further code.
struct World {
  // Keyed by Entity::a alone; b takes no part in the lookup.
  std::map<uint64_t, Extra> extras;
  Motion motion = kStand;
  // The frame number at which the player jumps, -1 for none.
  int64_t jumpAt = -1;
  bool jumpNow = false;
  int attacker = 0;  // 0 none, 1 a ped, 2 a cop
  Entity attackerPed{0, 0};
  bool attackerFighting = false;
  int64_t attackerHits = 0;
  int32_t maxWanted = 5;
  bool wantedDisabled = false;
  int64_t sixStarCalls = 0;
  // armour-after N: the armour item gives its maximum N frames after it is given.
  int64_t armourAfter = 0, armourAt = -1;
  Entity armourPed{0, 0};
  bool policeIgnore = false, everyoneIgnore = false;
  float camYawAdd = 0;
  uint32_t camRenders = 0, camNever = 0;
  // Unset (both 0): every type is made and renders; cam-fail: none is made.
  bool camFail = false;
  uint32_t lastCamType = 0;
  // A handle is the index plus 1, so destroyed cameras keep their place: erasing one would shift
  // the handles after it.
  std::vector<Camera> cameras;
  bool renderScript = false;
  int64_t renderCalls = 0;
  // The streaming focus a script moved away from the player (SET_FOCUS_POS_AND_VEL).
  bool focusSet = false;
  // Seconds in a physics step. It is set, not measured, so movement depends on the number of
  // frames and not on the clock.
  float dt = 1.0f / 30;
  bool physics = false;
  bool focusEnabled = true;
  int explosions = 0;
  float lastBlast[3] = {};
};
// Recursive because camerasDestroyed() calls camerasAlive() while holding it.
std::recursive_mutex mutex;
World w;

void defaults() {
  w = World{};
  // With these two set, creating a script camera of another type fails; configure() can change
  // them, and only when both are 0 is the type left unchecked.
  w.camRenders = joaat("DEFAULT_SCRIPTED_FLY_CAMERA");
  w.camNever = joaat("DEFAULT_SCRIPTED_CAMERA");
}
// Must stay below w: objects in one source file are constructed in the order they are declared,
// and defaults() assigns to w.
struct Init {
  Init() { defaults(); }
} init;

bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}
// The lookup creates the record, so merely reading a velocity leaves one behind, and dump() then
// lists that entity.
Extra& extra(const Entity& e) { return w.extras[e.a]; }
bool isPed(const Entity& e) {
  bool ped = false;
  entities::with(e, [&](entities::State& s) { ped = s.kind == entities::kPed; });
  return ped;
}

using callargs::Call;

// The player has two sources, the world's own vehicle and the seats of the entities; other peds
// are found by their seat alone, after a search through all entities.
bool inVehicle(const Entity& ped) {
  if (entities::isPlayer(ped) && (world::playerVehicle().a || world::playerVehicle().b)) return true;
  for (const Entity& v : entities::all()) {
    bool in = false;
    entities::with(v, [&](entities::State& s) {
      for (const Entity& x : s.seats) in = in || (x.a == ped.a && x.b == ped.b);
    });
    if (in) return true;
  }
  return false;
}
// Measured from the flat kGround, not from the world table's heights, to match the floor the
// physics steps stop at.
float heightAboveGround(const Entity& e) {
  float p[4] = {};
  entities::position(e, p);
  return p[2] - kGround;
}
// The 0.05 of slack keeps an entity resting on the ground, give or take rounding, from counting as
// airborne.
bool inAir(const Entity& e) { return heightAboveGround(e) > 0.05f; }
Motion motionOf(const Entity& e) { return entities::isPlayer(e) ? w.motion : kStand; }
bool onFoot(const Entity& e) { return isPed(e) && !inVehicle(e); }

// Handle 1 is cameras[0]. Zero, negative and too large handles give null, so the -1 of a failed
// creation does nothing in the rows that take a handle. The pointer holds only until a camera is
// added or the list is cleared.
Camera* camera(int32_t h) { return h >= 1 && (size_t)h <= w.cameras.size() ? &w.cameras[(size_t)h - 1] : nullptr; }
bool camTypesSet() { return w.camRenders || w.camNever; }
// Needs the camera active and the global script switch on, and, unless both camera types are 0,
// the one type that renders. A camera of the camNever type can be made and activated but stops
// here.
bool camRendering(const Camera& c) {
  return !c.destroyed && c.active && w.renderScript && (!camTypesSet() || c.type == w.camRenders);
}

using Effect = void (*)(const Call&);
struct Row {
  uint64_t id;
  Effect effect;
};
// rowFor() takes the first row with the id, so a second row for the same id would never run.
const Row kRows[] = {
    {0x46F179E0F2F92ADDull, [](const Call& k) { extra(k.e(0)).damageable = k.b(2); }},  // SET_ENTITY_CAN_BE_DAMAGED
    {0xE2618458F20896D4ull, [](const Call& k) { extra(k.e(0)).alpha = k.i(2); }},       // SET_ENTITY_ALPHA
    {0xB88626548BB4610Bull, [](const Call& k) { extra(k.e(0)).alpha = 255; }},          // RESET_ENTITY_ALPHA
    {0x91692E90E3664484ull,                                                             // SET_ENTITY_VELOCITY
     [](const Call& k) {
       float v[4];
       k.v(2, v);
       memcpy(extra(k.e(0)).vel, v, 12);
       // Without this othersFrame() would pass the entity by and the velocity would have no
       // effect. The player is stepped whether it is set or not.
       extra(k.e(0)).moving = true;
     }},
    {0x5EF7C058F31248D7ull, [](const Call& k) { extra(k.e(0)).gravity = k.b(2); }},  // SET_ENTITY_HAS_GRAVITY
    {0x09931CBB0403BB8Cull, [](const Call& k) { extra(k.e(0)).dynamic = k.b(2); }},  // SET_ENTITY_DYNAMIC
    {0x0F1DF8CF8EFCEE52ull, [](const Call& k) { extra(k.e(0)).moving = true; }},     // ACTIVATE_PHYSICS
    {0x95BE623A0D24F67Eull, [](const Call& k) { k.putVector(extra(k.e(0)).vel); }},  // GET_ENTITY_SPEED_VECTOR
    {0xA44F6468DBED263Full,                                                          // GET_ENTITY_FORWARD_VECTOR
     [](const Call& k) {
       float h = 0;
       entities::with(k.e(0), [&](entities::State& s) { h = s.heading * kDegToRad; });
       // Heading 0 looks along +y and grows anticlockwise: 90 degrees gives (-1, 0, 0).
       const float f[3] = {-std::sin(h), std::cos(h), 0};
       k.putVector(f);
     }},
    {0xCCC0F63B0EA170A2ull,  // APPLY_FORCE_TO_ENTITY: type 1 as an acceleration for this frame
     [](const Call& k) {
       if (k.i(2) != 1) return;
       float f[4];
       k.v(3, f);
       // Forces add up over several calls; the next physics step uses the sum once and clears it.
       Extra& x = extra(k.e(0));
       if (k.b(8)) {  // the entity's own frame: x right, y forward
         float h = 0;
         entities::with(k.e(0), [&](entities::State& s) { h = s.heading * kDegToRad; });
         // The right and forward axes for this heading. At 90 degrees forward is (-1, 0), so a
         // local force of (0, 10) becomes (-10, 0) in the world.
         const float rx = std::cos(h), ry = std::sin(h), fx = -std::sin(h), fy = std::cos(h);
         x.force[0] += f[0] * rx + f[1] * fx;
         x.force[1] += f[0] * ry + f[1] * fy;
       } else {
         x.force[0] += f[0];
         x.force[1] += f[1];
       }
       // The vertical part is the same in both frames, since the heading alone is taken into
       // account and not pitch or roll.
       x.force[2] += f[2];
       x.moving = true;
     }},
    {0xA95AB1D54ED7C88Full, [](const Call& k) { extra(k.e(0)).canRagdoll = k.b(2); }},         // SET_PED_CAN_RAGDOLL
    {0x16F545DA2066C11Aull, [](const Call& k) { extra(k.e(0)).ragdollFromImpact = k.b(2); }},  // ..._FROM_PLAYER_IMPACT
    {0x988D727BD996A138ull, [](const Call& k) { extra(k.e(0)).ragdollFlags |= k.i(2); }},      // SET_RAGDOLL_BLOCKING_FLAGS
    {0x302FF5B42792EFE0ull, [](const Call& k) { extra(k.e(0)).ragdollFlags &= ~k.i(2); }},     // CLEAR_RAGDOLL_BLOCKING_FLAGS
    {0x5AF5C62EF7A407F0ull, [](const Call& k) { extra(k.e(0)).moveRate = k.f(2); }},           // SET_PED_MOVE_RATE_OVERRIDE
    {0xE4B883B7859ACA96ull, [](const Call& k) { extra(k.e(0)).knockOff = k.i(2); }},           // knocked off a vehicle
    {0x9B2B5774602469A3ull,                                                                    // VI_GET_PED_VITAL_MAX
     [](const Call& k) {
       const int32_t i = k.i(2);
       k.putFloat(i >= 0 && i < 6 ? extra(k.e(0)).vitalMax[i] : 0.0f);
     }},
    {0x8A0D044446E8FB87ull,  // VI_GET_PED_VITAL
     [](const Call& k) {
       const int32_t i = k.i(2);
       k.putFloat(i >= 0 && i < 6 ? extra(k.e(0)).vital[i] : 0.0f);
     }},
    {0xC3357AF4A6E5DEC9ull,  // VI_SET_PED_VITAL(ped, value, index)
     [](const Call& k) {
       const int32_t i = k.i(3);
       if (i < 0 || i >= 6) return;
       Extra& x = extra(k.e(0));
       // Capped at the maximum: armour set to 80 while its maximum is still 0 is stored as 0.
       x.vital[i] = std::fmin(k.f(2), x.vitalMax[i]);
     }},
    {0x3A50383585BB93AAull,  // gives an inventory item
     [](const Call& k) {
       Extra& x = extra(k.e(0));
       x.items.push_back((uint32_t)k.w(2));
       // Further armour items change nothing once the maximum is above 0.
       if ((uint32_t)k.w(2) == joaat("standard_player_armour") && x.vitalMax[1] <= 0) {
         if (w.armourAfter > 0) {
           // A wait already running isn't restarted by a second item. With armour-after 10, an
           // item given in frame 100 takes effect in frame 110.
           if (w.armourAt < 0) w.armourAt = world::frame() + w.armourAfter, w.armourPed = k.e(0);
         } else {
           x.vitalMax[1] = 100;
         }
       }
     }},
    {0x8B7745B99260A055ull, [](const Call& k) { k.putBool(entities::isPlayer(k.e(0))); }},  // IS_PED_MALE
    {0xA062B76B21937A68ull, [](const Call& k) { k.putBool(w.focusEnabled && isPed(k.e(0))); }},
    {0xCB46515410D66217ull, [](const Call& k) { k.putFloat(extra(k.e(0)).focus); }},
    {0x8C63A2329E25363Cull,  // charges Focus
     [](const Call& k) {
       Extra& x = extra(k.e(0));
       // Focus stops at 100 however much is added.
       x.focus = std::fmin(100.0f, x.focus + k.f(3));
     }},
    {0x76405DE098A97F2Full, [](const Call& k) { extra(k.e(0)).vital[2] = extra(k.e(0)).vitalMax[2]; }},  // stamina
    {0x9959D871B7A60E03ull,  // IS_PED_IN_COMBAT(ped, target)
     [](const Call& k) {
       const Entity a = k.e(0), t = k.e(2);
       const bool attacker = a.a == w.attackerPed.a && a.b == w.attackerPed.b;
       // Other peds' fights are the population's.
       if (!attacker && worldpop::native(0x9959D871B7A60E03ull, k.c)) return;
       // The attacker fights the player and nobody else; a ped the population has no answer for
       // gets false.
       k.putBool(w.attackerFighting && attacker && entities::isPlayer(t));
     }},
    {0x9D26A0FB82422FB7ull,  // GET_PED_RELATIONSHIP_GROUP_HASH
     [](const Call& k) {
       const Entity a = k.e(0);
       const bool cop = w.attacker == 2 && a.a == w.attackerPed.a;
       k.put(0, cop ? joaat("COP") : joaat("CIVMALE"));
     }},
    {0xC2735C01B8F8163Dull,  // drops a target from a ped
     [](const Call& k) {
       const Entity a = k.e(0);
       // This ends the fight until reset(), because attackerFighting is set again only when the
       // attacker is created.
       if (a.a == w.attackerPed.a && a.b == w.attackerPed.b && entities::isPlayer(k.e(2))) w.attackerFighting = false;
     }},
    {0xE9500D321E10C3EDull,  // CLEAR_PED_TASKS
     [](const Call& k) {
       ++extra(k.e(0)).tasksCleared;
       worldpop::tasksCleared(k.e(0));
     }},
    {0x834CDF67555CB075ull, [](const Call& k) { ++extra(k.e(0)).tasksCleared; }},  // CLEAR_PED_TASKS_IMMEDIATELY
    {0x4C80A64DFE011982ull, [](const Call& k) { k.putBool(onFoot(k.e(0))); }},     // IS_PED_ON_FOOT
    {0x53BB98DC221A3EDAull, [](const Call& k) { k.putBool(motionOf(k.e(0)) == kSwim); }},
    {0xED6A4B3D621CD89Cull, [](const Call& k) { k.putBool(motionOf(k.e(0)) == kSwim); }},
    {0x901064EEAAD847DBull, [](const Call& k) { k.putBool(false); }},  // IS_PED_DIVING
    {0xB74019DCAC1734B0ull, [](const Call& k) { k.putBool(motionOf(k.e(0)) == kClimb); }},
    {0x0A8CF4A1EE838F2Eull, [](const Call& k) { k.putBool(false); }},  // IS_PED_VAULTING
    {0xF0E3EDFF82317425ull, [](const Call& k) { k.putBool(false); }},  // IS_PED_IN_PARACHUTE_FREE_FALL
    {0xB68DFF497791C813ull, [](const Call& k) { k.putBool(inAir(k.e(0))); }},  // IS_ENTITY_IN_AIR
    {0x0E3B205C046D5EFDull,                                                   // IS_PED_FALLING
     [](const Call& k) { k.putBool(inAir(k.e(0)) && !extra(k.e(0)).jumping && extra(k.e(0)).vel[2] < -1.0f); }},
    {0xFF5F4068312543A6ull, [](const Call& k) { k.putBool(extra(k.e(0)).jumping); }},  // IS_PED_JUMPING
    {0x0D0FF113D58B1E2Aull, [](const Call& k) { k.putBool(false); }},                  // IS_PED_GETTING_UP
    {0xD3F03E97A81BA832ull, [](const Call& k) { k.putBool(!inAir(k.e(0)) && motionOf(k.e(0)) == kSprint); }},
    {0xE890D75D3AD79003ull, [](const Call& k) { k.putBool(!inAir(k.e(0)) && motionOf(k.e(0)) == kRun); }},
    {0xD464F8E521B3E7B4ull, [](const Call& k) { k.putBool(!inAir(k.e(0)) && motionOf(k.e(0)) == kWalk); }},
    {0x94C74948338D2A83ull, [](const Call& k) { k.putBool(false); }},  // IS_PED_ON_ANY_BIKE
    {0xF5B6A5D706FBD80Full,  // TASK_KNOCKED_OUT: the ped goes down ragdolled
     [](const Call& k) { entities::with(k.e(0), [](entities::State& s) { s.ragdoll = true; }); }},
    {0x7736AFC7CCE82124ull,                                            // IS_PED_DEAD_OR_DYING
     [](const Call& k) {
       bool dead = false;
       entities::with(k.e(0), [&](entities::State& s) { dead = s.dead || s.health <= 0; });
       // The player also counts as dead when the world says so, whatever the entity's health.
       k.putBool(dead || (entities::isPlayer(k.e(0)) && world::playerDead()));
     }},
    // The wanted level's cap and flags (GET_PLAYER_WANTED_LEVEL is the stand-in's own).
    {0x1D4867B52FB3052Eull, [](const Call& k) { k.putInt(w.maxWanted); }},
    {0xF6740262543ACD06ull,  // GET_PLAYER_WANTED_LEVEL (the game's own handler answers it first)
     [](const Call& k) { k.putInt(entities::isPlayer(k.e(0)) ? world::wantedLevel() : 0); }},
    {0x11DC91E6D75B42D3ull,  // SET_MAX_WANTED_LEVEL
     [](const Call& k) {
       w.maxWanted = k.i(0);
       // A cap below the present level pulls the level down with it: 5 stars under a new cap of 3
       // become 3. A negative cap is kept as given but brings the level to 0.
       if (world::wantedLevel() > w.maxWanted) world::change("wanted", w.maxWanted < 0 ? 0 : w.maxWanted);
     }},
    {0x6D738559B1B46693ull, [](const Call&) { world::change("wanted", 0); }},  // CLEAR_PLAYER_WANTED_LEVEL
    {0xC6E004E4798B2EC7ull, [](const Call& k) { w.wantedDisabled = k.b(2); }},
    {0x88C97E5E37D82C5Full,  // raises the wanted level
     [](const Call& k) {
       const int32_t stars = k.i(2) < w.maxWanted ? k.i(2) : w.maxWanted;
       // Raises and never lowers: asking for 2 stars at level 3 does nothing, and asking for 5
       // under a cap of 4 gives 4.
       if (!w.wantedDisabled && stars > world::wantedLevel()) world::change("wanted", stars);
     }},
    {0xEA51341D15921F32ull, [](const Call&) { ++w.sixStarCalls; }},
    {0x3CDC5451252F7504ull,  // SET_POLICE_IGNORE_PLAYER: (ped, on) and (index, on)
     [](const Call& k) { w.policeIgnore = k.c->argCount >= 3 ? k.b(2) : k.b(1); }},
    {0x76DA47ADCB9CF589ull, [](const Call& k) { w.everyoneIgnore = k.c->argCount >= 3 ? k.b(2) : k.b(1); }},
    {0x6256DACF8290A709ull,  // ADD_EXPLOSION
     [](const Call& k) {
       float p[4];
       k.v(0, p);
       memcpy(w.lastBlast, p, 12);
       ++w.explosions;
     }},
    // Script cameras: one type renders, one never does, others fail.
    {0x15B993B9A8320786ull,
     [](const Call& k) {
       const uint32_t type = (uint32_t)k.w(0);
       w.lastCamType = type;
       if (w.camFail || (camTypesSet() && type != w.camRenders && type != w.camNever)) return k.putInt(-1);
       Camera c{};
       c.type = type;
       w.cameras.push_back(c);
       // The size after adding is the new camera's index plus 1, as camera() expects.
       k.putInt((int32_t)w.cameras.size());
     }},
    {0x9EC7FF3778D6A435ull,
     [](const Call& k) {
       // A destroyed camera can still be marked active, but camRendering() goes on refusing it.
       if (Camera* c = camera(k.i(0))) c->active = k.b(1);
     }},
    {0x2802AEBAB1981F49ull,
     [](const Call& k) {
       // The entry is marked and not erased, which also lets camerasDestroyed() count it.
       if (Camera* c = camera(k.i(0))) c->destroyed = true, c->active = false;
     }},
    {0x1B6BD1B0CCD7EE98ull,
     [](const Call& k) {
       w.renderScript = k.b(0);
       ++w.renderCalls;
     }},
    {0x611B6219061182BEull,
     [](const Call& k) {
       float p[4];
       k.v(1, p);
       if (Camera* c = camera(k.i(0))) memcpy(c->pos, p, 12);
     }},
    {0xF52878E69C20597Eull,
     [](const Call& k) {
       float r[4];
       k.v(1, r);
       if (Camera* c = camera(k.i(0))) memcpy(c->rot, r, 12);
     }},
    {0x77262BD6D89991A6ull,
     [](const Call& k) {
       if (Camera* c = camera(k.i(0))) c->fov = k.f(1);
     }},
    {0x99BABF1DDA091077ull, [](const Call&) { w.focusSet = true; }},   // SET_FOCUS_POS_AND_VEL
    {0x1B6C104179335083ull, [](const Call&) { w.focusSet = false; }},  // CLEAR_FOCUS
    {0x3AC92C60BBEA0759ull,
     [](const Call& k) {
       const Camera* c = camera(k.i(0));
       k.putBool(c && camRendering(*c));
     }},
    {0x13D4BE90ACAD1FDAull,  // GET_FINAL_RENDERED_CAM_COORD: a rendering script camera, else the gameplay one
     [](const Call& k) {
       // With several cameras rendering, the one made first gives the position.
       for (const Camera& c : w.cameras)
         if (camRendering(c)) return k.putVector(c.pos);
       float p[3], r[3];
       worldtable::gameplayCamera(p, r);
       k.putVector(p);
     }},
    {0xA7D6A859FDAD2D4Aull,  // GET_GAMEPLAY_CAM_ROT, turned by cam-yaw-add
     [](const Call& k) {
       float p[3], r[3];
       worldtable::gameplayCamera(p, r);
       r[2] += w.camYawAdd;  // in the camera's own units
       k.putVector(r);
     }},
};

const Row* rowFor(uint64_t id) {
  for (const Row& r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

// Creates the attacker in the first frame it is wanted, then lets it hit the player in every fifth
// frame while it is fighting. Setting the attacker to 0 pauses this and leaves the ped in the
// world.
void attackerFrame(int64_t f) {
  if (!w.attacker) return;
  const Entity player = world::player();
  if (!w.attackerPed.a) {
    float p[4];
    entities::position(player, p);
    const float at[3] = {p[0] + 5, p[1], p[2]};
    w.attackerPed = entities::create(entities::kPed, 0x1111, at, 0, 0);
    w.attackerFighting = true;
  }
  if (!w.attackerFighting || f % 5) return;
  bool invincible = false;
  entities::with(player, [&](entities::State& s) { invincible = s.invincible; });
  // Either flag protects the player: invincible comes from the entity's state, damageable from the
  // record here. A hit that is held off isn't counted.
  if (invincible || !extra(player).damageable) return;
  entities::with(player, [&](entities::State& s) {
    if (s.health > 1) s.health -= 10;
  });
  ++w.attackerHits;
}

// Falls of more than 4 m hurt a ped that can be hurt: 20 health a metre
// beyond that, dead at none left.
constexpr float kSafeDrop = 4.0f, kHurtPerMetre = 20.0f;
// Call before the step moves the entity. The top starts again at z while the entity stands, when
// no fall is known, or when z differs from the last step's end by more than 0.05, so being put
// somewhere higher or lower doesn't count as falling. Otherwise the highest z is kept: a jump from
// a ledge is measured from its peak.
void fallStart(Extra& x, float z, bool air) {
  if (!x.fallKnown || !air || std::fabs(z - x.lastZ) > 0.05f) x.fallTop = z;
  x.fallTop = std::fmax(x.fallTop, z);
  x.fallKnown = true;
}
// Call after the step, landed or not: the next fallStart() needs lastZ.
void fallEnd(const Entity& e, Extra& x, bool landed) {
  entities::with(e, [&](entities::State& s) {
    x.lastZ = s.pos[2];
    if (!landed || s.kind != entities::kPed) return;
    const float drop = x.fallTop - s.pos[2];
    // Reset at once, so the same drop can't hurt twice.
    x.fallTop = s.pos[2];
    if (drop <= kSafeDrop || s.invincible || !x.damageable || s.dead) return;
    // Falling from 38 to 30 is a drop of 8, and (8 - 4) * 20 takes 80 health. The 0.5 rounds to
    // the nearest whole number, and stopping at 0 lets the next line test for exactly 0.
    s.health = std::max(0, s.health - (int32_t)((drop - kSafeDrop) * kHurtPerMetre + 0.5f));
    if (s.health == 0) s.dead = true;
  });
}

// The ballistic step of the player's ped on flat ground.
void physicsFrame(int64_t f) {
  const Entity player = world::player();
  Extra& x = extra(player);
  const float dt = w.dt;
  bool frozen = false;
  float heading = 0;
  entities::with(player, [&](entities::State& s) {
    frozen = s.frozen;
    heading = s.heading * kDegToRad;
  });
  const bool jumpKey = w.jumpNow || f == w.jumpAt || (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
  // Used up even when the player is in the air, frozen or seated, so a jump isn't saved for later.
  w.jumpNow = false;
  // A frozen or seated player is placed by others. Dropping the velocity and the fall here keeps
  // that movement from turning into speed or harm when the player is free again.
  if (frozen || inVehicle(player)) {
    memset(x.vel, 0, sizeof x.vel);
    memset(x.force, 0, sizeof x.force);
    x.jumping = false;
    x.fallKnown = false;
    return;
  }
  // Taken before the move and used for the whole step: a landing is a step that begins in the air
  // and ends on the ground.
  const bool air = inAir(player);
  float z0 = 0;
  entities::with(player, [&](entities::State& s) { z0 = s.pos[2]; });
  fallStart(x, z0, air);
  if (!air) {
    if (jumpKey && !x.jumping) {
      x.jumping = true;
      // With the default step this lifts the ped less than a metre, well short of a drop that
      // hurts.
      x.vel[2] = 4.0f;
    }
    // Running at a move rate of 2 gives 9 m/s.
    const float natural = kMotionSpeed[w.motion] * (x.moveRate > 0 ? x.moveRate : 1.0f);
    const float nx = -std::sin(heading) * natural, ny = std::cos(heading) * natural;
    // Up to its own speed the ped gets there fast; above it the drag is light.
    const float k = std::fmin(1.0f, (std::hypot(x.vel[0], x.vel[1]) <= natural + 0.01f ? 5.0f : 1.0f) * dt);
    // k is the share of the gap closed in this step. At 30 steps a second a standing ped told to
    // run gains 4.5 * 5 / 30 = 0.75 m/s in the first one; the cap at 1 stops a long dt from
    // overshooting.
    x.vel[0] += (nx - x.vel[0]) * k + x.force[0] * dt;
    x.vel[1] += (ny - x.vel[1]) * k + x.force[1] * dt;
  } else {
    // Nothing steers in the air, so a jump keeps the speed it was begun with unless a force acts
    // on it.
    x.vel[0] += x.force[0] * dt;
    x.vel[1] += x.force[1] * dt;
    x.vel[2] -= kGravity * dt;
  }
  x.vel[2] += x.force[2] * dt;
  // A lasting push therefore has to be applied again for each step.
  memset(x.force, 0, sizeof x.force);
  bool landed = false;
  entities::with(player, [&](entities::State& s) {
    for (int i = 0; i < 3; ++i) s.pos[i] += x.vel[i] * dt;
    if (s.pos[2] <= kGround) {
      s.pos[2] = kGround;
      // Only downward speed is taken away, so an upward push still works on the ground.
      if (x.vel[2] < 0) x.vel[2] = 0;
      // Tied to a step begun in the air, so the take-off step can't end the jump it has just
      // started.
      if (air) x.jumping = false;
      landed = air;
    }
  });
  fallEnd(player, x, landed);
}
// The same step for every other entity set moving: velocity, this frame's
// force, gravity unless switched off; frozen ones stay; on the flat ground
// they slide to a stop and rest.
void othersFrame() {
  const float dt = w.dt;
  for (auto& [a, x] : w.extras) {
    if (!x.moving) continue;
    bool gone = true, frozen = false, player = false;
    Entity e{0, 0};
    // The map holds Entity::a alone, so the full entity is searched for; records of entities that
    // are gone are kept but skipped.
    for (const Entity& o : entities::all())
      if (o.a == a) e = o, gone = false;
    if (gone) continue;
    player = entities::isPlayer(e);
    // physicsFrame() has already moved the player, and a second step would double its speed.
    if (player) continue;
    entities::with(e, [&](entities::State& s) { frozen = s.frozen; });
    if (frozen) {
      memset(x.vel, 0, sizeof x.vel);
      memset(x.force, 0, sizeof x.force);
      x.fallKnown = false;
      continue;
    }
    const bool air = inAir(e);
    // A seated ped is still moved, but its fall isn't tracked and landing doesn't hurt it.
    const bool seated = isPed(e) && inVehicle(e);
    float z0 = 0;
    entities::with(e, [&](entities::State& s) { z0 = s.pos[2]; });
    if (seated) x.fallKnown = false;
    else fallStart(x, z0, air);
    for (int i = 0; i < 3; ++i) x.vel[i] += x.force[i] * dt;
    if (air && x.gravity) x.vel[2] -= kGravity * dt;
    if (!air) {
      // At 30 steps a second a sixth of the speed goes in each step: 6 m/s becomes 5.
      const float k = std::fmin(1.0f, 5.0f * dt);
      x.vel[0] -= x.vel[0] * k;
      x.vel[1] -= x.vel[1] * k;
    }
    memset(x.force, 0, sizeof x.force);
    bool landed = false;
    entities::with(e, [&](entities::State& s) {
      for (int i = 0; i < 3; ++i) s.pos[i] += x.vel[i] * dt;
      // With gravity off the ground doesn't stop the entity either.
      if (s.pos[2] <= kGround && x.gravity) {
        s.pos[2] = kGround;
        if (x.vel[2] < 0) x.vel[2] = 0;
        landed = air;
      }
    });
    fallEnd(e, x, landed && !seated);
    // At rest, the entity is left out of later steps until a velocity, a force or ACTIVATE_PHYSICS
    // sets it moving again.
    if (!inAir(e) && std::fabs(x.vel[0]) + std::fabs(x.vel[1]) + std::fabs(x.vel[2]) < 0.01f) x.moving = false;
  }
}
}  // namespace

bool native(uint64_t id, NativeContext* ctx) {
  const Row* r = rowFor(id);
  if (!r) return false;
  // The table is constant, so the lock is needed only once a row is found.
  std::lock_guard<std::recursive_mutex> lock(mutex);
  r->effect(Call{ctx});
  return true;
}

int configure(const std::string& key, const std::string& value) {
  char* end = nullptr;
  // Base 0 takes decimal and 0x values, and ok demands that the whole text was a number. The keys
  // that take words or fractions don't rely on it.
  const long long n = strtoll(value.c_str(), &end, 0);
  const bool ok = !value.empty() && *end == 0;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (key == "motion") {
    for (int i = 0; i < 7; ++i)
      if (value == kMotionNames[i]) return w.motion = Motion(i), 1;
    return -1;
  } else if (key == "jump-at") {
    if (!ok) return -1;
    w.jumpAt = n;
  } else if (key == "jump") {
    w.jumpNow = true;
  } else if (key == "attacker") {
    if (value == "cop") w.attacker = 2;
    else if (ok && (n == 0 || n == 1)) w.attacker = (int)n;
    else return -1;
  } else if (key == "armour-after") {
    if (!ok || n < 0) return -1;
    w.armourAfter = n;
  } else if (key == "armour-max") {
    if (!ok) return -1;
    // Sets the maximum in the player's record; the armour itself stays as it was.
    extra(world::player()).vitalMax[1] = (float)n;
  } else if (key == "cam-yaw-add" || key == "phys-dt" || key == "lift") {
    const double d = strtod(value.c_str(), &end);
    if (value.empty() || *end) return -1;
    if (key == "cam-yaw-add") w.camYawAdd = (float)d;
    else if (key == "phys-dt") w.dt = (float)d;
    else entities::with(world::player(), [&](entities::State& s) { s.pos[2] = kGround + (float)d; });
  } else if (key == "cam-renders" || key == "cam-never") {
    if (!ok) return -1;
    (key == "cam-renders" ? w.camRenders : w.camNever) = (uint32_t)n;
  } else if (key == "physics") {
    if (!ok || (n != 0 && n != 1)) return -1;
    w.physics = n != 0;
  } else if (key == "focus-enabled") {
    if (!ok) return -1;
    w.focusEnabled = n != 0;
  } else {
    // A key unknown here is passed on, and the first-person camera's answer is returned as this
    // one's.
    return fpcam::configure(key, value);
  }
  return 1;
}

void frame(int64_t f) {
  {
    // The block ends before fpcam::frame(), so that call runs without this module's lock.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    attackerFrame(f);
    if (w.physics) physicsFrame(f), othersFrame();
    // Tested with >= so that a skipped frame number can't lose the armour.
    if (w.armourAt >= 0 && f >= w.armourAt) {
      extra(w.armourPed).vitalMax[1] = 100;
      w.armourAt = -1;
    }
  }
  fpcam::frame();
}

// Also drops everything set through configure(), such as physics and phys-dt, because it is all
// kept in World.
void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  defaults();
  tginventory::reset();
  tgarsenal::reset();
}

// An entity without a record gets one here and reads as standing still.
void velocity(const world::Entity& e, float* v) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  memcpy(v, extra(e).vel, 12);
}

int camerasAlive() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  int n = 0;
  for (const Camera& c : w.cameras) n += !c.destroyed;
  return n;
}
int camerasDestroyed() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return (int)w.cameras.size() - camerasAlive();
}
int camerasMade() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return (int)w.cameras.size();
}
// Tells the switch alone; it can be on while no camera qualifies to render.
bool scriptCamsRendering() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return w.renderScript;
}
bool focusSet() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return w.focusSet;
}
uint32_t lastCameraType() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return w.lastCamType;
}
// Handles start from 1 again, so an old handle may then name a new camera. The two camera types
// set by configure() stay.
void resetCameras() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  w.cameras.clear();
  w.renderScript = false;
  w.renderCalls = 0;
  w.camFail = false;
  w.lastCamType = 0;
}
void setCamerasFail(bool fail) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  w.camFail = fail;
}

int explosions() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return w.explosions;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Entity> all = entities::all();
  all.insert(all.begin(), world::player());
  for (const Entity& e : all) {
    auto it = w.extras.find(e.a);
    // Entities without a record are left out, except the player, for whom extra() makes one below.
    if (it == w.extras.end() && !entities::isPlayer(e)) continue;
    const Extra& x = extra(e);
    entities::State s{};
    entities::with(e, [&](entities::State& st) { s = st; });
    fprintf(f,
            "ped-state %016llX:%016llX health %d/%d invincible %d damageable %d visible %d alpha %d collision %d "
            "frozen %d vel %.2f %.2f %.2f heading %.2f ragdoll %d can-ragdoll %d ragdoll-flags 0x%X move-rate %.2f "
            "knock-off %d tasks-cleared %lld focus %.0f vitals",
            (unsigned long long)e.a, (unsigned long long)e.b, s.health, s.maxHealth, s.invincible, x.damageable,
            s.visible, x.alpha, s.collision, s.frozen, x.vel[0], x.vel[1], x.vel[2], s.heading, s.ragdoll,
            x.canRagdoll, (unsigned)x.ragdollFlags, x.moveRate, x.knockOff, (long long)x.tasksCleared, x.focus);
    for (int i = 0; i < 6; ++i) fprintf(f, " %d:%.0f/%.0f", i, x.vital[i], x.vitalMax[i]);
    fputc('\n', f);
  }
  fprintf(f, "player-wanted level %d cap %d disabled %d six-star-calls %lld police-ignore %d everyone-ignore %d\n",
          (int)world::wantedLevel(), (int)w.maxWanted, w.wantedDisabled, (long long)w.sixStarCalls, w.policeIgnore,
          w.everyoneIgnore);
  fprintf(f, "player-motion %s attacker %d fighting %d hits %lld explosions %d\n", kMotionNames[w.motion], w.attacker,
          w.attackerFighting, (long long)w.attackerHits, w.explosions);
  for (size_t i = 0; i < w.cameras.size(); ++i) {
    const Camera& c = w.cameras[i];
    // Prints i + 1, the handle the script was given.
    fprintf(f, "script-cam %zu type 0x%08X active %d destroyed %d rendering %d at %.2f %.2f %.2f rot %.2f %.2f %.2f fov %.1f\n",
            i + 1, c.type, c.active, c.destroyed, camRendering(c), c.pos[0], c.pos[1], c.pos[2], c.rot[0], c.rot[1],
            c.rot[2], c.fov);
  }
  fprintf(f, "script-cams render %d calls %lld focus-set %d\n", w.renderScript, (long long)w.renderCalls, w.focusSet);
  fpcam::dump(f);
  tgbody::dump(f);
}

}  // namespace worldplayer
