// The Spooner's entity operations: spawning through a worker job, copies,
// grabbing and dropping, turning, grounding, levelling, deleting, detaching,
// the prune, rotation units, and the per-frame step of attachments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "core/clock.h"
#include "core/create.h"
#include "core/engine.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "spawner/spooner.h"
#include "spawner/spooner_natives.h"
#include "vehicles/vehicles.h"

namespace spooner {

namespace {
constexpr float kRadToDeg = 57.29578f, kDegToRad = 0.017453292f;
// Past this many models a box is still measured and returned, just no longer kept.
constexpr size_t kMostBoxes = 4096;
constexpr int kMostGoneLogs = 4;
constexpr size_t kMostTurned = 64;
constexpr float kPi = 3.1415927f;

// Keyed by model hash. Failed measurements are kept as well, so a model is measured once;
// runSpawn() therefore asks after loadModel().
std::unordered_map<uint64_t, ModelBox> g_boxes;
int g_goneLogs = 0;
// What the menu turned while the rotation unit was undecided: never learnt from.
std::vector<Entity> g_turnedUndecided;

Vector3 v3(float x, float y, float z) { return game::makeVector3(x, y, z); }
bool beingDragged(const Entity& e) { return mode().dragging && mode().dragged == e; }

// The pointer leads into the tracked() vector: don't hold it across track() or prune(), which can
// move or erase records. A zero entity has no record.
Tracked* recordOf(const Entity& e) {
  if (e.zero()) return nullptr;
  for (Tracked& t : tracked())
    if (t.entity == e) return &t;
  return nullptr;
}

// Peds follow the vehicles' setting; everything else follows the one for placed objects.
bool frozenDefault(const Entity& e) {
  return spooner::isVehicle(e) || spooner::isPed(e) ? settings().freezeVehicles : settings().freezePlaced;
}

void setCoords(const Entity& e, const Vector3& p) { call::word(nid::kCoordsNoOffset, e, p, false, false, false, -1.0f); }

const char kStays[] = "%s stays: a story character or a mission's ped is in it";
// A vehicle goes only once everyone is out of it; false (nobody moved) when
// someone the menu leaves alone sits in it.
bool emptied(const Entity& e) { return !spooner::isVehicle(e) || vehicles::emptyForRemoval(e); }
}  // namespace

// A unit vector from yaw and pitch in radians. Yaw 0 and pitch 0 look along +y, a yaw of a quarter
// turn along -x, and a pitch of a quarter turn straight up.
Vector3 lookDirection() {
  const ModeState& m = mode();
  return v3(-std::sin(m.yaw) * std::cos(m.pitch), std::cos(m.yaw) * std::cos(m.pitch), std::sin(m.pitch));
}

// ---- spawning ----

Vector3 spawnPoint() {
  const ModeState& m = mode();
  if (m.active) {
    // An aim point 250 or more from the camera is passed over, and the thing appears 10 ahead of
    // the camera instead.
    if (m.aimValid && game::distance(m.aimPoint, m.cameraPosition) < 250.0f) return m.aimPoint;
    const Vector3 d = lookDirection();
    return v3(m.cameraPosition.x + d.x * 10, m.cameraPosition.y + d.y * 10, m.cameraPosition.z + d.z * 10);
  }
  Vector3 p = game::offsetFromEntity(game::playerPed(), 0, 8, 0);
  p.z -= 1.0f;
  return p;
}

// The Recent list gets its entry when the spawn is asked for, before the job has checked the
// model.
void spawnModel(uint64_t key, const std::string& name) {
  pushRecent(key, name);
  SpawnRequest r;
  r.key = key;
  r.name = name;
  // The place is fixed now: the job may run later, when the camera or player has moved on.
  r.position = spawnPoint();
  queueSpawn(r);
}

// Rests on lastModel, which runSpawn() sets at its very end, so a failed spawn isn't repeated.
void spawnAgain() {
  if (mode().lastModel == 0) {
    util::notify("Spawn something from Spooner > Spawn first");
    return;
  }
  spawnModel(mode().lastModel, mode().lastName);
}

// All values are read from the record here, and the job works from the request alone, so the
// record may go before the copy is made.
void duplicate(const Tracked& record) {
  SpawnRequest r;
  r.key = record.modelKey;
  r.name = record.name;
  r.position = game::entityCoords(record.entity);
  r.rotation = entityRotation(record.entity);
  // The two flags make runSpawn() skip the lift and the ground placement, and take the copied
  // state instead of the settings.
  r.explicitPlacement = r.explicitState = true;
  r.frozen = record.frozen;
  r.collision = record.collision;
  r.visible = record.visible;
  r.opacity = record.opacity;
  queueSpawn(r);
}

void queueSpawn(const SpawnRequest& request) {
  const std::string name = "Spooner: spawning " + request.name;
  // Captured by value, since the caller's request is gone by the time the job runs.
  jobs::enqueue(name.c_str(), [request] { runSpawn(request); });
}

// Has to run in a job: loading can wait up to 6 s and the retry waits again.
void runSpawn(const SpawnRequest& q) {
  const char* name = q.name.c_str();
  if (!game::isModelValid(q.key)) {
    util::notify("%s isn't a model in this game build", name);
    return;
  }
  if (!game::loadModel(q.key, 6000)) util::log("spooner: %s not loaded after 6 s, creating anyway", name);
  const ModelBox box = modelBox(q.key);
  Vector3 at = q.position;
  // Lifts the model's lowest point to the spawn point: with min.z at -0.9 the origin goes 0.9 up.
  // An explicit placement is already an origin, so it stays as given.
  if (!q.explicitPlacement && box.valid) at.z -= box.min.z;
  // The menu's own tables are asked before the game. Vehicle wins over ped, and what is neither is
  // created as an object.
  const bool vehicle = models::find(models::kVehicles, q.key) || game::isVehicleModel(q.key);
  const bool ped = !vehicle && (models::find(models::kPeds, q.key) || game::isPedModel(q.key));
  Entity e;
  auto create = [&] {
    return vehicle ? game::createVehicle(q.key, at, 0, &e) : ped ? game::createPed(q.key, at, 0, &e)
                                                                 : game::createObject(q.key, at, &e);
  };
  bool made = create();
  if (!made) {
    // One more try after a short wait, as the first can fail while the game is busy or the model
    // still streams.
    hookapi::scriptWait(250);
    made = create();
  }
  // Released before the result is tested, so a failed creation doesn't keep the model loaded.
  game::releaseModel(q.key);
  if (!made || !game::entityExists(e)) {
    util::notify("Couldn't create %s", name);
    return;
  }
  // Reads as a chain: the request's own flag if it has one, otherwise the setting for the kind of
  // entity.
  const bool frozen = q.explicitState ? q.frozen : vehicle || ped ? settings().freezeVehicles : settings().freezePlaced;
  Tracked& t = track(e, true, frozen);
  t.name = q.name;
  if (ped) call::word(nid::kBlockEvents, e, true);
  Vector3 rotation = q.rotation;
  if (!q.explicitPlacement) {
    float heading;
    if (mode().active) {
      heading = wrapDegrees(mode().yaw * kRadToDeg);
    } else {
      // The player's heading in the unit the entities use: learnt from the player too.
      const Entity player = game::playerPed();
      learnRotationUnits(player);
      heading = call::real(nid::kHeading, player);
      // Anything but a settled 1 (degrees) counts as radians, undecided included, as in
      // entityRotation(): 1.5708 becomes 90.
      if (mode().rotationUnit != 1) heading *= kRadToDeg;
    }
    rotation = v3(0, 0, heading);
  }
  // Turned before grounding, because placeOnGround() takes the yaw to keep from the entity itself.
  setEntityRotation(e, rotation);
  if (!q.explicitPlacement && settings().spawnOnGround) placeOnGround(e);
  // Looked up afresh rather than through the earlier reference; the code below copes with a record
  // that is no longer there.
  Tracked* r = recordOf(e);
  if (q.explicitState && r) {
    // Only departures from a fresh entity's state are applied: no collision, hidden, or opacity
    // under 255.
    if (!q.collision) {
      call::word(nid::kSetCollision, e, false, false, false);
      r->collision = false;
    }
    if (!q.visible) {
      call::word(nid::kSetVisible, e, false);
      r->visible = false;
    }
    if (q.opacity < 255) {
      call::word(nid::kSetAlpha, e, (int32_t)q.opacity, false);
      r->opacity = q.opacity;
    }
  }
  // Frozen last, so the thing is held where the turn and the grounding left it.
  call::word(nid::kFreeze, e, r ? r->frozen : frozen);
  select(e);
  mode().lastModel = q.key;
  mode().lastName = q.name;
}

ModelBox modelBox(uint64_t key) {
  auto it = g_boxes.find(key);
  if (it != g_boxes.end()) return it->second;
  // The stand-by answer is a one-metre cube marked invalid; callers test valid before they trust
  // its sides.
  ModelBox box{v3(-0.5f, -0.5f, -0.5f), v3(0.5f, 0.5f, 0.5f), false};
  if (key != 0 && game::hasNative(nid::kModelDimensions)) {
    // Zeroed first, so a native that writes nothing gives an extent of 0 and fails the test below.
    alignas(16) float lo[4] = {}, hi[4] = {};
    call::word(nid::kModelDimensions, key, (const void*)lo, (const void*)hi);
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
      const float extent = hi[i] - lo[i];
      // Each side must be finite, over 0.01 and under 300; one bad side rejects the whole box.
      ok = ok && std::isfinite(extent) && extent > 0.01f && extent < 300.0f;
    }
    if (ok) box = {v3(lo[0], lo[1], lo[2]), v3(hi[0], hi[1], hi[2]), true};
  }
  if (g_boxes.size() < kMostBoxes) g_boxes.emplace(key, box);
  return box;
}

// ---- moving ----

void grab(const Entity& entity) {
  ModeState& m = mode();
  Tracked& r = track(entity, false, frozenDefault(entity));
  select(entity);
  // Comes before the freeze below: letGo() writes the record's own flag, which would undo it.
  if (!r.attachedTo.zero()) detach(r);
  const Vector3 pos = game::entityCoords(entity);
  // Held by the spot under the crosshair when that is on this entity, otherwise by its origin.
  const Vector3 p = m.aimValid && m.pointed == entity ? m.aimPoint : pos;
  const Vector3 d = lookDirection();
  const Vector3& c = m.cameraPosition;
  // The held point's distance along the view. With the camera at the origin looking along +y and a
  // point at (1, 8, 0) it is 8; the 0.5 floor keeps the thing in front of the camera.
  m.dragDistance = std::max(0.5f, (p.x - c.x) * d.x + (p.y - c.y) * d.y + (p.z - c.z) * d.z);
  // From the point on the view line to the entity's origin, so it needn't jump when the drag
  // starts. In the same example an origin at (1, 9, 0) gives (1, 1, 0).
  m.grabOffset = v3(pos.x - (c.x + d.x * m.dragDistance), pos.y - (c.y + d.y * m.dragDistance),
                    pos.z - (c.z + d.z * m.dragDistance));
  call::word(nid::kFreeze, entity, true);
  m.dragging = true;
  m.dragged = entity;
}

void drop() {
  ModeState& m = mode();
  if (!m.dragging) return;
  m.dragging = false;
  // The record may have been pruned during the drag; then there is no flag to put back.
  if (Tracked* r = recordOf(m.dragged)) call::word(nid::kFreeze, r->entity, r->frozen);
  m.dragged = Entity{};
  m.pagesDirty = true;
}

// Axis 0 is pitch, 1 roll, and any other value yaw. A dragged thing goes before the selection.
void turnSelection(int axis, float degrees) {
  ModeState& m = mode();
  Tracked* r = m.dragging ? recordOf(m.dragged) : selectedRecord();
  if (!r) return;
  m.rotationShownUntil = util::now() + 1.5;
  // While attached, the angles relative to the vehicle are what counts, so they are changed and
  // applied again; a world rotation would not last. Otherwise 170 plus 15 goes to
  // setEntityRotation() as 185 and is wrapped to -175.
  if (!r->attachedTo.zero()) {
    float* a = axis == 0 ? &r->rotation.x : axis == 1 ? &r->rotation.y : &r->rotation.z;
    *a = wrapDegrees(*a + degrees);
    applyAttachment(*r);
    return;
  }
  Vector3 rot = entityRotation(r->entity);
  (axis == 0 ? rot.x : axis == 1 ? rot.y : rot.z) += degrees;
  setEntityRotation(r->entity, rot);
}

void placeOnGround(const Entity& e) {
  const bool vehicle = spooner::isVehicle(e);
  if (!vehicle && !spooner::isPed(e)) {
    call::word(nid::kObjectOnGround, e, false, false);
    return;
  }
  // Levelled first, yaw kept, because the lift below is measured along the upright model.
  setEntityRotation(e, v3(0, 0, entityRotation(e).z));
  const Vector3 c = game::entityCoords(e);
  const ModelBox box = modelBox(game::entityModel(e));
  // The ray starts a little above the origin, in case that has sunk into the ground, and reaches
  // 80 down, leaving out the entity itself. The second point uses the first, so their order
  // matters.
  const engine::Vector3 from{c.x, c.y, c.z + (vehicle ? 1.5f : 1.0f)}, to{c.x, c.y, from.z - 80.0f};
  engine::Vector3 hit{};
  if (engine::lineOfSight(from, to, e, &hit, nullptr, 7) == 2) {
    // Raises the origin by the depth of the model below it: a vehicle with min.z at -0.6 over
    // ground at 30 ends at 30.65. Without a measured box a fixed height serves.
    const float lift = box.valid ? -box.min.z : vehicle ? 0.8f : 1.0f;
    setCoords(e, v3(c.x, c.y, hit.z + lift + (vehicle ? 0.05f : 0.0f)));
  }
  // The game settles the wheels afterwards, even when the ray found nothing.
  if (vehicle) call::word(nid::kVehicleOnGround, e, false, (int32_t)0, false);
}

void groundSelected() {
  Tracked* r = selectedOrNotice();
  if (!r) return;
  if (!r->attachedTo.zero()) {
    util::notify("It's attached: detach it first");
    return;
  }
  // The drag has to end first, or the thing would still count as held while it is put down.
  if (beingDragged(r->entity)) {
    drop();
    mode().pressing = false;
  }
  placeOnGround(r->entity);
}

void levelSelected() {
  Tracked* r = selectedOrNotice();
  if (!r) return;
  setEntityRotation(r->entity, v3(0, 0, entityRotation(r->entity).z));
}

// ---- removing ----

void deleteSelected() {
  Tracked* r = selectedOrNotice();
  if (!r) return;
  if (r->entity == game::playerVehicle()) {
    util::notify("You're in it: get out first");
    return;
  }
  if (r->entity == game::playerPed()) {
    util::notify("That's you");
    return;
  }
  // Copied, as the notices need the name and prune() may erase the record r points to.
  const std::string name = r->name;
  if (!emptied(r->entity)) {
    util::notify(kStays, name.c_str());
    return;
  }
  // Clearing the flag is enough, since beingDragged() needs it; drop() would only restore the
  // freeze of something about to go.
  if (beingDragged(r->entity)) mode().dragging = false;
  Entity e = r->entity;
  if (game::deleteEntity(e))
    util::notify("Deleted %s", name.c_str());
  else
    util::notify("Couldn't delete %s", name.c_str());
  prune();
}

void deleteAllSpawned() {
  prune();
  const Entity car = game::playerVehicle();
  int count = 0;
  // Walks a copy, so changes to the list during the loop can't upset it. Things the menu didn't
  // spawn and the player's current vehicle are left out.
  for (const Tracked& t : std::vector<Tracked>(tracked())) {
    if (!t.spawned || t.entity == car) continue;
    Entity e = t.entity;
    if (!emptied(e)) {
      // The thing stays, so it needs drop() to get its own freeze flag back; clearing dragging
      // after the loop doesn't do that.
      if (beingDragged(e)) drop();
      util::notify(kStays, t.name.c_str());
      continue;
    }
    if (game::deleteEntity(e)) ++count;
  }
  mode().dragging = false;
  prune();
  if (count > 0)
    util::notify("Deleted %d", count);
  else
    util::notify("Nothing to delete");
}

namespace {
// What an attachment set on the entity undone, the record's own flags back.
void letGo(Tracked& r) {
  const Entity& e = r.entity;
  // Solid attachments aren't held by the game, so the detach native runs only where it reports
  // one.
  if (call::yes(nid::kIsAttached, e)) call::word(nid::kDetach, e, true, r.collision);
  if (r.solid) {
    setUnbreakable(e, false);
    call::word(nid::kGravity, e, true);
    call::word(nid::kSetCollision, e, r.collision, true, false);
    // Needs attachedTo, so it must come before the field is cleared.
    if (game::entityExists(r.attachedTo)) call::word(nid::kNoCollisionEntity, e, r.attachedTo, false);
  }
  r.attachedTo = Entity{};
  // The solid tick sets the freeze to suit its style; here the record's own choice returns.
  call::word(nid::kFreeze, e, r.frozen);
  mode().pagesDirty = true;
}
}  // namespace

// The player's way out, with a notice. The tick calls letGo() directly when a vehicle has gone.
void detach(Tracked& r) {
  if (r.attachedTo.zero()) return;
  letGo(r);
  util::notify("Detached %s", r.name.c_str());
}

void prune() {
  ModeState& m = mode();
  std::vector<Tracked>& list = tracked();
  const size_t before = list.size();
  // Erasing moves the later records, so references and pointers into tracked() are stale after
  // this call.
  list.erase(std::remove_if(list.begin(), list.end(), [](const Tracked& t) { return !game::entityExists(t.entity); }),
             list.end());
  if (list.size() != before) m.listChanged = true;
  // Tested after the erase, so a selection whose entity has gone is cleared too.
  if (!m.selection.zero() && !recordOf(m.selection)) {
    m.selection = Entity{};
    m.pagesDirty = true;
  }
}

// ---- queries ----

std::string statusText() {
  std::string s = isActive() ? "on" : "off";
  if (const Tracked* r = selectedRecord()) s += ", selected: " + r->name;
  return s;
}

std::string modelTitle(uint64_t key) {
  if (const models::Model* v = models::find(models::kVehicles, key)) return models::vehicleTitle(*v);
  if (models::find(models::kPeds, key)) return peds::modelName(key);
  const std::string object = objectName(key);
  if (!object.empty()) return object;
  char text[24];
  // The last resort is the hash itself, 18 characters and the closing zero: 0x1234 reads
  // 0x0000000000001234.
  snprintf(text, sizeof text, "0x%016llX", (unsigned long long)key);
  return text;
}

void refreshSelectedValues() {
  const Tracked* r = selectedRecord();
  // With nothing selected the page keeps its last values.
  if (!r || !game::entityExists(r->entity)) return;
  PageValues& v = values();
  const Vector3 p = game::entityCoords(r->entity), rot = entityRotation(r->entity);
  // The first two lines hold world position and world rotation in degrees; the offsets and attach
  // angles below are relative to the vehicle.
  v.x = p.x, v.y = p.y, v.z = p.z;
  v.pitch = rot.x, v.roll = rot.y, v.yaw = rot.z;
  v.offsetX = r->offset.x, v.offsetY = r->offset.y, v.offsetZ = r->offset.z;
  v.attachPitch = r->rotation.x, v.attachRoll = r->rotation.y, v.attachYaw = r->rotation.z;
  v.frozen = r->frozen, v.collision = r->collision, v.visible = r->visible, v.opacity = r->opacity;
  v.collisionWhileAttached = r->collisionWhileAttached, v.solid = r->solid;
}

bool isPed(const Entity& e) { return game::entityExists(e) && call::yes(nid::kIsPed, e); }
bool isVehicle(const Entity& e) { return game::entityExists(e) && call::yes(nid::kIsVehicle, e); }

// ---- rotation ----

void learnRotationUnits(const Entity& e) {
  // The unit is 0 while undecided, 1 for degrees, 2 for radians; once settled it isn't tested
  // again.
  ModeState& m = mode();
  if (m.rotationUnit != 0 || !game::entityExists(e)) return;
  // An entity the menu turned on a guessed unit would only confirm the guess.
  if (std::find(g_turnedUndecided.begin(), g_turnedUndecided.end(), e) != g_turnedUndecided.end()) return;
  const float h = call::real(nid::kHeading, e);
  const Vector3 r = call::vector(nid::kGetRotation, e, (int32_t)2);
  // Near 0 the units can't be told apart. A heading of 90 settles degrees at once; heading 4 with
  // rotation 4 also means degrees, while heading 4 with rotation -2.283 means radians. Heading 2
  // with rotation 2 leaves it open.
  if (std::fabs(h) < 0.3f) return;
  // Up to a half turn a heading reads the same in either unit; past it the
  // rotation of radians wraps to a whole turn less.
  if (std::fabs(h) > 6.4f || std::fabs(r.z) > 6.4f)
    m.rotationUnit = 1;
  else if (std::fabs(r.z - h * kRadToDeg) < 1.5f)
    m.rotationUnit = 1;
  else if (std::fabs(r.z - h) < 0.03f && std::fabs(h) > kPi + 0.03f)
    m.rotationUnit = 1;
  else if (std::fabs(r.z - (h - 2 * kPi)) < 0.03f)
    m.rotationUnit = 2;
  else
    return;
  g_turnedUndecided.clear();
  util::log("spooner: entity rotations are %s", m.rotationUnit == 1 ? "degrees" : "radians");
}

Vector3 entityRotation(const Entity& e) {
  learnRotationUnits(e);
  Vector3 r = call::vector(nid::kGetRotation, e, (int32_t)2);
  // Undecided counts as radians here and in setEntityRotation(), so a rotation read and written
  // back stays the same even before the unit is known.
  if (mode().rotationUnit != 1) r = v3(r.x * kRadToDeg, r.y * kRadToDeg, r.z * kRadToDeg);
  return r;
}

void setEntityRotation(const Entity& e, const Vector3& degrees) {
  // The unit learnt before the first turn, from what the game turned.
  if (mode().rotationUnit == 0) {
    // The player is asked first, then the entity, while its rotation is still the game's own work.
    learnRotationUnits(game::playerPed());
    learnRotationUnits(e);
  }
  Vector3 a = v3(wrapDegrees(degrees.x), wrapDegrees(degrees.y), wrapDegrees(degrees.z));
  if (mode().rotationUnit != 1) a = v3(a.x * kDegToRad, a.y * kDegToRad, a.z * kDegToRad);
  call::word(nid::kSetRotation, e, a, (int32_t)2, true);
  if (mode().rotationUnit == 0 && g_turnedUndecided.size() < kMostTurned &&
      std::find(g_turnedUndecided.begin(), g_turnedUndecided.end(), e) == g_turnedUndecided.end())
    g_turnedUndecided.push_back(e);
}

float wrapDegrees(float a) {
  // Infinity would keep the loops below running for good, so it and NaN become 0. Otherwise 270
  // gives -90, and both 180 and -180 stay as they are.
  if (!std::isfinite(a)) return 0;
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

// Yaw times pitch times roll, from degrees. The columns are the right, forward and up axes; the
// middle one matches lookDirection() for the same yaw and pitch.
void rotationMatrix(const Vector3& d, float m[3][3]) {
  const float p = d.x * kDegToRad, r = d.y * kDegToRad, y = d.z * kDegToRad;
  const float cp = std::cos(p), sp = std::sin(p), cr = std::cos(r), sr = std::sin(r), cy = std::cos(y),
              sy = std::sin(y);
  m[0][0] = cy * cr - sy * sp * sr, m[0][1] = -sy * cp, m[0][2] = sy * sp * cr + cy * sr;
  m[1][0] = cy * sp * sr + sy * cr, m[1][1] = cy * cp, m[1][2] = sy * sr - cy * sp * cr;
  m[2][0] = -cp * sr, m[2][1] = sp, m[2][2] = cp * cr;
}

Vector3 matrixToEuler(const float w[3][3]) {
  // Rounding in a product can push the sine just past 1, where asin gives NaN. Roll and yaw come
  // from ratios in which cos(pitch) cancels out.
  const float s = w[2][1] > 1 ? 1 : w[2][1] < -1 ? -1 : w[2][1];
  return v3(std::asin(s) * kRadToDeg, std::atan2(-w[2][0], w[2][2]) * kRadToDeg,
            std::atan2(-w[0][1], w[1][1]) * kRadToDeg);
}

// ---- solid attachments ----

void tickSolidAttachments(float dt) {
  for (Tracked& r : tracked()) {
    if (r.attachedTo.zero() || beingDragged(r.entity)) continue;
    const bool entityThere = game::entityExists(r.entity), vehicleThere = game::entityExists(r.attachedTo);
    // The game holds the others; each lets go here once its vehicle is gone.
    if (!r.solid && vehicleThere) continue;
    if (entityThere && vehicleThere) {
      call::word(nid::kNoCollisionEntity, r.entity, r.attachedTo, true);
      call::word(nid::kNoCollisionEntity, r.attachedTo, r.entity, true);
      const Vector3 at = game::entityCoords(r.attachedTo);
      Vector3 v = v3(0, 0, 0);
      // The vehicle's speed since the last tick: 0.5 moved in 0.02 s gives 25. The first tick and
      // a tiny dt give 0, and over 150 counts as a jump, not as travel.
      if (r.followPositionSet && dt > 0.0005f) {
        v = v3((at.x - r.followPosition.x) / dt, (at.y - r.followPosition.y) / dt, (at.z - r.followPosition.z) / dt);
        if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 150.0f) v = v3(0, 0, 0);
      }
      r.followPosition = at;
      r.followPositionSet = true;
      if (settings().solidStyle == 1) {
        // Style 1 leaves the thing unfrozen and hands it the vehicle's speed, so it moves along
        // between ticks; the other style holds it frozen and only places it.
        call::word(nid::kFreeze, r.entity, false);
        placeOnVehicle(r);
        call::word(nid::kVelocity, r.entity, v);
        call::word(nid::kAngularVelocity, r.entity, v3(0, 0, 0));
      } else {
        call::word(nid::kFreeze, r.entity, true);
        placeOnVehicle(r);
      }
      continue;
    }
    if (g_goneLogs < kMostGoneLogs) {
      ++g_goneLogs;
      util::log("spooner: %s: %s", r.name.c_str(), entityThere ? "the vehicle it was on is gone" : "gone while attached");
    }
    // With the vehicle gone, a surviving entity gets its own state back; if both are gone, just
    // the link is cleared, as there is nothing left to call a native on.
    if (!vehicleThere && entityThere) {
      letGo(r);
    } else if (!vehicleThere) {
      r.attachedTo = Entity{};
      mode().pagesDirty = true;
    }
  }
}

void placeOnVehicle(Tracked& r) {
  const Vector3 p = game::offsetFromEntity(r.attachedTo, r.offset.x, r.offset.y, r.offset.z);
  setCoords(r.entity, p);
  float l[3][3], w[3][3];
  rotationMatrix(r.rotation, l);
  const Basis v = entityBasis(r.attachedTo);
  // Vehicle basis times local rotation: a level vehicle at yaw 90 with a thing turned 30 gives a
  // world yaw of 120. Swapping the factors would turn it about the world's axes, not the
  // vehicle's.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i][j] = v.m[i][0] * l[0][j] + v.m[i][1] * l[1][j] + v.m[i][2] * l[2][j];
  setEntityRotation(r.entity, matrixToEuler(w));
}

// Breaking and fragment damage are switched for objects alone; invincibility is switched for
// whatever is passed.
void setUnbreakable(const Entity& e, bool on) {
  if (call::yes(nid::kIsObject, e)) {
    call::word(nid::kDisableBreaking, e, on);
    call::word(nid::kDisableFrag, e, on);
  }
  engine::setInvincible(e, on);
}

void resetOpsForTests() {
  g_boxes.clear();
  g_goneLogs = 0;
  g_turnedUndecided.clear();
}

}  // namespace spooner
