/*
 * Lets a player whose ped is an animal attack, jump, call and fly. The tick classifies the ped,
 * turns keys and pad buttons into actions, and then carries running actions on from frame to
 * frame. The actions set deadlines and counters in the shared state g, where a value above 0 means
 * still running, and the tick clears them when they end. They take their time from g_now, which
 * the tick stores first, so the menu rows can start the same actions between ticks. Species data
 * is cached in g as well and renewed when the ped or its model changes.
 */
#include "peds/animals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/aim.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "peds/unlisted.h"
#include "player/calls.h"
#include "services/settings.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/pads.h"

namespace animals {

using game::Entity;
using game::Vector3;

namespace {
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ull;     // SET_ENTITY_HEADING
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;    // IS_PED_DEAD_OR_DYING
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;     // CLEAR_PED_TASKS
constexpr uint64_t kClearAtOnce = 0x834CDF67555CB075ull;    // CLEAR_PED_TASKS_IMMEDIATELY
constexpr uint64_t kTaskJump = 0xFB1F984EF51BF79Eull;       // TASK_JUMP
constexpr uint64_t kInAir = 0xB68DFF497791C813ull;          // IS_ENTITY_IN_AIR
constexpr uint64_t kSwimming = 0xED6A4B3D621CD89Cull;       // IS_PED_SWIMMING
constexpr uint64_t kInWater = 0x53BB98DC221A3EDAull;        // IS_ENTITY_IN_WATER
constexpr uint64_t kRagdoll = 0xA7E3A4AAB81B1688ull;        // IS_PED_RAGDOLL
constexpr uint64_t kJumping = 0xFF5F4068312543A6ull;        // IS_PED_JUMPING
constexpr uint64_t kSpeedVector = 0x95BE623A0D24F67Eull;    // GET_ENTITY_SPEED_VECTOR
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;    // SET_ENTITY_VELOCITY
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;     // APPLY_FORCE_TO_ENTITY
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull;    // SET_BLOCKING_OF_NON_TEMPORARY_EVENTS
constexpr uint64_t kCurrentWeapon = 0x465FE2ABC5781BB4ull;  // GET_CURRENT_PED_WEAPON
constexpr uint64_t kHasWeapon = 0x770BD74372134FD0ull;      // HAS_PED_GOT_WEAPON
constexpr uint64_t kSetWeapon = 0xAB6883F352096D4Dull;      // SET_CURRENT_PED_WEAPON
constexpr uint64_t kCamRot = 0xA7D6A859FDAD2D4Aull;         // GET_GAMEPLAY_CAM_ROT
constexpr float kPi = 3.14159265358979f;

// Matched anywhere in the lower-case model name, so a new entry also hits longer words that
// contain it. The small list is applied after this one and wins when both match; a name in neither
// list is size 1.
const char* const kLarge[] = {"bear", "panther", "tiger", "alligator", "crocodile", "caiman", "shark",
                              "boar", "cattle",  "horse", "whale",     "manatee",   "dolphin", "bobcat"};
const char* const kSmall[] = {"rat",     "mouse",   "squirrel",  "frog",  "toad",   "crab",
                              "crawfish", "lobster", "fly_",      "tarantula", "chihuahua", "maltese",
                              "yorkshire", "rabbit", "finch",     "sparrow", "chickadee", "robin"};
// These tables and kDamage are indexed by size 0, 1 or 2, so an index goes through clampSize
// first. Reach is how far an attack looks for a target, bite the distance at which it hits, both
// in metres.
const float kReach[3] = {3.0f, 5.9f, 7.2f}, kBite[3] = {1.4f, 2.4f, 3.2f}, kPush[3] = {4, 18, 40},
            kHop[3] = {3.5f, 5.0f, 4.5f};
const int kDamage[3] = {10, 45, 90};

// The one record of what the animal is doing. A lunge and the bite after it share target and
// hitDone, which attack sets for both. buttons holds the pad's previous frame, and runawayLogged
// uses bits 1 and 2 for the two messages of the runaway check.
struct State {
  Species species;
  double biteUntil = 0, biteStart = 0;
  Vector3 bitePos{};
  Entity target;
  bool hitDone = false;
  double lungeUntil = 0;
  int lungeFrames = 0;
  float lungeSpeed = 0;
  double callUntil = 0;
  float callPos[2] = {};
  bool flying = false, landing = false;
  double takeoffTime = 0, nextFlightStep = 0;
  double jumpCheckAt = 0;
  int hopFrames = 0;
  double nextClassify = 0, nextBlock = 0;
  Entity blockedPed;
  uint16_t buttons = 0;
  double lastInput = 0;
  int runaway = 0;
  double runawayTime = 0;
  int runawayLogged = 0;
};
State g;
bool g_hopLogged = false;
bool g_controls = true, g_loaded = false;
double g_now = 0;

bool has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }
bool starts(const std::string& name, const char* part) { return name.rfind(part, 0) == 0; }
int clampSize(int s) { return s < 0 ? 0 : s > 2 ? 2 : s; }
// A heading h faces along (-sin h, cos h), the rule used throughout below; headingAlong is its
// inverse. Facing +y gives 0, +x gives -90 and -x gives 90.
float radians(float degrees) { return degrees * kPi / 180.0f; }
// The heading, in the game's degrees, that faces from p along (dx, dy).
float headingAlong(float dx, float dy) { return std::atan2(-dx, dy) * 180.0f / kPi; }
float dist2d(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float dist3d(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
bool yes(uint64_t id, const Entity& e) { return pcall::yes(id, e); }
Entity player() { return game::playerPed(); }
// Goes through classify, so a true result also means that g.species describes the current ped.
bool isAnimalNow() {
  const Entity p = player();
  return !p.zero() && game::entityExists(p) && classify(p).isAnimal;
}
const char* sp() { return g.species.name.c_str(); }
void clearTasks(const Entity& e) { game::invokeNative(kClearTasks, e, false, false); }
bool readyForRows() {
  if (isAnimalNow()) return true;
  util::notify("Become an animal in Model Changer first");
  return false;
}

// Lands at most one hit per attack. It runs when the bite starts and again each tick while the
// bite lasts, so a target that was just too far away can still be hit when it comes closer.
void hitCheck() {
  if (g.hitDone || g.target.zero() || !game::entityExists(g.target)) return;
  const Entity p = player();
  const Vector3 me = game::entityCoords(p), them = game::entityCoords(g.target);
  const int size = clampSize(g.species.size);
  // Height counts here, while attack and the lunge measure on the flat. A target straight above
  // can therefore start a bite without being hit.
  if (dist3d(me, them) > kBite[size]) return;
  g.hitDone = true;
  unlisted::call(unlisted::kApplyDamage, g.target, kDamage[size], 0, p, false, weaponFor(g.species.name));
  unlisted::call(unlisted::kPlayPain, g.target, 1, 0.0f, false, false);
  // The push points away from the animal, plus a quarter of it upward: size 2 pushes with 40 along
  // the ground and 10 up. The floor of 0.1 prevents a division by zero when both stand on one
  // spot; the push is then upward alone.
  const float dx = them.x - me.x, dy = them.y - me.y, len = std::max(std::hypot(dx, dy), 0.1f), f = kPush[size];
  game::invokeNative(kApplyForce, g.target, 1, game::makeVector3(dx / len * f, dy / len * f, f * 0.25f),
                     game::makeVector3(0, 0, 0), 0, false, true, true, false, true);
  util::log("animal: %s hit %s for %d", sp(), peds::modelName(game::entityModel(g.target)).c_str(), kDamage[size]);
}

// Ends the lunge before the bite begins, so the two never run together. The start position and
// time are kept because the tick uses them to decide when the bite must stop. Needs g.target to be
// set.
void bite(double now) {
  const Entity p = player();
  g.lungeUntil = 0;
  g.lungeFrames = 0;
  g.biteStart = now;
  g.bitePos = game::entityCoords(p);
  g.biteUntil = now + 0.7;
  const Vector3 t = game::entityCoords(g.target);
  game::invokeNative(kSetHeading, p, headingAlong(t.x - g.bitePos.x, t.y - g.bitePos.y));
  unlisted::call(unlisted::kChargePed, p, g.target, false, true);
  hitCheck();
}

// Gives the bird a new goal at most every 0.3 s. Keys, stick and triggers are added up and then
// clamped, so using keyboard and pad together is no faster than one of them.
void flightStep(double now) {
  if (now < g.nextFlightStep) return;
  g.nextFlightStep = now + 0.3;
  const Entity p = player();
  float forward = 0, up = 0;
  bool fast = false;
  if (!ui::isOpen() && !ui::isTyping()) {
    // keyDown is used as 0 or 1 here, so W and S held together cancel out. S alone gives -1, which
    // the test for more than 0.05 below treats like no input: a bird does not fly backwards.
    forward = (float)ui::keyDown(0x57) - (float)ui::keyDown(0x53);
    up = (float)ui::keyDown(0x20) - (float)ui::keyDown(0x11);
    fast = ui::keyDown(0x10);
  }
  pads::PadState pad{};
  if (util::readPadState(pad)) {
    const float stick = pad.leftY / 32767.0f;
    if (std::fabs(stick) > 0.2f) forward += stick;
    up += pad.rightTrigger / 255.0f - pad.leftTrigger / 255.0f;
    if (pad.buttons & 0x0040) fast = true;
  }
  forward = std::clamp(forward, -1.0f, 1.0f);
  up = std::clamp(up, -1.0f, 1.0f);
  const Vector3 at = game::entityCoords(p);
  const Vector3 rot = pcall::vector(kCamRot, 2);
  // The camera's rotation may come in degrees or radians, depending on the game; sin and cos below
  // need radians.
  const float c = game::rotationsInDegrees() ? radians(rot.z) : rot.z;
  const float pitch = game::rotationsInDegrees() ? radians(rot.x) : rot.x;
  const bool inAir = yes(kInAir, p);
  if (g.landing) {
    float ground = 0;
    // Without a ground reading, it is assumed 30 m below. The height test cannot end the landing
    // then, and the goal keeps leading the bird down.
    if (!game::groundZ(at, &ground)) ground = at.z - 30;
    if (!inAir || at.z - ground < 0.8f || now - g.takeoffTime > 8.0) {
      g.flying = g.landing = false;
      clearTasks(p);
      util::log("animal: %s landed", sp());
      return;
    }
    // The goal moves along with the bird: 4 m ahead in the camera's direction, at ground level.
    unlisted::call(unlisted::kFlyToCoord, p, 1.0f,
                   game::makeVector3(at.x - std::sin(c) * 4, at.y + std::cos(c) * 4, ground), true, false);
    return;
  }
  // Forward input aims 30 m along the camera's view, otherwise 3 m. Looking up 30 degrees, that is
  // about 26 m across and 15 m up, and full climb input adds 10 more. Without forward input the
  // pitch does not change the height, so the bird rises or sinks by the up input alone.
  const float dist = forward > 0.05f ? forward * 30 : 3;
  const float climb = forward > 0.05f ? std::sin(pitch) * dist : 0;
  Vector3 target = game::makeVector3(at.x - std::sin(c) * std::cos(pitch) * dist,
                                     at.y + std::cos(c) * std::cos(pitch) * dist, at.z + climb + up * 10);
  float ground = 0;
  // Keeps the goal at least 2 m over the ground, so diving levels off instead of steering into the
  // terrain.
  if (game::groundZ(target, &ground) && target.z < ground + 2) target.z = ground + 2;
  unlisted::call(unlisted::kFlyToCoord, p, fast ? 3.0f : 2.0f, target, false, false);
  // Checks once the take-off has had time to work. The window is 0.4 s wide because steps come
  // every 0.3 s; at ordinary frame rates at least one falls inside it.
  if (now - g.takeoffTime > 1.2 && now - g.takeoffTime < 1.6 && !inAir) {
    util::log("animal: %s didn't take off (TASK_FLY_TO_COORD ignored)", sp());
    util::notify("The game won't fly this bird: Player > Noclip moves it through the air instead");
    g.flying = false;
    clearTasks(p);
  }
}
}  // namespace

// These five clamp the size as the actions do: -1 reads the entry for 0, and 5 the entry for 2.
float attackReach(int size) { return kReach[clampSize(size)]; }
float biteRange(int size) { return kBite[clampSize(size)]; }
int damageOf(int size) { return kDamage[clampSize(size)]; }
float pushOf(int size) { return kPush[clampSize(size)]; }
float hopSpeed(int size) { return kHop[clampSize(size)]; }

// Expects a lower-case name, as classify stores it. The first match wins, and an empty or
// unmatched name gets the general animal weapon.
uint32_t weaponFor(const std::string& n) {
  if (has(n, "alligator") || has(n, "crocodile") || has(n, "caiman")) return util::joaat("weapon_alligator");
  if (has(n, "bear")) return util::joaat("weapon_bear");
  if (has(n, "panther") || has(n, "bobcat") || has(n, "tiger")) return util::joaat("weapon_cougar");
  if (has(n, "horse")) return util::joaat("weapon_horse");
  if (has(n, "shark")) return util::joaat("weapon_shark");
  if (has(n, "snake")) return util::joaat("weapon_snake");
  return util::joaat("weapon_animal");
}

bool* controlsOption() { return &g_controls; }

// Reads the file once; later calls return at once, so the tick can call it each frame. Without an
// entry the controls are on.
void loadSettings() {
  if (g_loaded) return;
  g_loaded = true;
  util::Ini ini;
  util::readIni(ini, settings::iniPath());
  g_controls = util::iniGetInt(ini, "animal_controls", 1) != 0;
}

void saveSettings() {
  util::Ini ini;
  // The file is read again first, so its other entries are written back along with this one.
  util::readIni(ini, settings::iniPath());
  util::iniSetInt(ini, "animal_controls", g_controls ? 1 : 0);
  util::saveIni(ini, settings::iniPath(), settings::kShortHeader);
}

// Returns a reference to the cached record in g, so a later call for another ped changes what an
// earlier caller holds. Name tests back up the natives for animals and birds. For a model that is
// not in the table the name stays empty and the natives alone decide.
const Species& classify(const Entity& ped) {
  const uint64_t key = game::entityModel(ped);
  // The model is compared as well as the handle, since the same ped can get another model.
  if (ped == g.species.entity && key == g.species.model) return g.species;
  Species& s = g.species;
  s = Species{};
  s.entity = ped;
  s.model = key;
  const models::Model* m = models::find(models::kPeds, key);
  s.name = m ? util::toLower(m->name) : std::string();
  s.display = peds::modelName(key);
  const std::string& n = s.name;
  s.isAnimal = unlisted::call(unlisted::kGetIsAnimal, ped) != 0 || starts(n, "cr") || starts(n, "a_c_");
  if (s.isAnimal)
    s.isBird = unlisted::call(unlisted::kGetIsBird, ped) != 0 || starts(n, "crb_") || has(n, "parrot") ||
               has(n, "goose") || has(n, "_bat_") || has(n, "fly_blow");
  // These stay animals but lose the bird flag, so Space makes them jump instead of take off.
  if (has(n, "chicken") || has(n, "dodo") || has(n, "peafowl") || has(n, "turkey")) s.isBird = false;
  s.isWater = s.isAnimal && (starts(n, "crf_") || has(n, "whale") || has(n, "dolphin") || has(n, "manatee"));
  s.isDog = has(n, "_dog_");
  s.size = 1;
  for (const char* l : kLarge)
    if (has(n, l)) s.size = 2;
  for (const char* sm : kSmall)
    if (has(n, sm)) s.size = 0;
  // A new body must not inherit actions of the old one. nextBlock at 0 makes the next tick block
  // the new ped's events without waiting out the second.
  g.flying = g.landing = false;
  g.lungeFrames = 0;
  g.runaway = 0;
  g.runawayLogged = 0;
  g.callUntil = g.lungeUntil = g.biteUntil = 0;
  g.nextBlock = 0;
  return s;
}

bool isPlayerAnimal() { return isAnimalNow(); }

// Picks the lowest score, which is the distance, doubled for peds more than 60 degrees off the
// heading. With radius 7.2, a ped 3 m behind scores 6 and loses to one 5 m ahead, which scores 5.
Entity findTarget(const Entity& ped, float radius) {
  const Vector3 me = game::entityCoords(ped);
  const float h = radians(game::entityHeading(ped));
  const float fx = -std::sin(h), fy = std::cos(h);
  Entity best{};
  float bestScore = 0;
  const game::Spared spared = game::sparedNow();
  for (const Entity& e : game::nearbyPeds(radius, 32)) {
    if (e == ped || !game::entityExists(e) || game::isSpared(e, spared) || pcall::yes(kDeadOrDying, e, true)) continue;
    const Vector3 t = game::entityCoords(e);
    const float d = dist3d(me, t);
    if (d > radius) continue;
    float weight = 1;
    // On the same spot there is no direction to compare, so the weight stays 1.
    if (d > 0.01f) {
      const float dx = t.x - me.x, dy = t.y - me.y;
      const float c = (fx * dx + fy * dy) / std::sqrt(dx * dx + dy * dy + 0.000001f);
      // A cosine under 0.2 is more than about 78 degrees to the side; such peds count only within
      // half the radius.
      if (c < 0.2f && d > radius / 2) continue;
      weight = c > 0.5f ? 1 : 2;
    }
    const float score = weight * d;
    if (best.zero() || score < bestScore) best = e, bestScore = score;
  }
  return best;
}

// Refuses while flying or while another attack runs. A running call is broken off first, so its
// task does not compete with the attack.
void attack() {
  if (!isAnimalNow() || g.flying || g.biteUntil > 0 || g.lungeUntil > 0) return;
  const Entity p = player();
  if (g.callUntil > 0) {
    g.callUntil = 0;
    clearTasks(p);
  }
  const int size = clampSize(g.species.size);
  const Entity t = findTarget(p, kReach[size]);
  // No timer is set on a miss, so the next press can attack again at once.
  if (t.zero()) {
    unlisted::call(unlisted::kPlayPain, p, 2, 0.0f, false, false);
    util::log("animal: %s attacks: nobody within %.1f m in front", sp(), kReach[size]);
    return;
  }
  g.target = t;
  g.hitDone = false;
  const Vector3 me = game::entityCoords(p), them = game::entityCoords(t);
  const float d = dist2d(me, them);
  const bool close = kBite[size] >= d;
  util::log("animal: %s attacks %s at %.1f m (%s)", sp(), peds::modelName(game::entityModel(t)).c_str(), d,
            close ? "bite" : "pounce");
  if (close) return bite(g_now);
  game::invokeNative(kSetHeading, p, headingAlong(them.x - me.x, them.y - me.y));
  // Covers the gap in about 0.6 s, stopping at 0.6 of the bite range. At size 1 and 5.4 m that is
  // (5.4 - 1.44) / 0.6 = 6.6 m/s; at 2.5 m the result, 1.8, is raised to 3. With the present reach
  // table the highest value is 8.8, so the upper bound comes into play only if the tables grow.
  g.lungeSpeed = std::clamp((d - 0.6f * kBite[size]) / 0.6f, 3.0f, 13.0f);
  // Three ticks of pushing; the rest of the 0.85 s lets the animal travel until it is in range or
  // too late.
  g.lungeFrames = 3;
  g.biteStart = g_now;
  g.lungeUntil = g_now + 0.85;
}

void toggleFlight() {
  if (!isAnimalNow()) return;
  if (!g.species.isBird) {
    util::notify("Only birds fly");
    return;
  }
  // In the air this merely asks for a landing; flightStep brings the bird down and clears the
  // flags. Calling it again during the landing changes nothing of that.
  if (g.flying) {
    g.landing = true;
    g.nextFlightStep = 0;
    return;
  }
  const Entity p = player();
  g.flying = true;
  g.landing = false;
  g.takeoffTime = g_now;
  // A step time of 0 makes the next flightStep run without waiting.
  g.nextFlightStep = 0;
  const Vector3 at = game::entityCoords(p);
  const float h = radians(game::entityHeading(p));
  unlisted::call(unlisted::kFlyToCoord, p, 2.0f,
                 game::makeVector3(at.x - std::sin(h) * 8, at.y + std::cos(h) * 8, at.z + 12), false, false);
  util::log("animal: %s takes off", sp());
}

// A bird takes off instead. For others the jump is only requested here; the tick looks 0.2 s later
// whether it happened and hops if not.
void jump() {
  if (!isAnimalNow() || g.flying) return;
  if (g.species.isBird) return toggleFlight();
  const Entity p = player();
  if (yes(kInAir, p) || yes(kSwimming, p)) return;
  game::invokeNative(kTaskJump, p, true);
  g.jumpCheckAt = g_now + 0.2;
}

// A dog barks at the target, or at itself when there is none. A cry sets no timer, so there is
// nothing for the tick to end later.
void call() {
  if (!isAnimalNow() || g.biteUntil > 0 || g.lungeUntil > 0) return;
  const Entity p = player();
  const Entity t = findTarget(p, 25);
  const Vector3 at = game::entityCoords(p);
  g.callPos[0] = at.x;
  g.callPos[1] = at.y;
  const char* word = "cry";
  if (g.species.isDog) {
    unlisted::call(unlisted::kBark, p, t.zero() ? p : t, false);
    g.callUntil = g_now + 1.2;
    word = "bark";
  } else if (!t.zero()) {
    unlisted::call(unlisted::kWarn, p, t, 1500);
    g.callUntil = g_now + 1.6;
    word = "warn";
  } else {
    unlisted::call(unlisted::kPlayPain, p, 1, 0.0f, false, false);
  }
  util::log("animal: %s calls (%s)", sp(), word);
}

void tick(double now) {
  // Must come before the actions below, which compute their deadlines from it.
  g_now = now;
  loadSettings();
  const Entity p = player();
  // An experimental row: with Experimental Options off the step does nothing.
  if (!g_controls || !ui::experimentalOptions || p.zero() || !game::entityExists(p)) return;
  // Checked twice a second because the model can change under the same handle; a new handle is
  // looked at immediately.
  if (now >= g.nextClassify || p != g.species.entity) {
    g.nextClassify = now + 0.5;
    classify(p);
  }
  if (!g.species.isAnimal) {
    g.buttons = 0;
    // Undoes the event blocking when the same ped has turned back from an animal. A different ped
    // was not the one blocked, so the record is simply dropped.
    if (!g.blockedPed.zero() && g.blockedPed == p) game::invokeNative(kBlockEvents, p, false);
    g.blockedPed = {};
    return;
  }
  const bool menuClosed = !ui::isOpen(), typing = ui::isTyping();
  bool wantAttack = false, wantJump = false, wantCall = false;
  if (menuClosed && !typing) {
    wantAttack = ui::keyPressed(0x52);
    wantJump = ui::keyPressed(0x20);
    wantCall = ui::keyPressed(0x45);
    if (g.flying && ui::keyPressed(0x58)) toggleFlight();
  }
  pads::PadState pad{};
  const bool padRead = util::readPadState(pad);
  const uint16_t buttons = padRead ? pad.buttons : 0;
  // Keeps buttons that are down now and were not last time: 0x2000 followed by 0x3000 gives
  // 0x1000. The state is stored with the menu open too, so a button held while it closes does not
  // count as a new press.
  const uint16_t pressed = buttons & (uint16_t)~g.buttons;
  g.buttons = buttons;
  if (menuClosed) {
    if (pressed & 0x2000) {
      if (g.flying)
        toggleFlight();
      else
        wantAttack = true;
    }
    if (pressed & 0x1000) wantJump = true;
    if (pressed & 0x4000) wantCall = true;
  }
  const bool moving = (!typing && (ui::keyDown(0x57) || ui::keyDown(0x41) || ui::keyDown(0x53) || ui::keyDown(0x44))) ||
                      (padRead && (std::abs(pad.leftX) > 8000 || std::abs(pad.leftY) > 8000));
  const auto busy = [] {
    return g.biteUntil > 0 || g.lungeUntil > 0 || g.callUntil > 0 || g.hopFrames > 0 || g.jumpCheckAt > 0 || g.flying;
  };
  // The animal's own actions count as input, so the movement they leave behind is not taken for
  // running away.
  if (moving || busy()) g.lastInput = now;
  // The block is renewed every second rather than set once.
  if (now >= g.nextBlock) {
    g.nextBlock = now + 1;
    game::invokeNative(kBlockEvents, p, true);
    g.blockedPed = p;
  }
  if (wantAttack) attack();
  // While flying, Space means climb and is read in flightStep. The timers are tested again because
  // attack may have set them on the line before.
  if (wantJump && !g.flying && g.lungeUntil <= 0 && g.biteUntil <= 0) jump();
  if (wantCall) call();
  const int size = clampSize(g.species.size);
  if (g.lungeUntil > 0) {
    if (g.target.zero() || !game::entityExists(g.target)) {
      g.lungeUntil = 0;
      g.lungeFrames = 0;
    } else if (g.lungeFrames < 1) {
      const float d = dist2d(game::entityCoords(p), game::entityCoords(g.target));
      if (kBite[size] >= d) {
        bite(now);
      } else if (now >= g.lungeUntil) {
        if (d <= kBite[size] + 0.8f) {
          bite(now);
        } else {
          g.lungeUntil = 0;
          util::log("animal: %s missed (%.1f m short)", sp(), d - kBite[size]);
        }
      }
    } else {
      const bool first = g.lungeFrames == 3;
      --g.lungeFrames;
      // Heading and speed are set afresh on each of the three ticks, so the leap follows a moving
      // target.
      const Vector3 me = game::entityCoords(p), them = game::entityCoords(g.target);
      const float h = headingAlong(them.x - me.x, them.y - me.y);
      const Vector3 v = pcall::vector(kSpeedVector, p, false);
      game::invokeNative(kSetHeading, p, h);
      // The first tick lifts off at 3 m/s. Later ones keep the upward speed the animal still has,
      // unless it has fallen below 0.5.
      const float vz = first || v.z < 0.5f ? 3.0f : v.z;
      const float r = radians(h);
      game::invokeNative(kSetVelocity, p,
                         game::makeVector3(-std::sin(r) * g.lungeSpeed, std::cos(r) * g.lungeSpeed, vz));
    }
  }
  if (g.biteUntil > 0) {
    hitCheck();
    const float m = dist2d(g.bitePos, game::entityCoords(p));
    // The bite ends on time, when the target is gone, when the animal has strayed more than 1.2 m,
    // or when the player moves. The first 0.15 s ignore movement, so attacking at a run does not
    // cancel itself.
    const bool goesOn = now < g.biteUntil && !g.target.zero() && game::entityExists(g.target) &&
                        (!moving || now - g.biteStart <= 0.15) && m <= 1.2f;
    if (!goesOn) {
      if (m > 1.2f && !moving) util::log("animal: %s started chasing after the bite: attack ended", sp());
      g.biteUntil = 0;
      clearTasks(p);
    }
  }
  if (g.callUntil > 0) {
    const Vector3 at = game::entityCoords(p);
    // Walking off or being moved more than 0.8 m ends the call early.
    if (!(now < g.callUntil && !moving && std::hypot(at.x - g.callPos[0], at.y - g.callPos[1]) <= 0.8f)) {
      g.callUntil = 0;
      clearTasks(p);
    }
  }
  const Vector3 v = pcall::vector(kSpeedVector, p, false);
  const float s = std::hypot(v.x, v.y);
  // Stops an animal that walks without input, in two stages. Over 1 m/s, 0.6 s after the last
  // input, its tasks are cleared; if it still moves 0.6 s later they are cleared at once, repeated
  // at that interval. Speeds from 0.6 to 1 keep the stage, so hovering around the limit does not
  // start over. Swimming water animals are spared the second stage.
  if (moving || s < 0.6f) {
    g.runaway = 0;
  } else if (!busy() && now - g.lastInput > 0.6 && s > 1 && !yes(kInAir, p) && !yes(kRagdoll, p) &&
             !yes(kJumping, p)) {
    if (g.runaway == 0) {
      clearTasks(p);
      g.runawayTime = now;
      g.runaway = 1;
      if (!(g.runawayLogged & 1)) {
        g.runawayLogged |= 1;
        util::log("animal: %s moved on its own (%.1f m/s, no input): tasks cleared", sp(), s);
      }
    } else if (now - g.runawayTime > 0.6 && !(g.species.isWater && yes(kSwimming, p))) {
      game::invokeNative(kClearAtOnce, p, false, false);
      g.runawayTime = now;
      g.runaway = 2;
      if (!(g.runawayLogged & 2)) {
        g.runawayLogged |= 2;
        util::log("animal: %s kept moving (%.1f m/s): tasks cleared at once", sp(), s);
      }
    }
  }
  // Neither in the air nor jumping means the jump task had no effect on this model.
  if (g.jumpCheckAt > 0 && now >= g.jumpCheckAt) {
    g.jumpCheckAt = 0;
    if (!yes(kInAir, p) && !yes(kJumping, p)) {
      g.hopFrames = 3;
      if (!g_hopLogged) {
        g_hopLogged = true;
        util::log("animal: %s has no jump of its own: a hop instead", sp());
      }
    }
  }
  // Each of the three ticks raises the speed along the ground by a tenth and sets the upward speed
  // anew, since one push may not lift the animal.
  if (g.hopFrames > 0) {
    --g.hopFrames;
    const Vector3 w = pcall::vector(kSpeedVector, p, false);
    game::invokeNative(kSetVelocity, p, game::makeVector3(w.x * 1.1f, w.y * 1.1f, kHop[size]));
  }
  // Runs last, so a take-off or landing asked for in this tick gets its first step in the same
  // frame.
  if (g.flying) flightStep(now);
}

void tickStep(double now, float) { tick(now); }

// Call it from a script that can wait: it may pause for up to 30 frames until the weapon arrives.
// The species is taken from the player's ped, while the weapon goes to the ped passed in.
void onBecome(const Entity& ped) {
  loadSettings();
  // Forces a full classification even if handle and model are the same as before, which also
  // resets the running actions.
  g.species.entity = {};
  if (!isAnimalNow()) return;
  const uint32_t w = weaponFor(g.species.name);
  uint64_t current = 0;
  // Read before anything is given, so the log shows what the ped held at first.
  game::invokeNative(kCurrentWeapon, ped, (const void*)&current, 0, false);
  bool have = pcall::yes(kHasWeapon, ped, w, 0, false);
  std::string message;
  if (!have) {
    vspawn::giveItem(ped, w, 1, &message);
    for (int i = 0; i < 30 && !have; ++i) {
      hookapi::scriptWait(0);
      have = pcall::yes(kHasWeapon, ped, w, 0, false);
    }
  }
  if (have) game::invokeNative(kSetWeapon, ped, w, true, 0, false, false, 0);
  util::log("animal: became %s (bird %d, water %d, size %d): weapon in paws %08X, its animal weapon %08X %s%s%s", sp(),
            g.species.isBird ? 1 : 0, g.species.isWater ? 1 : 0, g.species.size, (uint32_t)current, w,
            have ? "equipped" : "not given", message.empty() ? "" : ": ", message.c_str());
  // On land this warning takes the place of the controls tip.
  if (g.species.isWater && !pcall::yes(kInWater, ped)) {
    util::notifyResult(
        "%s lives in the water: it can't get along on land. Become it in the water, or teleport it to the sea",
        g.species.display.c_str());
  } else if (g_controls && ui::experimentalOptions) {
    util::notify(g.species.isBird ? "Animal controls: R attack, Space take off / land, E call. Pad: B, A, X. In the "
                                    "air: W forward, Space / Ctrl up and down"
                                  : "Animal controls: R attack, Space jump, E call. Pad: B attack, A jump, X call");
  }
}

void buildControlsPage(ui::Menu& m) {
  loadSettings();
  m.addToggle("Animal Controls", &g_controls,
              "As an animal: R / B attacks, Space / A jumps or takes off, E / X barks or growls. Flying: W forward, "
              "Space / Ctrl or the triggers climb and dive, Shift for speed.",
              saveSettings)
      .rowKey("Animal Controls")
      .experimental();
  m.addInfo("You Are", "The animal you're playing as, and what it can do.", [] {
    // Must run before the species is read, since it refreshes the record.
    if (!isAnimalNow()) return i18n::tr("not an animal");
    const Species& s = g.species;
    if (s.isBird) return s.display + " (" + i18n::tr("flies") + ")";
    if (s.isWater) return s.display + " (" + i18n::tr("swims") + ")";
    return s.display;
  });
  m.addAction("Attack", "Lunge at the ped in front of you and bite, claw or ram it (R / pad B).", [] {
     if (readyForRows()) attack();
   }).experimental();
  m.addAction("Jump", "Jump, or hop for an animal that has no jump of its own (Space / pad A). A bird takes off.", [] {
     if (readyForRows()) jump();
   }).experimental();
  m.addAction("Call", "Bark, growl, hiss or cry at the nearest ped (E / pad X).", [] {
     if (readyForRows()) call();
   }).experimental();
  m.addAction("Take Off / Land", "Birds: into the air, or back down to the ground (Space / pad A; X / pad B lands).", [] {
     if (readyForRows()) toggleFlight();
   }).experimental();
}

// The values follow the order of Peek's fields, so a change there has to be matched here.
Peek peek() { return {g.flying, g.landing, g.biteUntil > 0, g.lungeUntil > 0, g.callUntil > 0, g.lungeSpeed}; }

// Clears g_loaded too, so the next tick reads the setting from the file again.
void resetForTests() {
  g = State{};
  g_hopLogged = false;
  g_controls = true;
  g_loaded = false;
  g_now = 0;
}

}  // namespace animals
