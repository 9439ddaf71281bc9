// Spooner attachments to vehicles: solid (the Spooner puts it back on the
// vehicle every frame) or the game's attach, made where the entity stands
// now; the Attach to Vehicle page and the attach key.
#include <cmath>

#include "core/format.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/spooner.h"
#include "spawner/spooner_natives.h"
#include "ui/menu.h"

namespace spooner {

namespace {
// Ties a tracked entity to a vehicle by measuring where it stands in the vehicle's own axes,
// keeping that offset and rotation in its record, and applying the record. attach() does the
// measuring. The key handler and page actions choose the vehicle, and later edits change the
// record and run applyAttachment() again. The record's solid flag decides whether the entity is
// placed on the vehicle by position or handed to the game's attach. Rotations are kept in degrees
// and converted just before the native call if needed.
constexpr float kRadToDeg = 57.29578f, kDegToRad = 0.017453292f;
constexpr int kMostLinks = 32;

// The pointer leads into the tracked() list, so use it before anything adds or removes records.
// Null means a zero entity or one the Spooner doesn't track.
Tracked* recordOf(const Entity& e) {
  if (e.zero()) return nullptr;
  for (Tracked& t : tracked())
    if (t.entity == e) return &t;
  return nullptr;
}
// Rounding can leave a sine slightly above 1, for which asin gives NaN.
float clamp1(float v) { return v > 1 ? 1 : v < -1 ? -1 : v; }
std::string vehicleTitle(const Entity& v) { return modelTitle(game::entityModel(v)); }
}  // namespace

// Column c holds the entity's local axis c in world coordinates: a point one unit along it, minus
// the position. At a yaw of 90 degrees, column 0 is (0, 1, 0) and column 1 is (-1, 0, 0).
Basis entityBasis(const Entity& e) {
  const Vector3 p = game::entityCoords(e);
  const Vector3 axes[3] = {game::offsetFromEntity(e, 1, 0, 0), game::offsetFromEntity(e, 0, 1, 0),
                           game::offsetFromEntity(e, 0, 0, 1)};
  Basis b{};
  for (int c = 0; c < 3; ++c) {
    b.m[0][c] = axes[c].x - p.x;
    b.m[1][c] = axes[c].y - p.y;
    b.m[2][c] = axes[c].z - p.z;
  }
  return b;
}

void attach(Tracked& record, const Entity& vehicle) {
  if (!game::entityExists(vehicle) || vehicle == record.entity) {
    util::notify("Point at another vehicle first");
    return;
  }
  Entity cur = vehicle;
  // Walks from the target up through whatever carries it. Meeting the record on the way means the
  // new link would close a loop. The step limit ends the walk if the existing links already form
  // one.
  for (int steps = 0; !cur.zero() && game::entityExists(cur) && steps < kMostLinks;) {
    if (cur == record.entity) {
      util::notify("%s is attached to %s: detach it first", vehicleTitle(vehicle).c_str(), record.name.c_str());
      return;
    }
    ++steps;
    // A solid link exists only in the record, because applyAttachment() removes the game's
    // attachment. It is therefore looked up before asking the game.
    const Tracked* carrier = recordOf(cur);
    if (carrier && !carrier->attachedTo.zero() && carrier->solid)
      cur = carrier->attachedTo;
    else if (call::yes(nid::kIsAttached, cur))
      cur = call::entity(nid::kAttachedTo, cur);
    else
      cur = Entity{};
  }
  record.offset = call::vector(nid::kOffsetGivenWorld, vehicle, game::entityCoords(record.entity));
  record.offset.w = 0;
  const Basis be = entityBasis(record.entity), bv = entityBasis(vehicle);
  float r[3][3];
  // Transposed vehicle axes times entity axes: the transpose undoes the vehicle's rotation and
  // leaves the entity's turn relative to it. If both have the same heading and tilt, the result is
  // the identity.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = bv.m[0][i] * be.m[0][j] + bv.m[1][i] * be.m[1][j] + bv.m[2][i] * be.m[2][j];
  // Reads pitch, roll and yaw back out of a matrix built as yaw, then pitch, then roll. For a
  // relative yaw of 90 degrees, r[0][1] is -1 and r[1][1] is 0, so atan2(1, 0) gives 90.
  record.rotation = game::makeVector3(std::asin(clamp1(r[2][1])) * kRadToDeg, std::atan2(-r[2][0], r[2][2]) * kRadToDeg,
                                      std::atan2(-r[0][1], r[1][1]) * kRadToDeg);
  // applyAttachment() reads the vehicle and the solid flag from the record, so both are set before
  // the call.
  record.attachedTo = vehicle;
  record.solid = settings().attachSolid;
  applyAttachment(record);
  // Only the game's attach can be checked this way; a solid link never shows up as an attachment.
  if (!record.solid && !call::yes(nid::kIsAttachedTo, record.entity, vehicle)) {
    util::notify("The game didn't attach %s", record.name.c_str());
    mode().pagesDirty = true;
    return;
  }
  util::notify("Attached %s to %s%s", record.name.c_str(), vehicleTitle(vehicle).c_str(), record.solid ? " (solid)" : "");
  mode().pagesDirty = true;
}

// Works from the stored record alone, so it can be repeated after any change to offset, rotation,
// collision or style.
void applyAttachment(Tracked& r) {
  const Entity e = r.entity;
  if (r.solid) {
    const bool fixed = settings().solidStyle == 0;
    if (call::yes(nid::kIsAttached, e)) call::word(nid::kDetach, e, false, false);
    // Style 0 freezes the entity and leaves gravity on. Other styles leave it unfrozen, so gravity
    // goes off to stop it from sinking between placements.
    call::word(nid::kFreeze, e, fixed);
    call::word(nid::kGravity, e, fixed);
    call::word(nid::kSetCollision, e, r.collisionWhileAttached, true, false);
    setUnbreakable(e, true);
    r.followPositionSet = false;
    placeOnVehicle(r);
    return;
  }
  // Undoes what the solid branch may have set, before the game takes over.
  setUnbreakable(e, false);
  call::word(nid::kGravity, e, true);
  call::word(nid::kFreeze, e, false);
  Vector3 rot = r.rotation;
  // Must run before rotationUnit is read. Unless the unit is 1, degrees become radians: 90 is sent
  // as about 1.571.
  learnRotationUnits(game::playerPed());
  if (mode().rotationUnit != 1) rot = game::makeVector3(rot.x * kDegToRad, rot.y * kDegToRad, rot.z * kDegToRad);
  call::word(nid::kAttach, e, r.attachedTo, (int32_t)0, r.offset, rot, false, false, r.collisionWhileAttached, false,
             (int32_t)2);
}

// One key both ways: an attached selection is detached, otherwise it goes to the vehicle under the
// crosshair, or failing that the last one pointed at.
void attachKey() {
  ModeState& m = mode();
  Tracked* r = selectedRecord();
  if (!r) {
    util::notify("Select something, then point at a vehicle and press %s", actionKeyName("attach").c_str());
    return;
  }
  if (!r->attachedTo.zero()) {
    detach(*r);
    return;
  }
  // The selection may itself be a vehicle under the crosshair, and can't carry itself.
  if (m.pointedIsVehicle && m.pointed != m.selection) {
    attach(*r, m.pointed);
  } else if (game::entityExists(m.lastPointedVehicle) && m.lastPointedVehicle != m.selection) {
    attach(*r, m.lastPointedVehicle);
  } else {
    util::notify("Point the crosshair at a vehicle and press %s", actionKeyName("attach").c_str());
  }
}

// Changes this record only, not the attachSolid setting. Without an attachment just the flag
// changes, and attach() later replaces it with the setting.
void setSolid(bool on) {
  Tracked* r = selectedRecord();
  if (!r || r->solid == on) return;
  const bool attached = !r->attachedTo.zero();
  if (attached && call::yes(nid::kIsAttached, r->entity)) call::word(nid::kDetach, r->entity, false, false);
  r->solid = on;
  if (attached) applyAttachment(*r);
}

void applyOffsets() {
  Tracked* r = selectedRecord();
  if (!r || r->attachedTo.zero()) return;
  const PageValues& v = values();
  r->offset = game::makeVector3(v.offsetX, v.offsetY, v.offsetZ);
  r->rotation = game::makeVector3(wrapDegrees(v.attachPitch), wrapDegrees(v.attachRoll), wrapDegrees(v.attachYaw));
  applyAttachment(*r);
}

// The style matters only to solid links, and placing one needs both the entity and its vehicle to
// exist.
void applySolidStyle() {
  saveSettings();
  for (Tracked& r : tracked())
    if (!r.attachedTo.zero() && r.solid && game::entityExists(r.entity) && game::entityExists(r.attachedTo))
      applyAttachment(r);
}

// Rows appear in stages: information, then attach actions once something is selected, then the
// adjustments once it is attached. Callbacks look the selection up again instead of keeping r,
// which may be stale by the time they run.
void buildAttach(int32_t page) {
  ui::Menu& m = ui::page(page);
  refreshSelectedValues();
  PageValues& v = values();
  m.addInfo("Selected", "What to attach.", [] {
    const Tracked* r = selectedRecord();
    return r ? r->name : std::string("nothing");
  });
  m.addInfo("Attached To", "", [] {
    const Tracked* r = selectedRecord();
    return r && !r->attachedTo.zero() ? vehicleTitle(r->attachedTo) : std::string("nothing");
  });
  m.addInfo("Last Pointed Vehicle", "The last vehicle under the crosshair in Spooner Mode.", [] {
    const Entity& last = mode().lastPointedVehicle;
    return game::entityExists(last) ? vehicleTitle(last) : std::string("none yet");
  });
  const Tracked* r = selectedRecord();
  if (!r) return;
  m.addAction("Attach to Last Pointed Vehicle",
              "Keeps it where it is now, relative to the vehicle. In Spooner Mode: point at the vehicle and press " +
                  actionKeyName("attach") + ".",
              [] {
                if (Tracked* s = selectedOrNotice()) attach(*s, mode().lastPointedVehicle);
              });
  m.addAction("Attach to My Vehicle", "The vehicle you're in.", [] {
    Tracked* s = selectedOrNotice();
    if (!s) return;
    const Entity car = game::playerVehicle();
    if (game::entityExists(car))
      attach(*s, car);
    else
      util::notify("You're not in a vehicle");
  });
  if (r->attachedTo.zero()) return;
  m.addAction("Detach", "Leave it where it is. Key: " + actionKeyName("attach") + ".", [] {
    if (Tracked* s = selectedOrNotice()) detach(*s);
  });
  m.addToggle("Collision While Attached", &v.collisionWhileAttached, "Off: nothing bumps into it.", [] {
    Tracked* s = selectedRecord();
    if (!s) return;
    s->collisionWhileAttached = values().collisionWhileAttached;
    if (!s->attachedTo.zero()) applyAttachment(*s);
  });
  m.addToggle("Solid", &v.solid,
              "On: other vehicles hit it. Off: the game's own attach, perfectly smooth, but other vehicles pass through it.",
              [] { setSolid(values().solid); });
  // Read while the page is being built, so these rows keep the step sizes of that moment.
  const float step = moveStepMetres(), turn = turnStepDegrees();
  const char* const offsets[] = {"Offset X (right)", "Offset Y (forward)", "Offset Z (up)"};
  float* const offsetValues[] = {&v.offsetX, &v.offsetY, &v.offsetZ};
  for (int i = 0; i < 3; ++i)
    m.addFloat(offsets[i], offsetValues[i], -30, 30, step, "%.2f", "Metres from the vehicle's centre. The step is Move Step.",
               [] { applyOffsets(); });
  const char* const turns[] = {"Pitch", "Roll", "Yaw"};
  float* const turnValues[] = {&v.attachPitch, &v.attachRoll, &v.attachYaw};
  for (int i = 0; i < 3; ++i)
    m.addFloat(turns[i], turnValues[i], -180, 180, turn, "%.1f°", "Degrees, relative to the vehicle. The step is Turn Step.",
               [] { applyOffsets(); });
}

}  // namespace spooner
