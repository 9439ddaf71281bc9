// The Tornado and the Black Hole: what they catch and how it moves, their
// particle slots (Game Effects) and their shapes on screen (Screen Drawing).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/aim.h"
#include "core/create.h"
#include "core/hash.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"
#include "ui/draw.h"
#include "ui/overlaywindow.h"
#include "ui/tick.h"

namespace sandbox {

namespace {
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kFxExists = 0x9E1770D5622A500Aull;   // DOES_PARTICLE_FX_LOOPED_EXIST
constexpr uint64_t kFxOffsets = 0x36B017C42C5B56A0ull;  // SET_PARTICLE_FX_LOOPED_OFFSETS
constexpr uint64_t kIsMission = 0xB24B442EEC7E6F09ull;  // IS_ENTITY_A_MISSION_ENTITY
constexpr uint64_t kDrawLight = 0xF206D80B2D261FB3ull;  // DRAW_LIGHT_WITH_RANGE
constexpr float kTwoPi = 6.2831853f;

uint32_t hashOf(const char* name) { return util::joaat(name); }
// The static local means the name is hashed on the first call and the result is kept, here and in
// the four functions below.
uint32_t smokeFx() {
  static const uint32_t h = hashOf("veh_engine_smoke_plane");
  return h;
}
uint32_t dirtFx() {
  static const uint32_t h = hashOf("veh_air_downwash_dirt");
  return h;
}
uint32_t sparksFx() {
  static const uint32_t h = hashOf("ent_amb_electric_sparks_lrg");
  return h;
}
uint32_t crackleFx() {
  static const uint32_t h = hashOf("ent_amb_electric_crackle");
  return h;
}
uint32_t burstFx() {
  static const uint32_t h = hashOf("ent_anm_electric_sparks_burst_loop");
  return h;
}

Vector3 cameraPosition() {
  game::begin(kGameplayCamCoord);
  return game::readVector(game::call());
}
Vector3 cameraDirection() {
  game::begin(kGameplayCamRot);
  game::push(int32_t(2));
  return game::directionFromRotation(game::readVector(game::call()));
}
// Height is left out, so how far something is from the tornado's axis doesn't change as it rises.
float horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float uniform() { return float(rand()) / 32767.0f; }
Vector3 add(const Vector3& p, float x, float y, float z) { return game::makeVector3(p.x + x, p.y + y, p.z + z); }

// Fills the gap with the last entry, so nothing is shifted but the order changes. The loops that
// call it must not advance i afterwards, as an entry not yet handled now sits there, and must not
// go on using a reference to the removed one.
void removeAt(std::vector<Caught>& list, size_t i) {
  list[i] = list.back();
  list.pop_back();
}
// A vortex never keeps the player's vehicle: a car the player got into is let go.
bool isMine(const Entity& e, const Entity& mine) { return !mine.zero() && e == mine; }

// Tornado funnel levels for the Game Effects look: 5 at Radius 5, 15 from 10.
int32_t levelsFor(float radius) {
  // Triples for each 5 units of radius: 7.5 gives 5 * 3^0.5 = 8.66, so 9 levels. Small radii stop
  // at 3 and large ones at 15.
  const long n = std::lround(5 * std::pow(3.0, (2.0 * radius - 10) / 10));
  return (int32_t)std::clamp<long>(n, 3, 15);
}
}  // namespace

// Gives gravity back to what still exists and forgets the whole list. Entities the game has
// removed are just dropped.
void releaseCaught(std::vector<Caught>& list) {
  for (const Caught& c : list)
    if (game::entityExists(c.entity)) setGravity(c.entity, true);
  list.clear();
}

EffectSlot makeSlot(uint32_t effect, float scale) {
  EffectSlot s;
  s.effect = effect;
  s.scale = scale;
  // Random numbers from 0 to 0.999, drawn once per slot. The effect ticks use them as phase, speed
  // and size, so a slot keeps its own path from frame to frame. The effect itself starts at the
  // first placeSlot.
  for (float& r : s.r) r = float(rand() % 1000) / 1000.0f;
  return s;
}

void stopSlot(EffectSlot& slot) {
  // A handle below 1 means no effect is running, so stopping a slot twice does nothing.
  if (slot.handle < 1) return;
  removeEffect(slot.handle);
  // The handle also leaves the shared effects list, which would otherwise keep a number whose
  // effect is gone.
  effects.erase(std::remove(effects.begin(), effects.end(), slot.handle), effects.end());
  slot.handle = 0;
}

void stopSlots(std::vector<EffectSlot>& slots) {
  for (EffectSlot& s : slots) stopSlot(s);
  slots.clear();
}

void placeSlot(EffectSlot& slot, const Vector3& position) {
  if (slot.handle > 0) {
    game::begin(kFxExists);
    game::push(int32_t(slot.handle));
    // An effect the game has ended on its own resets the slot, and the code below starts it again
    // in the same call. A start that gives no handle is tried again at the next call.
    if (!game::readBool(game::call())) stopSlot(slot);
  }
  if (slot.handle < 1)
    slot.handle = startEffectAt(slot.effect, position, slot.scale);
  else
    game::invokeNative(kFxOffsets, int32_t(slot.handle), position, game::makeVector3(0, 0, 0));
}

// Builds a filled circle out of stacked rectangles, since the drawing call used here takes only
// those. It draws nothing if the centre or the edge point can't be projected.
void drawDisc(const Vector3& centre, float radius, const Vector3& right, uint32_t rgba, int strips) {
  float cx, cy, ex, ey;
  if (!game::worldToScreen(centre, &cx, &cy)) return;
  if (!game::worldToScreen(add(centre, right.x * radius, right.y * radius, right.z * radius), &ex, &ey)) return;
  // Half the disc's width on screen, measured from the centre to a point one radius along the
  // camera's right. Discs too small to see are skipped.
  const float l = std::fabs(ex - cx);
  if (l < 0.0005f) return;
  // Screen positions are fractions of width and of height, so the half height needs the aspect
  // ratio or the disc would look squashed.
  const float m = ui::aspect() * l;
  for (int i = 0; i < strips; ++i) {
    // u is the strip's middle from -1 to 1 and a the circle's half width there. With 10 strips the
    // first has u = -0.9 and a = 0.44, so it covers 44% of the full width.
    const float u = (i + 0.5f) * 2 / strips - 1;
    const float a = std::sqrt(std::max(0.0f, 1 - u * u));
    // The extra 0.0005 of height makes neighbouring strips overlap, which hides gaps from
    // rounding.
    ui::drawRect(cx - a * l, cy + u * m - m / strips, 2 * a * l, 2 * m / strips + 0.0005f, rgba);
  }
}

void tickTornado(double now) {
  // Limited to 0.1, so after a pause of 2 a tornado of speed 10 moves on by 1 and not by 20. A
  // clock that steps back counts as 0.
  const float dt = float(std::clamp(now - tornado.prev, 0.0, 0.1));
  tornado.prev = now;
  if (!tornado.on) {
    if (!tornado.caught.empty()) releaseCaught(tornado.caught);
    // Makes the next switch-on go through startTornado again.
    tornado.placed = false;
    return;
  }
  if (!tornado.placed) startTornado();
  Vector3& at = tornado.position;
  const Vector3 me = game::entityCoords(game::playerPed());
  // Movement 0 wanders around the player, 1 follows them and 2 stays where it is.
  if (tornado.movement == 0) {
    if (now >= tornado.nextWander || horizontal(at, tornado.wanderTarget) < 3) {
      // The square root spreads the targets evenly over the circle: a draw of 0.25 gives half the
      // wander distance. Without it they would crowd around the player.
      const float d = std::sqrt(uniform()) * tornado.wander, a = kTwoPi * uniform();
      tornado.wanderTarget = add(me, d * std::cos(a), d * std::sin(a), 0);
      tornado.nextWander = now + 8;
    }
  } else if (tornado.movement == 1) {
    tornado.wanderTarget = me;
  }
  // The tornado's own velocity. It is also added to what it carries further down, so caught things
  // travel along with it.
  float vx = 0, vy = 0;
  if (tornado.movement != 2) {
    const float h = horizontal(at, tornado.wanderTarget);
    // Stops within 1 unit of the target, which avoids dividing by almost nothing and trembling
    // around the point.
    if (h > 1) {
      vx = (tornado.wanderTarget.x - at.x) / h * tornado.speed;
      vy = (tornado.wanderTarget.y - at.y) / h * tornado.speed;
      at.x += dt * vx;
      at.y += dt * vy;
    }
  }
  if (now >= tornado.nextScan) {
    tornado.nextScan = now + 0.1;
    float ground = 0;
    // A ground height more than 60 away is ignored, so one odd reading doesn't make the tornado
    // jump.
    if (game::groundZ(at, &ground) && std::fabs(ground - at.z) <= 60) at.z = ground;
    std::vector<Until>& thrown = tornado.thrown;
    thrown.erase(std::remove_if(thrown.begin(), thrown.end(),
                                [&](const Until& u) { return u.until <= now || !game::entityExists(u.entity); }),
                 thrown.end());
    std::vector<Target> targets = targetsInColumn(at, tornado.radius, 5, tornado.height, tornado.affects);
    // What was just thrown out is taken from the targets until its time is up, or the next scan
    // would catch it straight away.
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [&](const Target& t) {
                                   return std::any_of(thrown.begin(), thrown.end(),
                                                      [&](const Until& u) { return u.entity == t.entity; });
                                 }),
                  targets.end());
    catchTargets(tornado.caught, targets);
  }
  const Entity mine = game::playerVehicle();
  const float radius = tornado.radius, height = tornado.height, spin = tornado.spin;
  std::vector<Caught>& list = tornado.caught;
  // i advances only for entries that stay, as removeAt puts another one in the freed place.
  for (size_t i = 0; i < list.size();) {
    Caught& c = list[i];
    if (!game::entityExists(c.entity)) {
      removeAt(list, i);
      continue;
    }
    if (isMine(c.entity, mine)) {
      setGravity(c.entity, true);
      removeAt(list, i);
      continue;
    }
    const Vector3 p = game::entityCoords(c.entity);
    float d = horizontal(p, at), dx = 1, dy = 0;
    // Close to the axis there is no useful outward direction, so (1, 0) and a distance of 1 stand
    // in and nothing is divided by almost zero.
    if (d < 0.3f)
      d = 1;
    else
      dx = (p.x - at.x) / d, dy = (p.y - at.y) / d;
    const float h = p.z - at.z;
    // Above the top it is flung outward at 0.8 of the spin, with 4 upward, and gets its gravity
    // back. It can't be caught again for 4.
    if (h > height) {
      setVelocity(c.entity, game::makeVector3(0.8f * spin * dx, 0.8f * spin * dy, 4));
      tornado.thrown.push_back({c.entity, now + 4});
      setGravity(c.entity, true);
      removeAt(list, i);
      continue;
    }
    // The limit lies well outside the radius used for catching, so something at the edge isn't
    // caught and dropped by turns.
    if (d > 1.6f * radius) {
      setGravity(c.entity, true);
      removeAt(list, i);
      continue;
    }
    const float f = std::clamp(h / std::max(1.0f, height), 0.0f, 1.0f);
    // The funnel is a quarter of the radius wide at the ground and 0.85 of it at the top.
    const float funnel = (0.25f + 0.6f * f) * radius;
    // Pulls toward the funnel's wall from either side, by at most half the spin. With radius 20,
    // halfway up, the wall is at 11: something at 15 gets (11 - 15) * 1.5 = -6, which is inward.
    const float r = std::clamp((funnel - d) * 1.5f, -spin / 2, spin / 2);
    // The sum of four parts: in or out along (dx, dy), around along (-dy, dx) at the spin, the
    // tornado's own movement and the lift.
    carry(c, game::makeVector3(r * dx - spin * dy + vx, r * dy + spin * dx + vy, tornado.lift), now);
    ++i;
  }
}

void tickTornadoEffects(double now) {
  if (!tornado.on || !tornado.placed || tornado.look != 0) {
    stopSlots(tornado.slots);
    return;
  }
  const int32_t n = levelsFor(tornado.radius);
  // A different level count needs a different number of slots, so they are all stopped and built
  // again. Other changes of radius just move them.
  if (!tornado.slots.empty() && tornado.slotLevels != n) stopSlots(tornado.slots);
  if (tornado.slots.empty()) {
    // Four smoke effects per level. i % 4 picks the height, from 0.04 to 0.9 of the funnel, and
    // the scale grows with it from 2.06 to 3.35. The dirt effect has to be added last, as the end
    // of this function finds it with back().
    for (int i = 0; i < 4 * n; ++i)
      tornado.slots.push_back(makeSlot(smokeFx(), ((i % 4) * 0.86f / 3 + 0.04f) * 1.5f + 2));
    tornado.slots.push_back(makeSlot(dirtFx(), std::max(tornado.radius * 0.125f, 1.0f)));
    tornado.slotLevels = n;
  }
  const Vector3& at = tornado.position;
  const float radius = tornado.radius, height = tornado.height, t = float(now);
  for (int j = 0; j < 4 * n; ++j) {
    const float v = (j % 4) * 0.86f / 3 + 0.04f;
    // The same funnel shape as in tickTornado, so the smoke runs where the caught things fly.
    const float w = (0.6f * v + 0.25f) * radius;
    // Spin divided by the ring's width gives the angle per time, so the narrow lower smoke turns
    // faster than the wide upper smoke. The divisor is at least 1 to keep thin funnels from
    // spinning wildly.
    const float b = tornado.spin * t / std::max(1.0f, w) + (j / 4) * kTwoPi / n + 2 * v;
    // Each effect bobs around its own height, at least 1 above the tornado's base.
    const float z =
        std::max(1.0f,
                 std::sin((j / 4) * 2.399963f + 1.3f * t + 1.1f * (j % 4)) * (height * 0.86f / 3) * 0.5f + height * v) +
        at.z;
    const float sway = std::sin(3 * v + 0.9f * t) * radius * 0.12f * v;
    placeSlot(tornado.slots[j], game::makeVector3(at.x + w * std::cos(b) + sway, at.y + w * std::sin(b), z));
  }
  placeSlot(tornado.slots.back(), add(at, 0, 0, 0.5f));
}

void drawTornado(double now) {
  if (!tornado.on || !tornado.placed || tornado.look != 1 || ui::hudHidden()) return;
  // Time moves in steps of a tenth, so the drawn shape changes ten times per unit and holds still
  // between.
  const float t = std::floor(10 * float(now)) / 10;
  const Vector3 right = cameraRight();
  const Vector3& at = tornado.position;
  const float radius = tornado.radius, height = tornado.height;
  bool had = false;
  float lastX = 0, lastY = 0, lastW = 0;
  for (int k = 0; k <= 28; ++k) {
    const float l = k / 28.0f;
    const float ring = (0.6f * l + 0.25f) * radius;
    const float sway = std::sin(3 * l + 0.9f * t) * radius * 0.12f * l;
    const Vector3 c = add(at, right.x * sway, right.y * sway, height * l);
    float cx, cy, ex, ey;
    const bool seen = game::worldToScreen(c, &cx, &cy) &&
                      game::worldToScreen(add(c, right.x * ring, right.y * ring, right.z * ring), &ex, &ey);
    const float width = std::fabs(ex - cx);
    if (seen && had) {
      // lastW and width are half widths, so their plain sum is the average full width: 0.02 and
      // 0.03 give a band 0.05 wide. Three bands of 100%, 55% and 20% lie on top of each other to
      // build up the middle.
      const float avg = (width + lastW), x = (cx + lastX) / 2;
      const float top = std::min(cy, lastY), h = std::fabs(cy - lastY) + 0.0008f;
      ui::drawRect(x - avg / 2, top, avg, h, 0x8C857848u);
      ui::drawRect(x - avg * 0.55f / 2, top, avg * 0.55f, h, 0x5E585040u);
      ui::drawRect(x - avg * 0.2f / 2, top, avg * 0.2f, h, 0x3E3A3538u);
    }
    // A band joins two neighbouring rings, so it needs both on screen. After a hidden ring the
    // next one only sets the starting point.
    had = seen;
    lastX = cx, lastY = cy, lastW = width;
  }
  // Five arms of 26 specks, a fifth of a turn apart and twisted by up to about 7 radians on the
  // way up. The specks grow from 3 pixels to almost 6.
  for (int s = 0; s < 5; ++s)
    for (int j = 0; j < 26; ++j) {
      const float a = j / 26.0f;
      const float r = (0.6f * a + 0.25f) * radius;
      const float angle = tornado.spin * t / std::max(1.0f, r) + s * 1.2566f + 7 * a;
      const float sway = std::sin(3 * a + 0.9f * t) * radius * 0.12f * a;
      const Vector3 p = game::makeVector3(at.x + r * std::cos(angle) + right.x * sway,
                                          at.y + r * std::sin(angle) + right.y * sway, at.z + height * a);
      float sx, sy;
      if (!game::worldToScreen(p, &sx, &sy)) continue;
      const float w = ui::pxToX(3 * a + 3), h = ui::pxToY(3 * a + 3);
      ui::drawRect(sx - w / 2, sy - h / 2, w, h, 0xC8C0B070u);
    }
  // Three faint discs at 1, 2 and 3 above the base, with 0.9, 0.7 and 0.5 of the radius, stand for
  // the dust at the foot.
  for (int k = 0; k < 3; ++k) drawDisc(add(at, 0, 0, 1.0f + k), (0.9f - 0.2f * k) * radius, right, 0x9A8C7830u, 10);
}

void openHole() {
  Vector3 point{};
  // If the aim hits nothing within 300, the point is 40 ahead of the camera, brought down to the
  // ground when that is within 60 of the player's height. The hole then hangs its set height above
  // the point.
  if (!aimProbe(300, &point, nullptr)) {
    const Vector3 c = cameraPosition(), d = cameraDirection();
    point = add(c, 40 * d.x, 40 * d.y, 40 * d.z);
    const float z = game::entityCoords(game::playerPed()).z;
    float ground = 0;
    if (game::groundZ(point, &ground) && std::fabs(ground - z) <= 60) point.z = ground;
  }
  hole.centre = add(point, 0, 0, hole.height);
  hole.placed = true;
  // Switches the hole on as well, so it can be called directly to open one and by tickHole when
  // the hole is on but has no place yet.
  hole.on = true;
}

void tickHole(double now) {
  if (!hole.on) {
    if (!hole.caught.empty()) releaseCaught(hole.caught);
    hole.placed = false;
    return;
  }
  if (!hole.placed) openHole();
  const Vector3& c = hole.centre;
  const float reach = hole.reach;
  if (now >= hole.nextScan) {
    hole.nextScan = now + 0.1;
    catchTargets(hole.caught, targetsInColumn(c, reach, reach, reach, hole.affects));
  }
  const Entity mine = game::playerVehicle();
  std::vector<Caught>& list = hole.caught;
  for (size_t i = 0; i < list.size();) {
    Caught& k = list[i];
    if (!game::entityExists(k.entity)) {
      removeAt(list, i);
      continue;
    }
    if (isMine(k.entity, mine)) {
      setGravity(k.entity, true);
      removeAt(list, i);
      continue;
    }
    const Vector3 p = game::entityCoords(k.entity);
    const float bx = c.x - p.x, by = c.y - p.y, bz = c.z - p.z;
    const float e = std::sqrt(bx * bx + by * by + bz * bz);
    // Let go at 1.3 times the reach used for catching: with reach 20, things are caught up to 20
    // and lost beyond 26.
    if (e > 1.3f * reach) {
      setGravity(k.entity, true);
      removeAt(list, i);
      continue;
    }
    if (e >= hole.core) {
      // The pull grows toward the centre. With pull 30 and reach 20 it is 0.4 * 30 + 2 = 14 at the
      // edge and 0.7 * 30 + 2 = 23 at half way. Past the reach it stays at the edge value.
      const float f = ((1 - std::min(e / reach, 1.0f)) * 0.6f + 0.4f) * hole.pull + 2;
      const float s = hole.swirl;
      // The inward speed f plus a sideways part, s times as strong, turned by 90 degrees in the
      // flat plane. Height gets just the inward part.
      carry(k, game::makeVector3(f * bx / e - s * f * by / e, s * f * bx / e + f * by / e, f * bz / e), now);
      ++i;
      continue;
    }
    game::begin(kIsMission);
    game::push(k.entity);
    // With swallowing off everything in the core is held. With it on, mission entities are still
    // held unless the menu spawned them, so what a mission needs isn't deleted.
    const bool keep = !hole.swallow || (game::readBool(game::call()) && !game::isMenuSpawned(k.entity));
    if (keep) {
      setGravity(k.entity, false);
      // The velocity is the remaining offset to the centre, so a held thing slows down as it gets
      // there and then stays.
      setVelocity(k.entity, game::makeVector3(bx, by, bz));
      ++i;
      continue;
    }
    // Never swallowed: what became the player's own while it was held.
    if (game::isSpared(k.entity)) {
      setGravity(k.entity, true);
      removeAt(list, i);
      continue;
    }
    // Copied first, as removeAt overwrites the entry. It leaves the list even if the deletion
    // fails, but only a success is counted.
    Entity gone = k.entity;
    if (game::deleteEntity(gone)) ++hole.swallowed;
    removeAt(list, i);
  }
}

void tickHoleEffects(double now) {
  if (!hole.on || !hole.placed || hole.look != 0) {
    stopSlots(hole.slots);
    return;
  }
  const float core = hole.core;
  std::vector<EffectSlot>& slots = hole.slots;
  // The order matters, as the loops below find slots by index: 0 to 7 smoke around the core, 8 to
  // 17 the ring, 18 and 19 the centre, 20 to 25 the sparks. A slot added or moved here needs the
  // same change there.
  if (slots.empty()) {
    for (int i = 0; i < 8; ++i) slots.push_back(makeSlot(smokeFx(), 0.4f * core + 1.5f));
    for (int i = 0; i < 10; ++i) slots.push_back(i % 3 == 2 ? makeSlot(sparksFx(), 1.5f) : makeSlot(smokeFx(), 2));
    slots.push_back(makeSlot(crackleFx(), 0.3f * core + 1));
    slots.push_back(makeSlot(burstFx(), 0.3f * core + 1));
    for (int k = 0; k < 6; ++k) slots.push_back(makeSlot(k % 2 ? burstFx() : sparksFx(), 2.5f));
  }
  const Vector3& c = hole.centre;
  const float t = float(now), pi = kTwoPi / 2;
  for (int i = 0; i < 8; ++i) {
    const float* r = slots[i].r;
    const float a = (3 * r[1] + 4) * t + kTwoPi * r[2], v = pi * r[3], w = (0.3f * r[0] + 0.4f) * core;
    const float h = kTwoPi * r[0];
    // A circle of radius w, tilted by v and then turned by h around the vertical axis. The smoke
    // stays w from the centre, between 0.4 and 0.7 of the core.
    const float A = w * std::cos(a), B = w * std::sin(a), C = B * std::cos(v);
    placeSlot(slots[i], add(c, A * std::cos(h) - C * std::sin(h), A * std::sin(h) + C * std::cos(h), B * std::sin(v)));
  }
  const float ring = 2.5f * core + 2;
  for (int i = 0; i < 10; ++i) {
    const float* r = slots[8 + i].r;
    // Each ring effect has its own distance, 0.75 to 1.25 of the ring. With core 2 the ring is 7,
    // so they lie between 5.25 and 8.75. Dividing by q in the next line makes the inner ones go
    // round faster.
    const float q = (0.5f * r[0] + 0.75f) * ring;
    const float u = kTwoPi * i / 10 + 2.2f * t * ring / q + r[1];
    placeSlot(slots[8 + i], add(c, q * std::cos(u), q * std::sin(u), 0.6f * std::sin(2 * u + t + 6.28f * r[2])));
  }
  placeSlot(slots[18], c);
  placeSlot(slots[19], c);
  for (int k = 0; k < 6; ++k) {
    const float* r = slots[20 + k].r;
    // The angle v is fixed per slot between -1.2 and 1.2 radians and b turns with time, so the
    // sparks circle just outside the core at 1.1 of its radius.
    const float v = (r[1] - 0.5f) * 2.4f, b = (r[0] + 0.6f) * t + kTwoPi * k / 6, s = 1.1f * core;
    placeSlot(slots[20 + k], add(c, std::cos(v) * std::cos(b) * s, std::cos(v) * std::sin(b) * s, std::sin(v) * s));
  }
  // The product of two sines makes an uneven flicker between half and full strength, 125 to 250.
  // The range grows with the core: 31 for a core of 2.
  game::invokeNative(kDrawLight, c, int32_t(150), int32_t(60), int32_t(255), 8 * core + 15,
                     (0.25f * std::sin(23 * t) * std::sin(7 * t) + 0.75f) * 250);
}

void drawHole(double now) {
  if (!hole.on || !hole.placed || hole.look != 1 || ui::hudHidden()) return;
  const Vector3 right = cameraRight();
  const Vector3 camera = cameraPosition();
  const Vector3& c = hole.centre;
  const float spin = float(now), centreDistance = game::distance(c, camera);
  // The view holds pointers to these locals, so it is good just until this function returns.
  const RingView view{&spin, &camera, &centreDistance};
  const float core = hole.core;
  drawDisc(c, 3.2f * core, right, 0x6A2CA022u, 20);
  drawDisc(c, 2.3f * core, right, 0xC0602A30u, 20);
  // The ring passes lie on both sides of the dark discs in drawing order: the core covers the
  // first pass, and the second is drawn over the core.
  drawHoleRings(view, false);
  drawDisc(c, 1.08f * core, right, 0x00000060u, 24);
  drawDisc(c, core, right, 0x000000FAu, 24);
  drawHoleRings(view, true);
}

}  // namespace sandbox
