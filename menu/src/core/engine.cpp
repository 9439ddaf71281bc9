/*
 * Offers typed functions for combat, tasks, groups, health, vehicles, weapons, cameras and blips,
 * and turns them into native calls by hash. Most go through run(), which sends the arguments and
 * returns the result words for a reader such as readInt or readBool to decode. Others forward to
 * the game namespace, and there positions are converted with fromEngine on the way in and toEngine
 * on the way out. Numbers that depend on the game build come from buildTable(), where a negative
 * map entry means that the call is left out. The one piece of state changed here is the cache
 * behind isGun().
 */
#include "core/engine.h"

#include <cstring>

#include "builds/buildtable.h"
#include "core/aim.h"
#include "core/create.h"
#include "core/hash.h"
#include "core/world.h"

namespace engine {

namespace {
using game::readBool;
using game::readEntity;
using game::readFloat;
using game::readInt;

// The order is fixed: begin names the native, pushAll adds the arguments, call runs it. Argument
// types reach pushAll as written, so a cast or literal suffix at a call site is part of the call.
// Callers here read the returned words at once, before running another native; keep to that.
template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}

constexpr uint64_t kSetCombatAbility = 0xC94D0257389DD3F2ull;
constexpr uint64_t kSetCombatMovement = 0x65042FA8B2635EFFull;
constexpr uint64_t kSetCombatRange = 0x4DC1B684C39F98B8ull;
constexpr uint64_t kSetTargetLossResponse = 0x67DC25B5F8FC46F8ull;
constexpr uint64_t kSetCombatAttributes = 0xF86A1FE660886B8Cull;
constexpr uint64_t kSetCombatFloat = 0xBE1267E300BE4B4Eull;
constexpr uint64_t kGetEntityHealth = 0x158C3F087DC97878ull;
constexpr uint64_t kGetEntityMaxHealth = 0x92E8F3C3EA28A89Full;
constexpr uint64_t kSetEntityHealth = 0x742054EA53D89812ull;
constexpr uint64_t kIsEntityDead = 0x18AFB44582A4E077ull;
constexpr uint64_t kIsPedRagdoll = 0xA7E3A4AAB81B1688ull;
constexpr uint64_t kIsPedShooting = 0x32F80E5ECB9E97D7ull;
constexpr uint64_t kVehiclePedIsUsing = 0xE5D157829F6B52FEull;
constexpr uint64_t kPedInVehicleSeat = 0x8F49AC9944BF22DDull;
constexpr uint64_t kWeapontypeGroup = 0xAE6600DA1235EB35ull;
constexpr uint64_t kBlipAddForCoords = 0x09692FFDAAB262ACull;
constexpr uint64_t kBlipForEntity = 0x62918CED7CBC0752ull;
constexpr uint64_t kSetBlipSprite = 0xF812ADA38B08B2CDull;
constexpr uint64_t kRemoveBlip = 0xB8555AB50D3C3625ull;
constexpr uint64_t kDoesBlipExist = 0xBF7F4C4E327D05E8ull;
constexpr uint64_t kRenderedCamRot = 0x7A22D9359FD97A42ull;
// Pi divided by 180, so 90 degrees becomes about 1.5708 radians.
constexpr float kDegToRad = 0.017453292f;

const Entity kNone{};
// Index for index the same order as kLoadoutLabels. A new entry also needs loadoutCount() and the
// range check in game::giveCheatLoadout raised.
const char* const kLoadoutNames[] = {"LOADOUT_CHEAT_BASIC_WEAPONS", "LOADOUT_CHEAT_GUNSLINGER_WEAPONS",
                                     "LOADOUT_CHEAT_HEAVY_WEAPONS", "LOADOUT_CHEAT_STEALTH_WEAPONS"};
const char* const kLoadoutLabels[] = {"Basic", "Gunslinger", "Heavy", "Stealth"};

// One remembered answer of isGun(). Negative answers are kept too, so that melee weapons and the
// like aren't asked about again.
struct GunRecord {
  uint32_t hash;
  bool gun;
};
std::vector<GunRecord> g_guns;

// A negative value means the build's table has no number for this setting. The native is then not
// called and the ped keeps what it had.
void setMapped(uint64_t native, const Entity& ped, int32_t value) {
  if (value >= 0) run(native, ped, value);
}
}  // namespace

// The profile holds slots, not game numbers: each is an index into one of the table's arrays. None
// is range-checked here, so the profile must stay within the array sizes.
void applyCombatProfile(const Entity& ped, const CombatProfile& p) {
  const BuildTable* t = buildTable();
  setMapped(kSetCombatAbility, ped, t->combatAbility[p.ability]);
  setMapped(kSetCombatMovement, ped, t->combatMovement[p.movement]);
  setMapped(kSetCombatRange, ped, t->combatRange[p.range]);
  setMapped(kSetTargetLossResponse, ped, t->targetLossResponse[p.targetLossResponse]);
  // If slot 3 maps to 5 in the table, listing 3 here sends 5 with true. The off list runs
  // afterwards, so a slot found in both ends up off.
  for (uint8_t slot : p.attributesOn)
    if (t->combatAttributes[slot] >= 0) run(kSetCombatAttributes, ped, t->combatAttributes[slot], true);
  for (uint8_t slot : p.attributesOff)
    if (t->combatAttributes[slot] >= 0) run(kSetCombatAttributes, ped, t->combatAttributes[slot], false);
  for (const CombatFloat& f : p.floats)
    if (t->combatFloats[f.slot] >= 0) run(kSetCombatFloat, ped, t->combatFloats[f.slot], f.value);
}

void taskCombat(const Entity& ped, const Entity& target) { run(0xF8453B7B0E991B7Bull, ped, target, 0, 0, 0, 0); }
void taskFollowOffset(const Entity& ped, const Entity& leader, const Vector3& offset, float speed) {
  run(0xCA847381CFB51BD1ull, ped, leader, offset, speed, -1, 0.75f, true, false, false, false, false);
}
void taskLeaveVehicle(const Entity& ped) { run(0xC090DDB8AFB2AB20ull, ped, 0, 0); }
void taskStandStill(const Entity& ped) { run(0x126CE6A66E641EC1ull, ped, -1); }
// Both natives take the same arguments, so only the hash depends on atOnce.
void clearTasks(const Entity& ped, bool atOnce) {
  run(atOnce ? 0x834CDF67555CB075ull : 0xE9500D321E10C3EDull, ped, false, false);
}
void keepTask(const Entity& ped) {
  run(0x9268240B607556B2ull, ped, true);
  run(0xF043FD1068E2C789ull, ped, true);
}
void removeDefensiveArea(const Entity& ped) { run(0xEF8BAF568B2B1FD7ull, ped, false); }
void clearLawBehaviour(const Entity& ped) { run(0x0E8BD0B87E6522A1ull, ped, 0); }
void registerTarget(const Entity& ped, const Entity& target) { run(0x05CB045DD0DA2651ull, ped, target, true); }
void removeTarget(const Entity& ped, const Entity& target) { run(0xC2735C01B8F8163Dull, ped, target); }
Entity currentTarget(const Entity& ped) { return readEntity(run(0x6BFF5F4A3299015Dull, ped)); }
bool canSeeTarget(const Entity& ped, const Entity& target) { return readBool(run(0x9EF2F8DE152BD21Cull, ped, target)); }
bool isInCombatWith(const Entity& ped, const Entity& target) {
  return readBool(run(0x9959D871B7A60E03ull, ped, target));
}
bool isFacingPed(const Entity& ped, const Entity& other, float degrees) {
  return readBool(run(0xF5ABA55C28E9B624ull, ped, other, degrees));
}
void setAccuracyAndShootRate(const Entity& ped, int accuracy, int rate) {
  run(0xE2B62149851047A3ull, ped, int32_t(accuracy));
  run(0x66F8AD239EB25FDDull, ped, int32_t(rate));
}
void shootBullet(const Vector3& from, const Vector3& to, int damage, uint32_t weapon, const Entity& owner) {
  run(0x389F90D37989AB34ull, from, to, int32_t(damage), true, weapon, owner, true, 300.0f, false);
}

// Returns 0 when no finished result came back, 1 when nothing was hit and 2 on a hit. Treat 0 as
// unknown, not as a clear line. hitPos and hitEntity may be null, and they are written only when
// the answer is 2.
int lineOfSight(const Vector3& from, const Vector3& to, const Entity& ignored, Vector3* hitPos, Entity* hitEntity,
                int32_t flags) {
  const int32_t handle = readInt(run(0x5CE1AA79C886F927ull, from, to, flags, ignored, 7));
  // Starts the test and gives a handle; the result is asked for right after it, without waiting
  // for a later frame.
  alignas(16) uint8_t hit[16] = {}, pos[16] = {}, normal[16] = {}, entity[16] = {};
  // The four buffers are outputs that the native fills. The cast to const void* makes them go in
  // as pointers, and zeroing them first means that an unwritten hit flag reads as no hit.
  const int32_t status = readInt(run(0xAEF704E212175383ull, handle, (const void*)hit, (const void*)pos,
                                     (const void*)normal, (const void*)entity, 0));
  if (status != 2) return 0;
  if (hit[0] == 0) return 1;
  // Twelve bytes are the three floats x, y and z; the rest of the caller's vector is left alone.
  if (hitPos) memcpy(hitPos, pos, 12);
  if (hitEntity) memcpy(hitEntity, entity, 16);
  return 2;
}

Entity pedGroup(const Entity& ped) { return readEntity(run(0x4B18598A0E9D1ECCull, ped)); }
void setGroupMember(const Entity& ped, const Entity& group) { run(0x9A24CE4A60CB7F01ull, ped, group); }
void removeFromGroup(const Entity& ped) { run(0x04EB943D128BFF80ull, ped); }
bool isGroupMember(const Entity& ped, const Entity& group) { return readBool(run(0xCB98EE6E644FE1C7ull, ped, group, false)); }
void setCanTeleportToLeader(const Entity& ped, const Entity& group, bool on) {
  run(0x4C0DB9B8D1D0BDBFull, ped, group, on);
}
// The hash is the low 32 bits of the first result word, hence the cast instead of a reader.
uint32_t relationshipGroup(const Entity& ped) { return (uint32_t)run(0x9D26A0FB82422FB7ull, ped)[0]; }
uint32_t defaultRelationshipGroup(const Entity& ped) { return (uint32_t)run(0xE84E1C71BD022F0Full, ped)[0]; }
void setRelationshipGroup(const Entity& ped, uint32_t hash) { run(0x7D62226D37F58B53ull, ped, hash); }
void setDefaultRelationshipGroup(const Entity& ped, uint32_t hash) { run(0xAE786617524C0DF9ull, ped, hash); }
void protectFromGroup(const Entity& entity, uint32_t hash) { run(0x79B61FEAF10E504Eull, entity, false, hash); }

int entityHealth(const Entity& e) { return readInt(run(kGetEntityHealth, e)); }
int entityMaxHealth(const Entity& e) { return readInt(run(kGetEntityMaxHealth, e, false)); }
void setEntityHealth(const Entity& e, int health, const Entity& source) {
  run(kSetEntityHealth, e, int32_t(health), source, false, false);
}
void setFullHealth(const Entity& e, int value) {
  run(0x7A68274AE9918309ull, e, int32_t(value));
  run(kSetEntityHealth, e, int32_t(value), kNone, false, false);
}
// The two natives have opposite senses: on sends true to the first and false to the second.
// Changing just one would leave the entity half switched.
void setInvincible(const Entity& e, bool on) {
  run(0x3BD903475A3C78C9ull, e, on);
  run(0x46F179E0F2F92ADDull, e, !on);
}
void setCanRagdoll(const Entity& ped, bool on) {
  run(0xA95AB1D54ED7C88Full, ped, on);
  run(0x16F545DA2066C11Aull, ped, on);
}
void setRagdollBlocking(const Entity& ped) {
  run(0x988D727BD996A138ull, ped, 17);
  run(0xE4B883B7859ACA96ull, ped, 1);
}
void setMissionEntity(const Entity& e) { run(0xF7D1A79123E63D77ull, e, true, true); }
bool damagedByEntity(const Entity& victim, const Entity& attacker) {
  return readBool(run(0xEEBC537984918413ull, victim, attacker, true, false));
}
bool damagedByAnyPed(const Entity& e) { return readBool(run(0xD2AD278166CB163Bull, e)); }
void clearLastDamageEntity(const Entity& e) { run(0xB23102F044E65382ull, e); }
bool isDead(const Entity& e) { return readBool(run(kIsEntityDead, e)); }

// Goes from certain to doubtful. With a downedHealth of 100 and a ragdollHealthCeiling of 150,
// health 90 is true, 200 is false, and 130 depends on whether the ped is in ragdoll.
bool isIncapacitated(const Entity& ped) {
  const BuildTable* t = buildTable();
  // A ped that no longer exists counts as incapacitated, and leaving here keeps the later natives
  // from being called with its handle.
  if (!game::entityExists(ped)) return true;
  if (isDead(ped)) return true;
  const int health = entityHealth(ped);
  if (health <= t->downedHealth) return true;
  // A healthy ped can be in ragdoll after a mere stumble or push, so above the ceiling ragdoll
  // isn't even asked about.
  if (health > t->ragdollHealthCeiling) return false;
  return readBool(run(kIsPedRagdoll, ped));
}

bool isDeadOrDowned(const Entity& e) {
  const int downed = buildTable()->downedHealth;
  // The test on maximum health keeps naturally weak entities from counting as downed at full
  // health. With a downedHealth of 100, health 90 counts if the maximum is 301 or more; at 300 or
  // less the dead check decides.
  if (entityHealth(e) <= downed && entityMaxHealth(e) > 3 * downed) return true;
  return isDead(e);
}

bool isHuman(const Entity& ped) { return readBool(run(0x566D8862467FF9E2ull, ped)); }
bool isPlayer(const Entity& ped) { return readBool(run(0x73934974EDACB3CBull, ped)); }
bool isShooting(const Entity& ped) { return readBool(run(kIsPedShooting, ped)); }
bool isInAir(const Entity& e) { return readBool(run(0xB68DFF497791C813ull, e)); }
bool isFalling(const Entity& ped) { return readBool(run(0x0E3B205C046D5EFDull, ped)); }
float entitySpeed(const Entity& e) { return readFloat(run(0x5ACC207E04945AEFull, e)); }
void applyForce(const Entity& e, const Vector3& force) {
  run(0xCCC0F63B0EA170A2ull, e, 1, force, Vector3{0, 0, 0}, 0, false, true, true, false, true);
}
void setEntityHeading(const Entity& e, float degrees) { run(0xBA3B9AE430D463F9ull, e, degrees); }

Entity vehicleOf(const Entity& ped) { return readEntity(run(kVehiclePedIsUsing, ped, false)); }
Entity pedInSeat(const Entity& vehicle, int seat) { return readEntity(run(kPedInVehicleSeat, vehicle, int32_t(seat))); }
bool isSeatFree(const Entity& vehicle, int seat) { return readBool(run(0x355B131B1FAD3E4Eull, vehicle, int32_t(seat))); }
// The answer comes from reading the seat back, not from the native that does the move. It is true
// only if this very ped sits there straight afterwards.
bool putIntoVehicle(const Entity& ped, const Entity& vehicle, int seat) {
  run(0x61E3F9C208A4F29Dull, ped, vehicle, int32_t(seat));
  return pedInSeat(vehicle, seat) == ped;
}
bool isInAnyVehicle(const Entity& ped) { return readBool(run(0xE2DA35F466854298ull, ped, false, false, false)); }
// The native writes the hash into the buffer. As that starts zeroed, a call that writes nothing
// gives 0, which isGun() takes as no gun.
uint32_t currentWeapon(const Entity& ped) {
  alignas(16) uint8_t slot[16] = {};
  run(0x465FE2ABC5781BB4ull, ped, (const void*)slot, 0, 0);
  uint32_t hash;
  memcpy(&hash, slot, 4);
  return hash;
}

// Decides by weapon group and remembers the answer per hash, so the group native runs once for
// each cached weapon. The two values tested first are answered without using the cache.
bool isGun(uint32_t weapon) {
  if (weapon == 0 || weapon == 0x5595784Fu) return false;
  for (const GunRecord& r : g_guns)
    if (r.hash == weapon) return r.gun;
  // Hashed once, on the first call that gets this far.
  static const uint32_t kNotGuns[] = {util::joaat("GROUP_UNARMED"), util::joaat("GROUP_MELEE"),
                                      util::joaat("GROUP_THROWN"), util::joaat("GROUP_PETROLCAN"),
                                      util::joaat("GROUP_FIREEXTINGUISHER"), util::joaat("GROUP_PARACHUTE")};
  const uint32_t group = (uint32_t)run(kWeapontypeGroup, weapon)[0];
  // A group counts as a gun unless it is listed above, so an unfamiliar group gives true.
  bool gun = true;
  for (uint32_t g : kNotGuns)
    if (group == g) gun = false;
  // The cap limits memory and search time. A weapon met after 256 records still gets its answer,
  // worked out anew on each call.
  if (g_guns.size() < 256) g_guns.push_back({weapon, gun});
  return gun;
}

bool playerIsFreeAiming() { return readBool(run(0xB41E31626C906982ull, int32_t(game::playerIndex()))); }
bool playerIsShooting() { return readBool(run(kIsPedShooting, game::playerPed())); }
int wantedLevel() {
  // A table with 0 here has no such native for its build, so the level reads as 0 instead of
  // calling hash 0.
  const uint64_t native = buildTable()->wantedLevelNative;
  if (native == 0) return 0;
  return readInt(run(native, int32_t(game::playerIndex())));
}
// Both pointers are written without a null check, so callers must pass two valid ones.
void clockTime(int* hours, int* minutes) {
  *hours = readInt(run(0x3D4E6E6637D30DF7ull));
  *minutes = readInt(run(0x47DC2440B1E9DDCEull));
}
// Without a waypoint, out is left untouched; read it only after true.
bool waypointCoords(Vector3* out) {
  if (!readBool(run(0x3954A11BDFD4E440ull))) return false;
  *out = game::toEngine(game::readVector(run(0x3C0878C4D64CF2F8ull)));
  return true;
}
Vector3 gameplayCamCoord() { return game::toEngine(game::readVector(run(0xF467A691A6ACDFDFull))); }
Vector3 renderedCamCoord() { return game::toEngine(game::readVector(run(0x13D4BE90ACAD1FDAull))); }
// Gives radians whichever unit the game reports: 180 becomes about 3.1416 if rotations are in
// degrees, and a value already in radians passes through.
float renderedCamYaw() {
  const float z = game::readVector(run(kRenderedCamRot, 2)).z;
  return game::rotationsInDegrees() ? z * kDegToRad : z;
}

// True covers adding, attaching, sprite, removal and the existence check. The natives behind
// setBlipCoords, setBlipScale and addBlipModifier aren't part of the test.
bool blipNativesAvailable() {
  for (uint64_t id : {kBlipAddForCoords, kBlipForEntity, kSetBlipSprite, kRemoveBlip, kDoesBlipExist})
    if (!game::hasNative(id)) return false;
  return true;
}
// The native takes the hash before the position, the reverse of this function's parameters.
int addBlipForCoords(const Vector3& p, uint32_t hash) { return readInt(run(kBlipAddForCoords, hash, p)); }
// Attaching may give the blip a new id, so the caller's slot can change. From slot 7, a result of
// 12 makes it 12, while 0 or -1 keeps 7. The return value then tells whether the blip in the slot
// exists, not whether the id changed.
bool attachBlipToEntity(int* slot, const Entity& e) {
  if (*slot == 0 || !game::entityExists(e)) return false;
  const int32_t id = readInt(run(kBlipForEntity, int32_t(*slot), e, 0x48C76438u, 0, 1));
  if (id != 0 && id != -1) *slot = id;
  return blipExists(*slot);
}
bool addBlipModifier(int blip, uint32_t modifier) {
  if (blip == 0 || modifier == 0) return false;
  return readBool(run(0x40E921D099D2C9B5ull, int32_t(blip), modifier));
}
// Zero stands for no blip or no sprite, and either makes this a silent no-op.
void setBlipSprite(int blip, uint32_t sprite) {
  if (blip == 0 || sprite == 0) return;
  run(kSetBlipSprite, int32_t(blip), sprite, false);
}
bool setBlipCoords(int blip, const Vector3& p) {
  if (blip == 0) return false;
  return readBool(run(0x1DC2B631B0098B0Aull, int32_t(blip), p));
}
bool setBlipScale(int blip, float scale) {
  if (blip == 0) return false;
  return readBool(run(0x84D05DA82C78BBE9ull, int32_t(blip), scale));
}
// The zero test comes first, so an empty slot is answered without a native call.
bool blipExists(int blip) { return blip != 0 && readBool(run(kDoesBlipExist, int32_t(blip))); }
// Clears the caller's slot afterwards, so a second call with the same slot returns at once.
void removeBlip(int* slot) {
  if (*slot == 0) return;
  // The native gets the address of a copy, so anything it writes stays out of the caller's slot.
  // The cast to uint32_t prevents sign extension: an id of -5 fills the low half as 0xFFFFFFFB and
  // leaves the high half 0.
  alignas(16) uint64_t copy[2] = {(uint32_t)*slot, 0};
  run(kRemoveBlip, (const void*)copy);
  *slot = 0;
}

// Here and in the forwards below, the game:: qualifier picks the other namespace's function;
// without it, the name would find the one being defined.
void giveCheatLoadout(const Entity& ped, int index) { game::giveCheatLoadout(ped, index); }
int loadoutCount() { return 4; }
const char* const* loadoutLabels() { return kLoadoutLabels; }

Entity playerPed() { return game::playerPed(); }
// Goes through the shared create path, so the ped is also listed as menu-spawned and, unless
// muted, announced.
bool createPed(uint64_t model, const Vector3& p, float heading, Entity* out) {
  return game::createPed(model, game::fromEngine(p), heading, out);
}
Entity playerVehicle() { return game::playerVehicle(); }
bool entityExists(const Entity& e) { return game::entityExists(e); }
bool isPed(const Entity& e) { return game::isPed(e); }
Vector3 entityCoords(const Entity& e) { return game::toEngine(game::entityCoords(e)); }
float entityHeading(const Entity& e) { return game::entityHeading(e); }
uint64_t entityModel(const Entity& e) { return game::entityModel(e); }
void setEntityCoords(const Entity& e, const Vector3& p) { game::setEntityCoords(e, game::fromEngine(p)); }
Vector3 offsetFromEntity(const Entity& e, const Vector3& o) {
  return game::toEngine(game::offsetFromEntity(e, o.x, o.y, o.z));
}
bool groundZ(const Vector3& p, float* out) { return game::groundZ(game::fromEngine(p), out); }
bool worldToScreen(const Vector3& p, float* x, float* y) { return game::worldToScreen(game::fromEngine(p), x, y); }
bool loadModel(uint64_t model, int ms) { return game::loadModel(model, ms); }
void releaseModel(uint64_t model) { game::releaseModel(model); }
std::vector<Entity> nearbyPeds(float radius, int most) { return game::nearbyPeds(radius, most); }
std::vector<Entity> pedsNear(const Entity& centre, int most) { return game::pedsNear(centre, most); }
std::vector<Entity> vehiclesNear(const Entity& centre, int most) { return game::vehiclesNear(centre, most); }
// The handle is written back as the call leaves it, whether or not the entity is gone, so test the
// return value.
bool deleteEntity(Entity* e) {
  Entity copy = *e;
  const bool gone = game::deleteEntity(copy);
  *e = copy;
  return gone;
}
Entity freeAimTarget() { return game::freeAimTarget(); }
Entity aimedPed(double seconds) { return game::aimedPed(seconds); }

// Weapons are then looked up afresh the next time isGun() is asked.
void clearGunCache() { g_guns.clear(); }

}  // namespace engine

namespace game {
// Sits in this file because kLoadoutNames is in an unnamed namespace and can't be reached from
// elsewhere.
void giveCheatLoadout(const Entity& ped, int index) {
  // The index is checked before it reaches the array, so -1 or 4 does nothing, and neither does a
  // ped that no longer exists.
  if (index < 0 || index > 3 || !entityExists(ped)) return;
  begin(0x338DA2FB7665FB50ull);
  // Push order is argument order: the ped, the loadout's hash, then the hash of the fixed word.
  push(ped);
  push(util::joaat(engine::kLoadoutNames[index]));
  push(util::joaat("loadout"));
  call();
}
}  // namespace game
