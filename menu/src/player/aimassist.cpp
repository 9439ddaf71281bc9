// Aim assist: the candidate scan, the lock, the shots and their follow-up,
// the page and the circle and lock indicator drawn over the game.
#include "player/aimassist.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "player/bodyguards.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "spawner/spooner.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/overlaywindow.h"
#include "ui/tick.h"

namespace aimassist {

// Sends the player's shots to the ped nearest the crosshair inside a screen circle. tick drives
// it: it settles earlier bullets, rescans for candidates four times a second, then has choose pick
// a lock when the player shoots or when an indicator is switched on. shoot either calls directHit
// at once or fires a bullet and queues a PendingShot, and tick falls back to directHit if that
// bullet took no health. draw only reads the state, so it shows what the last tick left behind.
int mode = 0, aimPart = 0, targetFilter = 1, fovRadius = 12, maxDistance = 100, damage = 100;
bool lineOfSight = true, showCircle = true, showLock = true;

namespace {
using engine::Vector3;

// The pending cap limits the follow-up, not the shooting: with 16 shots waiting, a further bullet
// is still fired but its result isn't checked.
constexpr size_t kMostCandidates = 64, kMostPending = 16, kMostExcluded = 128;
constexpr float kTwoPi = 6.2831853f;

Lock g_lock;
// g_previous holds the last scan's list only while scan runs, so that consider can reuse its
// entries; it is empty the rest of the time.
std::vector<Candidate> g_candidates, g_previous;
std::vector<PendingShot> g_pending;
std::vector<Entity> g_excluded;
uint32_t g_weapon = 0;
bool g_holdingGun = false;
// Times in seconds. resetState zeroes the scan, lock and shot timers so work resumes at once, but
// leaves the log timers running so that pausing doesn't let repeated messages through.
double g_nextScan = 0, g_nextLockUpdate = 0, g_nextShot = 0, g_nextNobodyLog = 0, g_nextMissLog = 0,
       g_nextExclusionClear = 0;
bool g_losLogged = false, g_firstShotLogged = false;
// The scan's context for consider.
Entity g_story;
// scan must set these before it calls consider with the distance test on.
Vector3 g_p{0, 0, 0};
float g_limit = 0;

// Metres added to the ped's position, for the head or the chest. follow and choose must both use
// it, or the lock would jump between picks.
float aimHeight() { return aimPart == 0 ? 0.62f : 0.22f; }
float dist3(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
bool inList(const std::vector<Entity>& l, const Entity& e) { return std::find(l.begin(), l.end(), e) != l.end(); }
bool isCandidate(const Entity& e) {
  for (const Candidate& c : g_candidates)
    if (c.ped == e) return true;
  return false;
}
bool pausedByOthers() { return freecam::isActive() || noclip::isActive() || spooner::isActive(); }
void clearLock() { g_lock = Lock{}; }

// Adds a ped unless the list is full or it is empty, the player, the story character, already
// listed, excluded or dead. distanceTest is for peds found around another ped, since those may lie
// out of the player's range.
void consider(const Entity& ped, const Entity& P, bool distanceTest) {
  if (g_candidates.size() >= kMostCandidates || ped.zero() || ped == P || ped == g_story || isCandidate(ped) ||
      inList(g_excluded, ped))
    return;
  if (distanceTest && (!engine::entityExists(ped) || dist3(engine::entityCoords(ped), g_p) > g_limit)) return;
  if (engine::isDead(ped)) return;
  for (const Candidate& c : g_previous)
    if (c.ped == ped) {
      // A ped from the last scan keeps its entry, which saves the model lookup and the human test.
      // The dead check comes first, so a ped that died since then isn't carried over.
      g_candidates.push_back(c);
      return;
    }
  const uint64_t key = engine::entityModel(ped);
  const models::Model* rec = models::find(1, key);
  // Catches animals two ways: by the game's human test and by a category that starts with
  // "Animals". A human whose model isn't in the table still passes, but can't count as police or
  // gang.
  if (!engine::isHuman(ped) || (rec && rec->category.rfind("Animals", 0) == 0)) {
    if (g_excluded.size() < kMostExcluded) g_excluded.push_back(ped);
    return;
  }
  g_candidates.push_back({ped, key, rec && isPoliceOrGangCategory(rec->category)});
}

// Follows the lock between picks; clears it when it leaves the circle.
void follow(const Entity& P) {
  const Vector3 T = engine::entityCoords(g_lock.ped);
  const float d = dist3(T, engine::entityCoords(P));
  const Vector3 aim{T.x, T.y, T.z + aimHeight()};
  float sx = 0, sy = 0;
  // Beyond maxDistance the projection is skipped and sx and sy stay 0, so they mean nothing unless
  // on is true.
  const bool on = d <= (float)maxDistance && engine::worldToScreen(aim, &sx, &sy);
  const float off = on ? screenOffset(sx, sy) : 0;
  if (!on || off > (float)fovRadius * 0.01f) {
    clearLock();
    // Makes the pick due now, so the next tick looks for a new target and doesn't wait out the
    // rest of the 1/15 second.
    g_nextLockUpdate = 0;
    return;
  }
  g_lock.screenX = sx, g_lock.screenY = sy;
  g_lock.distance = d;
  g_lock.offset = off;
  g_lock.aim[0] = aim.x, g_lock.aim[1] = aim.y, g_lock.aim[2] = aim.z;
}
}  // namespace

const Lock& lock() { return g_lock; }
const std::vector<Candidate>& candidates() { return g_candidates; }
const std::vector<PendingShot>& pending() { return g_pending; }
bool holdingGun() { return g_holdingGun; }

// Compares the whole text, case included, so these names must match the model table's categories
// exactly.
bool isPoliceOrGangCategory(const std::string& c) {
  static const char* const kCategories[] = {"Police & Law",          "SWAT & Tactical", "Military & Coast Guard",
                                            "Security & Guards",     "Gangs",           "Criminals & Prisoners"};
  for (const char* k : kCategories)
    if (c == k) return true;
  return false;
}

float screenOffset(float x, float y) {
  // Scales x by the aspect ratio so the circle is round on screen. At 16:9, the point (0.6, 0.5)
  // is 0.1 * 1.78 = 0.178 from the centre, outside the 0.12 limit of a fovRadius of 12.
  const float dx = (x - 0.5f) * ui::aspect(), dy = y - 0.5f;
  return std::sqrt(dx * dx + dy * dy);
}

// Drops everything tied to the current peds but keeps the settings. Pending shots go too, so a
// bullet in flight gets no follow-up after a mode change or a pause.
void resetState() {
  clearLock();
  g_pending.clear();
  g_candidates.clear();
  g_previous.clear();
  g_excluded.clear();
  g_holdingGun = false;
  g_weapon = 0;
  g_nextShot = g_nextLockUpdate = g_nextScan = 0;
}

void turnOff() {
  mode = 0;
  resetState();
}

std::string lockedText() {
  if (g_lock.ped.zero()) return i18n::tr("None");
  return util::format(i18n::tr("%.0f m  %s").c_str(), g_lock.distance, peds::modelName(g_lock.modelKey).c_str());
}

// Rebuilds the candidates and notes the held weapon, which shoot uses until the next scan. Without
// a gun both lists end up empty.
void scan(double now, const Entity& P) {
  g_weapon = engine::currentWeapon(P);
  g_holdingGun = engine::isGun(g_weapon);
  g_previous.swap(g_candidates);
  g_candidates.clear();
  if (g_holdingGun) {
    // Exclusions last about five seconds, so a ped turned down once is looked at again later.
    if (now >= g_nextExclusionClear) {
      g_excluded.clear();
      g_nextExclusionClear = now + 5;
    }
    g_story = game::storyCharacterPed();
    g_p = engine::entityCoords(P);
    // The 15 metres of slack keep peds just out of range on the list, ready if they come closer
    // before the next scan. choose applies the exact maxDistance.
    g_limit = (float)maxDistance + 15.0f;
    const std::vector<Entity> around = engine::nearbyPeds((float)maxDistance, 64);
    for (const Entity& e : around) consider(e, P, false);
    // In a crowd, also looks around the last four peds found, to reach beyond the first list. With
    // 12 peds those are indices 8 to 11; the test for 12 also keeps size() - 4 from wrapping below
    // zero.
    if (around.size() >= 12)
      for (size_t i = around.size() - 4; i < around.size() && g_candidates.size() < kMostCandidates; ++i)
        for (const Entity& e : engine::pedsNear(around[i], 16)) consider(e, P, true);
  }
  g_previous.clear();
}

// Returns the best target or an empty Lock, and leaves g_lock for the caller to set. Distance and
// circle tests run on all candidates first; the remaining game queries then run nearest first and
// stop at the first ped that passes.
Lock choose(const Entity& P, const Vector3& cam) {
  if (!g_holdingGun || g_candidates.empty()) return Lock{};
  const Vector3 p = engine::entityCoords(P);
  std::vector<Lock> kept;
  for (const Candidate& c : g_candidates) {
    const Vector3 T = engine::entityCoords(c.ped);
    const float d = dist3(T, p);
    if (d > (float)maxDistance) continue;
    const Vector3 aim{T.x, T.y, T.z + aimHeight()};
    float sx = 0, sy = 0;
    if (!engine::worldToScreen(aim, &sx, &sy)) continue;
    const float off = screenOffset(sx, sy);
    if (off > (float)fovRadius * 0.01f) continue;
    Lock l;
    l.ped = c.ped;
    l.modelKey = c.modelKey;
    l.policeOrGang = c.policeOrGang;
    l.aim[0] = aim.x, l.aim[1] = aim.y, l.aim[2] = aim.z;
    l.screenX = sx, l.screenY = sy;
    l.distance = d;
    l.offset = off;
    kept.push_back(l);
  }
  const Entity current = g_lock.ped;
  // On equal offsets the current target sorts first, so the lock doesn't flip between two peds at
  // the same spot. The fields must stay a strict ordering, as std::sort requires.
  std::sort(kept.begin(), kept.end(), [&](const Lock& a, const Lock& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.ped == current && b.ped != current;
  });
  const bool inVehicle = engine::isInAnyVehicle(P);
  const Entity pv = inVehicle ? engine::playerVehicle() : Entity{};
  int probes = 0;
  for (const Lock& l : kept) {
    if (!engine::entityExists(l.ped) || engine::isDead(l.ped) || bodyguards::isGuard(l.ped)) continue;
    // Leaves out people riding in the player's own vehicle.
    if (!pv.zero() && engine::isInAnyVehicle(l.ped) && engine::vehicleOf(l.ped) == pv) continue;
    // With filter 1 a police or gang ped passes without fighting; others must be in combat with
    // the player. Filter 0 demands combat of everyone, and filter 2 skips both tests.
    if (targetFilter == 1 && !l.policeOrGang && !engine::isInCombatWith(l.ped, P)) continue;
    if (targetFilter == 0 && !engine::isInCombatWith(l.ped, P)) continue;
    if (!lineOfSight) return l;
    // Limits the cost to three line-of-sight probes. Peds dropped by the tests above use none up;
    // the fourth one to get here ends the search with no target, even if it might be visible.
    if (++probes >= 4) return Lock{};
    const Vector3 aim{l.aim[0], l.aim[1], l.aim[2]};
    Vector3 hit{0, 0, 0};
    Entity hitEntity;
    const int r = engine::lineOfSight(cam, aim, inVehicle ? pv : P, &hit, &hitEntity);
    if (r == 1) return l;
    if (r == 2) {
      // A hit still counts as a clear view if it struck the ped itself or ended within 0.65 m of
      // the aim point. The next test allows the vehicle the ped sits in, which would otherwise
      // shield everyone inside it.
      if (hitEntity == l.ped || dist3(hit, aim) <= 0.65f) return l;
      if (engine::isInAnyVehicle(l.ped) && hitEntity == engine::vehicleOf(l.ped)) return l;
      continue;
    }
    // Any other result counts as no answer. The ped is then accepted, as refusing would leave the
    // aim assist without targets, and the log says so once.
    if (!g_losLogged) {
      g_losLogged = true;
      util::log("aim assist: the game gave no line-of-sight answer; targets aren't checked for walls");
    }
    return l;
  }
  return Lock{};
}

// Takes health straight off, for a direct-hit shot or for a bullet that did nothing. health is the
// target's health now, which for a bullet may differ from shot.healthBefore.
void directHit(const Entity& P, const PendingShot& shot, int health, bool fromBullet) {
  // Stops at zero: 150 health less 200 damage gives 0, which counts as a kill, pushes the body
  // along the shot and releases the lock.
  const int newHealth = health > shot.damage ? health - shot.damage : 0;
  engine::setEntityHealth(shot.target, newHealth, P);
  if (newHealth == 0) {
    engine::applyForce(shot.target, {shot.dir[0] * 6, shot.dir[1] * 6, shot.dir[2] * 2 + 1.5f});
    if (shot.target == g_lock.ped) clearLock();
  }
  if (!fromBullet) return;
  // Lowers the baseline of other bullets waiting on this target, or the health taken here would
  // pass for their hit. Two shots at 200 health with 100 damage: the first check leaves 100, the
  // second's baseline drops to 100, and at 100 health it still counts as a miss.
  for (PendingShot& s : g_pending)
    if (s.target == shot.target) s.healthBefore -= health - newHealth;
  const double t = util::now();
  if (t >= g_nextMissLog) {
    util::log("aim assist: a bullet (weapon %08X) didn't hurt its target; %d health taken instead (%d -> %d)",
              (unsigned)shot.weapon, health - newHealth, health, newHealth);
    g_nextMissLog = t + 5;
  }
}

void shoot(double now, const Entity& P, const Vector3& cam) {
  // Set before the lock is tested, so shots at nobody are held to one per 0.05 seconds too.
  g_nextShot = now + 0.05;
  if (g_lock.ped.zero()) {
    if (now >= g_nextNobodyLog) {
      util::log("aim assist: a shot with nobody locked (%d people around, filter %d, circle %d%%, line of sight %s)",
                (int)g_candidates.size(), targetFilter, fovRadius, lineOfSight ? "on" : "off");
      g_nextNobodyLog = now + 10;
    }
    return;
  }
  const Vector3 A{g_lock.aim[0], g_lock.aim[1], g_lock.aim[2]};
  const Vector3 v{A.x - cam.x, A.y - cam.y, A.z - cam.z};
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  PendingShot shot;
  shot.target = g_lock.ped;
  shot.weapon = g_weapon;
  // If the camera is at the aim point there is no direction to normalise, and the default of (0,
  // 1, 0) stays.
  if (len > 0.001f && std::isfinite(len)) {
    shot.dir[0] = v.x / len, shot.dir[1] = v.y / len, shot.dir[2] = v.z / len;
  }
  // Must be read before the bullet is fired, as the follow-up compares against it.
  shot.healthBefore = engine::entityHealth(shot.target);
  shot.damage = aimPart == 0 ? 2 * damage : damage;
  shot.checkTime = now + 0.15;
  if (!g_firstShotLogged) {
    g_firstShotLogged = true;
    util::log("aim assist: first shot this session (%s, weapon %08X, %.0f m)", mode == 2 ? "direct hit" : "bullet",
              (unsigned)g_weapon, g_lock.distance);
  }
  if (mode == 2) {
    directHit(P, shot, shot.healthBefore, false);
    return;
  }
  const float* d = shot.dir;
  // The bullet starts 0.6 m before the aim point and ends 1.2 m past it, so what stands between
  // the camera and the target isn't on its path. With the direction (0, 1, 0) and an aim y of 10
  // it runs from 9.4 to 11.2.
  engine::shootBullet({A.x - 0.6f * d[0], A.y - 0.6f * d[1], A.z - 0.6f * d[2]},
                      {A.x + 1.2f * d[0], A.y + 1.2f * d[1], A.z + 1.2f * d[2]}, shot.damage, g_weapon, P);
  if (g_pending.size() < kMostPending) g_pending.push_back(shot);
}

void tick(double now) {
  if (mode == 0) return;
  const Entity P = engine::playerPed();
  // Stops the work while another mode has control or the player is dead. The reset is skipped once
  // the lists and the lock are empty, so a long pause doesn't repeat it on every tick.
  if (pausedByOthers() || !engine::entityExists(P) || engine::isDead(P)) {
    if (!g_candidates.empty() || !g_lock.ped.zero() || !g_pending.empty()) resetState();
    return;
  }
  // Runs before the gun check, so bullets are settled even if the weapon has been put away. i
  // moves on only past shots that stay, since erase slides the next one into its place.
  for (size_t i = 0; i < g_pending.size();) {
    if (g_pending[i].checkTime > now) {
      ++i;
      continue;
    }
    // A copy, because the erase below would leave a reference pointing at another shot.
    const PendingShot shot = g_pending[i];
    g_pending.erase(g_pending.begin() + (ptrdiff_t)i);
    if (!engine::entityExists(shot.target) || engine::isDead(shot.target)) continue;
    const int health = engine::entityHealth(shot.target);
    // Health that hasn't dropped since the shot means the bullet missed or did no damage. Any drop
    // counts as a hit, whatever its cause.
    if (health >= shot.healthBefore) directHit(P, shot, health, true);
  }
  if (now >= g_nextScan) {
    scan(now, P);
    g_nextScan = now + 0.25;
  }
  if (!g_holdingGun) {
    clearLock();
    return;
  }
  if (!ui::isOpen() && now >= g_nextShot && engine::playerIsShooting()) {
    const Vector3 cam = engine::gameplayCamCoord();
    // Picks afresh for the shot and doesn't trust a lock up to 1/15 second old. This also makes
    // shots work with both indicators off, when no lock is kept between them.
    g_lock = choose(P, cam);
    g_nextLockUpdate = now + 1.0 / 15.0;
    shoot(now, P, cam);
  } else if (showCircle || showLock) {
    if (now >= g_nextLockUpdate) {
      g_lock = choose(P, engine::gameplayCamCoord());
      g_nextLockUpdate = now + 1.0 / 15.0;
    } else if (!g_lock.ped.zero()) {
      follow(P);
    }
  } else {
    clearLock();
  }
}

// Spaces the dots about three dot widths apart, within 32 to 96. With a dot of 0.0018, a radius of
// 0.12 gives 139 and is cut to 96; a radius of 0.03 gives 34.
int circleDots() {
  const float r = (float)fovRadius * 0.01f;
  const float dot = std::max(0.0018f, ui::pxToY(1.5f));
  int n = (int)(r * kTwoPi / (3.0f * dot));
  return n < 32 ? 32 : n > 96 ? 96 : n;
}

void draw() {
  if (mode == 0 || !g_holdingGun || ui::hudHidden() || pausedByOthers()) return;
  const float a = ui::aspect();
  if (showCircle) {
    const float r = (float)fovRadius * 0.01f;
    const float dot = std::max(0.0018f, ui::pxToY(1.5f));
    const int n = circleDots();
    const uint32_t colour = g_lock.ped.zero() ? 0xE1E8EF68u : 0x91DDC695u;
    const float step = kTwoPi / (float)n, c = std::cos(step), s = std::sin(step);
    float x = r, y = 0;
    for (int i = 0; i < n; ++i) {
      ui::drawRect(0.5f + x / a - dot / (2 * a), 0.5f + y - dot / 2, dot / a, dot, colour);
      // Turns the point by one step, so the sine and cosine are worked out once and not per dot. x
      // and y are in screen heights; dividing x by the aspect turns it into a share of the width.
      const float nx = x * c - y * s, ny = x * s + y * c;
      x = nx, y = ny;
    }
  }
  if (showLock && !g_lock.ped.zero()) {
    const float sx = g_lock.screenX, sy = g_lock.screenY;
    const float h = std::max(0.0045f, ui::pxToY(4)), line = std::max(0.0012f, ui::pxToY(1));
    if (g_lock.offset > 1.5f * h) {
      const float l = 1 - 1.5f * h / g_lock.offset;
      for (int i = 1; i <= 12; ++i) {
        const float f = (float)i * l / 13;
        ui::drawRect(0.5f + (sx - 0.5f) * f - line / (2 * a), 0.5f + (sy - 0.5f) * f - line / 2, line / a, line,
                     0x91DDC678u);
      }
    }
    const uint32_t box = 0x91DDC6E8u;
    ui::drawRect(sx - h / a, sy - h, 2 * h / a, line, box);
    ui::drawRect(sx - h / a, sy + h - line, 2 * h / a, line, box);
    // The sides start below the top edge and end above the bottom one, so the corners aren't
    // painted twice.
    ui::drawRect(sx - h / a, sy - h + line, line / a, 2 * h - 2 * line, box);
    ui::drawRect(sx - h / a + (2 * h - line) / a, sy - h + line, line / a, 2 * h - 2 * line, box);
  }
}

// The controls point straight at the settings, so a change counts from the next tick. The order of
// each list's options is its stored value: tick and shoot test these numbers, so options can't be
// reordered alone.
int32_t registerPage() {
  const int32_t index = ui::addPage("Aim Assist", "");
  ui::Menu& m = ui::page(index);
  m.sinceVersion = "0.12.1";
  m.addList("Mode", &mode, {"Off", "Silent Aim (Bullet)", "Silent Aim (Direct Hit)"},
            "Your shots hit the person nearest the crosshair inside the circle. Bullet fires a real bullet at them; "
            "Direct Hit takes the damage straight off.",
            resetState);
  m.addList("Aim Part", &aimPart, {"Head", "Chest"}, "Where the shots go. Head shots deal double damage.", nullptr);
  m.addList("Target Filter", &targetFilter, {"Hostile Only", "Hostile, Police & Gangs", "All Living Peds"},
            "Who it can lock on to: people fighting you, also police and gangs, or anyone. Never you, your guards, "
            "your passengers or animals.",
            nullptr);
  m.addInt("FOV Radius", &fovRadius, 3, 35, 1, "%d%%", "The circle around your crosshair, as a share of the screen's height.",
           nullptr);
  m.addInt("Max Distance", &maxDistance, 20, 300, 10, "%d m", "The farthest a target can be from you.", nullptr);
  m.addInt("Damage", &damage, 20, 500, 20, "%d",
           "Damage per shot: the bullet's damage in Bullet mode, the health taken in Direct Hit mode.", nullptr);
  m.addToggle("Line-of-Sight Check", &lineOfSight,
              "Only people you can see: the three nearest the crosshair are checked for walls.", nullptr);
  m.addToggle("Show FOV Circle", &showCircle, "The circle around your crosshair, while you hold a gun.", nullptr);
  m.addToggle("Show Lock Indicator", &showLock, "A box on the aim point and a dotted line to it.", nullptr);
  m.addInfo("Locked Target", "Who your shots go to now, and how far away.", lockedText);
  return index;
}

void tickStep(double now, float) { tick(now); }
void drawStep(double, float) { draw(); }

void resetForTests() {
  resetState();
  // These defaults repeat the initial values at the top and have to change with them.
  mode = 0, aimPart = 0, targetFilter = 1, fovRadius = 12, maxDistance = 100, damage = 100;
  lineOfSight = showCircle = showLock = true;
  g_nextNobodyLog = g_nextMissLog = g_nextExclusionClear = 0;
  g_losLogged = g_firstShotLogged = false;
}

}  // namespace aimassist
