// The Sandbox's values, lists and shared helpers, seen by its own sources.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/native.h"
#include "core/world.h"

namespace ui {
struct Menu;
}

namespace sandbox {

using game::Entity;
using game::Vector3;

// One ped or vehicle found by the target searches.
struct Target {
  Entity entity;
  Vector3 position;
  float distance;
};
// One thing a vortex or the Gravity Gun carries.
struct Caught {
  Entity entity;
  bool isPed;
  double lastPush;
};
// A looped effect kept in place by its owner.
struct EffectSlot {
  int handle = 0;
  uint32_t effect = 0;
  float scale = 0;
  float r[4] = {};
};
struct Dropping {
  Entity entity;
  float height;
  double deadline;
};
struct Launch {
  Entity entity;
  Vector3 velocity;
  double until;
};
struct Shield {
  Entity entity;
  double until;
};
struct Fling {
  Entity entity;
  Vector3 direction;
  double start, lastPush, flightStart;
  bool isPed;
  float speed, upward;
};
struct Health {
  Entity entity;
  int health;
};
struct Until {
  Entity entity;
  double until;
};
struct Fire {
  Vector3 position;
  double started;
  int effect;
};
// One sample of the Fire Trail's history: where the player was, and when.
struct Mark {
  Vector3 position;
  double time;
};
struct Burning {
  Entity ped;
  double caught;
  int effect;
};
struct Zombie {
  Entity ped;
  bool turned;
};
struct Pending {
  Vector3 position;
  double at;
};
// A Vehicle Gun shot the magazine could not serve.
struct LaunchRequest {
  Vector3 origin, direction, rotation;
  float speed;
};
// One thing the Gravity Inverter lifts: the height it was caught at.
struct Lifted {
  Entity entity;
  float base;
  double lastPush;
  bool isPed;
};
// What the Gravity Gun holds up, and until when.
struct Floating {
  Caught caught;
  double until;
};
// A ped the Ragdoll Gun knocked down: its health then, and when it gets up.
struct Downed {
  Entity entity;
  int health;
  double until;
};

// Car Rain and Ped Rain.
struct Rain {
  bool on = false;
  int32_t kind = 0;  // Vehicle Class or Who Falls
  float radius = 40, height = 40, rate = 2.0f;
  int32_t keep = 30;
  bool isPed = false;
  std::deque<Entity> fallen;
  std::vector<uint64_t> models;
  int32_t loadedKind = -1;
  double nextDrop = 0;
  bool busy = false;
};

// Settings, feature by feature (the rows of the pages).
struct ShockwaveValues {
  float radius = 15, strength = 40;
  int32_t affects = 0;
  bool blast = false;
};
struct FieldValues {
  bool on = false;
  float radius = 6, strength = 12;
  int32_t affects = 0;
};
struct InverterValues {
  bool on = false;
  float radius = 30, ceiling = 15, lift = 6;
  int32_t affects = 0;
  std::vector<Lifted> floating;
  double nextScan = 0;
};
struct LauncherValues {
  bool on = false;
  int32_t vehicleClass = 0;
  float speed = 100;
  int32_t magazineSize = 30, keep = 20;
  bool keepAll = false;
  std::deque<Entity> magazine, launched;
  std::deque<LaunchRequest> waiting;  // shots not fired yet
  int32_t magazineClass = -1;
  std::vector<uint64_t> models;  // the pool, at most 8
  int32_t modelsClass = -1;
  bool loadBusy = false, refillBusy = false, fireBusy = false;
  double nextShot = 0;
};
struct MeteorValues {
  bool on = false;
  float radius = 60, safeRadius = 12, rate = 1.5f, size = 1.0f;
  int32_t type = 0;
};
struct EjectValues {
  float speed = 35;
  bool safeLanding = true, blowUp = false;
  double launchTime = -1, landingStart = 0, blowAt = 0;
  bool landing = false;  // the safe-landing invincibility is on
  Entity from, toBlow;
};
struct TornadoValues {
  bool on = false;
  int32_t movement = 0;
  float radius = 18, height = 45, spin = 25, lift = 12, speed = 6, wander = 60;
  int32_t affects = 0, look = 0;
  bool placed = false;
  Vector3 position{}, wanderTarget{};
  double nextWander = 0, nextScan = 0, prev = 0;
  std::vector<Caught> caught;
  std::vector<Until> thrown;
  std::vector<EffectSlot> slots;
  int32_t slotLevels = 0;
};
struct HoleValues {
  bool on = false;
  float reach = 40, pull = 20, swirl = 0.3f, height = 8, core = 3;
  bool swallow = true;
  int32_t affects = 0, look = 0;
  bool placed = false;
  Vector3 centre{};
  double nextScan = 0;
  std::vector<Caught> caught;
  std::vector<EffectSlot> slots;
  int32_t swallowed = 0;
};
struct TelekinesisValues {
  float hold = 8, throwSpeed = 60, range = 80;
  Entity held;
  bool isPed = false;
  double lastPush = 0;
};
struct FireTrailValues {
  bool on = false;
  float spacing = 2.5f, burnTime = 8, flameSize = 0.6f;
  int32_t most = 30;
  std::deque<Fire> fires;
  std::deque<Mark> marks;  // one sample every 0.05 s, none older than 1 s
  double nextSample = 0;
};
struct GunValues {
  bool freeze = false, gravity = false;
  float lift = 4, floatTime = 6;
  std::vector<Entity> frozen;
  std::vector<Floating> floating;
  double nextShot = 0;
};
struct ChainValues {
  bool on = false;
  float radius = 8, delay = 0.5f;
  std::vector<Until> pending;
  std::vector<Entity> alive;  // near the player and intact at the last check
  double nextCheck = 0;
};
struct PunchValues {
  bool on = false;
  float speed = 30, upward = 0.4f;
  bool shockwave = false;
  std::vector<Fling> flings;
  std::vector<Health> health;
  double lastShot = 0;
};
struct ZombieValues {
  bool on = false;
  int32_t share = 50;
  bool includesYou = true;
  float range = 60;
  std::vector<Zombie> list;
  double nextScan = 0;
};
struct DashValues {
  float distance = 12;
};
struct IgniteValues {
  bool on = false;
  float touch = 1.5f, flameTime = 6;
  bool fireproof = true;
  std::vector<Burning> burning;
  double nextCheck = 0;
};
struct RagdollValues {
  bool on = false;
  float knock = 6, downTime = 3;
  bool keepAlive = true;
  std::vector<Downed> downed;
};
struct MoneyValues {
  bool on = false;
  int32_t cash = 0, perShot = 1, keep = 30;
  std::deque<Vector3> landing;
  std::deque<Entity> dropped;
  bool busy = false;
};
struct QuakeValues {
  bool on = false;
  float strength = 4, radius = 60;
  bool shakesVehicle = true;
  double nextJolt = 0, nextStep = 0;
};
struct LowGravValues {
  bool on = false;
  int32_t gravity = 25, which = 0;
  float radius = 120;
  std::vector<Entity> vehicles;
  double nextScan = 0, prev = 0;
};
struct SlamValues {
  float fallSpeed = 40, radius = 12, strength = 50;
  bool blast = false;
  double armedUntil = 0, fallStart = -1, invincibleEnd = 0, prev = 0;
  bool invincible = false;
};

extern ShockwaveValues shock;
extern FieldValues field;
extern InverterValues inverter;
extern LauncherValues launcher;
extern Rain carRain, pedRain;
extern MeteorValues meteor;
extern EjectValues ejector;
extern TornadoValues tornado;
extern HoleValues hole;
extern TelekinesisValues tk;
extern FireTrailValues trail;
extern GunValues guns;
extern ChainValues chain;
extern PunchValues punch;
extern ZombieValues zombies;
extern DashValues dashValues;
extern IgniteValues ignite;
extern RagdollValues ragdoll;
extern MoneyValues money;
extern QuakeValues quake;
extern LowGravValues lowgrav;
extern SlamValues slam;

// The runtime's own lists.
extern std::vector<int> effects;
extern std::vector<Dropping> dropping;
extern std::vector<Launch> launches;
extern std::vector<Shield> shields;
extern double nextPulse, nextMeteor, nextSave;

// The list texts of Vehicle Class and Cash.
extern const char* const kVehicleClasses[15];
extern const char* const kCash[4];

// The four rows Car Rain and Ped Rain share, for the page's own record.
ui::Menu& addRainRows(ui::Menu& page, Rain& rain);

// Targets and helpers.
std::vector<Target> nearbyTargets(float radius, int affects);
std::vector<Target> targetsInColumn(Vector3 base, float radius, float below, float above, int affects);
Vector3 cameraRight();
bool aimProbe(float range, Vector3* hitPosition, Entity* hitEntity);
void catchTargets(std::vector<Caught>& list, const std::vector<Target>& targets);
void tornadoToAim();
void collapseHole();
void putOutTrail();
// Pointers into the Black Hole's drawing step.
struct RingView {
  const float* spin;
  const Vector3* camera;
  const float* centreDistance;
};
void drawHoleRings(const RingView& view, bool front);
void shakeCamera(uint32_t shakeName, float amplitude);

// Runtime.
void saveState(double now);
std::vector<Entity> madeEntities();
void launch(const Entity& e, const Vector3& velocity);
// A car someone the menu leaves alone sits in (the other story character, a
// mission's ped): never removed with them in it.
bool carriesSomeoneKept(const Entity& e);
// Deletes e; a car with everyone taken out of it first.
bool removeListed(Entity e);
// Deletes the oldest entries past keep; the vehicle the player uses stays
// listed, over the cap, until a later trim or removal can take it.
void trimOldest(std::deque<Entity>& list, int keep);
// Deletes every entry but the vehicle the player uses, which stays listed;
// the number deleted.
int removeAllListed(std::deque<Entity>& list);
void push(const Entity& e, const Vector3& force);
bool effectAssetReady();
int startEffectAt(uint32_t effect, const Vector3& position, float scale);
void removeEffect(int handle);
void stopEffect(int& handle);
void shieldFor(const Entity& e, double until);
void endShields();
void carry(Caught& record, const Vector3& velocity, double now);
float randomSpread(float x);
bool probeLine(const Vector3& from, const Vector3& to, int flags, const Entity& ignore, Vector3* hitPosition,
               Entity* hitEntity);
void setInvincible(const Entity& e, bool on);
void setGravity(const Entity& e, bool on);
void unfreeze(const Entity& e);
void setVelocity(const Entity& e, const Vector3& v);
bool godMode();
// The time of the frame the Sandbox last ran in (the clock until then).
double frameNow();

// Shockwaves, slams, quakes and flings.
void pushAway(const Target& target, const Vector3& centre, float radius, float strength, float lift);
bool slamReady(const Entity& ped);
void startSlam();
void tickSlam(double now);
void tickQuake(double now);
void fling(const Entity& e, const Vector3& source, double now, float speed, float upward);
void tickPunch(double now);

// The toys of the spawning and effects halves.
struct PunchContext {
  Entity player;
  Vector3 position;
  std::vector<Health>* health;
  double now;
  bool melee;
  Entity meleeTarget;
  game::Spared spared;  // never hit
};
void punchHit(const Entity& target, const PunchContext& context);
// Car Rain, Ped Rain and the Money Gun's cash.
void rainTick(Rain& rain, double now);
void rainDrop(Rain& rain);
std::vector<uint64_t> vehicleClassModels(int classIndex);
std::vector<uint64_t> pedRainModels(int whoFalls);
void skipModel(uint64_t key);
void removeRained(Rain& rain);
void dropCash();
void trimCash();
void removeDroppedCash();
void releaseModels(const std::vector<uint64_t>& keys);
void shuffleKeys(std::vector<uint64_t>& keys);
// The Vehicle Gun.
void vehicleGunTick(double now);
void vehicleGunShot();
bool fireFromMagazine(Vector3 cameraPosition, Vector3 direction, Vector3 cameraRotation, float speed);
void keepLaunched(const Entity& v);
void refillMagazine();
bool inMagazine(const Entity& e);
void loadGunModels(int classIndex);
void fillMagazine(int classIndex);
void fireLaunches();
void removeLaunched();
void emptyMagazine();
void setCollision(const Entity& e, bool a, bool b, bool c);
void tickInverter(double now);
void dropInverted();
void restoreLowGravity();
void tickLowGravity(double now);
void grab();
void grabOrThrow();
void dropHeld();
void tickHeld(double now);
// The Freeze, Gravity, Ragdoll and Money Guns.
void tickShotGuns(double now);
Entity shotTarget();
void ragdollShot(const Entity& target, double now);
void unfreezeAll();
void dropFloating();
void tickRagdollDowned(double now);
void chainTick(double now);
void dash();
void startTornado();
void tickTornado(double now);
void tickTornadoEffects(double now);
void drawTornado(double now);
void openHole();
void tickHole(double now);
void tickHoleEffects(double now);
void drawHole(double now);
// A vortex's caught things let go (gravity back); its particle slots.
void releaseCaught(std::vector<Caught>& list);
EffectSlot makeSlot(uint32_t effect, float scale);
void placeSlot(EffectSlot& slot, const Vector3& position);
void stopSlot(EffectSlot& slot);
void stopSlots(std::vector<EffectSlot>& slots);
// A filled disc facing the camera, in horizontal strips.
void drawDisc(const Vector3& centre, float radius, const Vector3& right, uint32_t rgba, int strips);
void meteorTick(double now);
void eject();
void tickEject(double now);
// The player and the vehicle they were ejected from collide again now.
void endEject();
void tickFireTrail(double now);
void tickIgnition(double now);
void releaseZombies();
void tickZombies(double now);

// Tests: every value and list back to its load state.
void resetForTests();

}  // namespace sandbox
