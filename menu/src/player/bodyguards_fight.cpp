// The squad's fight pass: tidying, the threat scan and target list, and
// steering each guard (boarding, leaving, regrouping, stepping out of the
// line of fire, spreading over the foes, following, keeping up, turning).
#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/log.h"
#include "player/bodyguards.h"

namespace bodyguards {

namespace {
using engine::Vector3;

// Runs one fight pass over the squad. fightPass drops guards who are gone or long dead, calls
// scanThreats to refresh the shared target list, then walks the active guards and gives each one a
// task. For each guard the steps run in a fixed order: turning on the player, boarding, leaving,
// regrouping, stepping aside, choosing a target, keeping up, following. Later steps read the
// flags, target and taskAt that earlier ones set, so moving a step changes which task wins. Guards
// marked sendAway are removed after that walk.
Entity g_lastPlayer;
// Times of the next regroup() and the next target registration, both two seconds apart. Zero makes
// them due on the next pass.
double g_nextRegroup = 0, g_nextRegister = 0;

// A per-pass snapshot of a target that exists and can still fight, with its distance to the player
// rather than to a guard.
struct Foe {
  Entity ped;
  bool ordered;
  float distance;
};

float dist3(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// Horizontal distance in metres, not a squared one. Formation and aside spots are compared with
// it, so a slope doesn't count as being out of place.
float dist2(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}
bool inFoes(const std::vector<Foe>& f, const Entity& e) {
  for (const Foe& x : f)
    if (x.ped == e) return true;
  return false;
}
bool contains(const std::vector<Entity>& l, const Entity& e) { return std::find(l.begin(), l.end(), e) != l.end(); }
// The pointer leads into the targets() vector, so it is good only until something is added or
// erased there.
Target* findTarget(const Entity& e) {
  for (Target& t : targets())
    if (t.ped == e) return &t;
  return nullptr;
}
// Seeing a listed ped again only renews lastSeen. Its ordered flag stays, so an order isn't lost
// when the same ped also shows up as a threat.
void add(const Entity& e, double now) {
  if (Target* t = findTarget(e))
    t->lastSeen = now;
  else
    targets().push_back({e, now, false});
}
void moveToSpot(Guard& g, const Entity& P, int k) {
  engine::setEntityCoords(g.ped, spotPosition(P, k));
}
// Tries only the first free seat among 0 to 7 and reports whether that worked. On success the
// vehicle is kept in ride, which the leaving step needs to recognise it later.
bool tryBoard(Guard& g, const Entity& vehicle) {
  for (int seat = 0; seat <= 7; ++seat) {
    if (!engine::isSeatFree(vehicle, seat)) continue;
    if (engine::putIntoVehicle(g.ped, vehicle, seat)) {
      g.ride = vehicle;
      return true;
    }
    return false;
  }
  return false;
}
}  // namespace

bool isStaleTarget(const Target& t, double now, const Vector3& p) {
  if (!engine::entityExists(t.ped) || engine::isIncapacitated(t.ped) || isGuard(t.ped)) return true;
  // An ordered target skips both the age and the distance test, so it stays until it is gone,
  // incapacitated or made a guard.
  if (t.ordered) return false;
  if (now - t.lastSeen > 8) return true;
  // The limit is wider than the 70 m scan, so a foe at the edge of the scan isn't added and
  // dropped in turn.
  return dist3(engine::entityCoords(t.ped), p) > 105.0f;
}

void scanThreats(double now) {
  const Entity P = engine::playerPed();
  const Entity grp = engine::pedGroup(P);
  const uint32_t rel = engine::relationshipGroup(P);
  if (backUpShots && engine::playerIsShooting()) {
    const Entity a = engine::freeAimTarget();
    if (engine::isPed(a) && a != P && !isGuard(a) && !engine::isIncapacitated(a) &&
        (grp.zero() || !engine::isGroupMember(a, grp)))
      add(a, now);
  }
  // The player goes in first. The code below relies on that: D[0] is the player only if the player
  // was hurt, and loops over L that start at 1 cover just the guards.
  std::vector<Entity> L{P};
  for (const Guard& g : guards())
    if (g.active()) L.push_back(g.ped);
  std::vector<Entity> D;
  for (const Entity& e : L)
    if (engine::damagedByAnyPed(e)) D.push_back(e);
  // The stamp is this pass's own now, and fightPass compares it with == to learn whether the guard
  // hurt the player in this very pass.
  if (!D.empty() && D[0] == P)
    for (Guard& g : guards())
      if (g.active() && engine::damagedByEntity(P, g.ped)) g.hurtYouAt = now;
  if (defendYou) {
    for (const Entity& q : engine::nearbyPeds(70.0f, 64)) {
      if (q == P || isGuard(q) || engine::isIncapacitated(q)) continue;
      bool hostile = engine::isInCombatWith(q, P);
      for (size_t i = 0; !hostile && i < D.size(); ++i) hostile = engine::damagedByEntity(D[i], q);
      // Attackers of the player, or of anyone hurt in D, are added without the relationship test
      // below. Only members of the player's ped group are spared.
      if (hostile) {
        if (grp.zero() || !engine::isGroupMember(q, grp)) add(q, now);
        continue;
      }
      // Weaker signs: shooting at all, or fighting a guard. Such a ped must also be outside the
      // player's relationship group and ped group.
      const bool shooting = engine::isShooting(q);
      bool counts = shooting;
      for (size_t i = 1; !counts && i < L.size(); ++i) counts = engine::isInCombatWith(q, L[i]);
      if (!counts) continue;
      if (rel != 0 && engine::relationshipGroup(q) == rel) continue;
      if (!grp.zero() && engine::isGroupMember(q, grp)) continue;
      if (Target* t = findTarget(q)) {
        // For a ped already listed, fighting a guard without shooting doesn't renew lastSeen, so
        // the 8 second limit keeps running.
        if (shooting) t->lastSeen = now;
      } else {
        targets().push_back({q, now, false});
      }
    }
  }
  // Damage records are cleared only after all the checks have read them. Left in place, one old
  // hit would count again in each later pass.
  for (const Entity& d : D) engine::clearLastDamageEntity(d);
  const Vector3 p = engine::entityCoords(P);
  std::vector<Target>& t = targets();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Target& x) { return isStaleTarget(x, now, p); }), t.end());
}

// Returns true when the guard was reset to the player's side, false when it must go. Three turns
// within 30 seconds are the limit: turns at 0, 10 and 25 send it away, while at 0, 10 and 35 the
// first has expired and only two count. On false nothing is reset; the caller has to remove the
// guard.
bool onTurned(Guard& g, const Entity& player, double now, const std::string& reason) {
  g.turnTimes.erase(
      std::remove_if(g.turnTimes.begin(), g.turnTimes.end(), [&](double t) { return now - t > 30; }),
      g.turnTimes.end());
  g.turnTimes.push_back(now);
  const bool sentAway = g.turnTimes.size() >= 3;
  const std::string target = g.target.zero() ? std::string("-") : game::entityFileText(g.target);
  util::log("bodyguards: %s turned on you (%s; our target %s, side %08X, yours %08X): %s", g.name.c_str(),
            reason.c_str(), target.c_str(), (unsigned)engine::relationshipGroup(g.ped),
            (unsigned)engine::relationshipGroup(player), sentAway ? "sent away" : "put back on your side");
  if (sentAway) return false;
  engine::clearTasks(g.ped, engine::vehicleOf(g.ped).zero());
  engine::removeTarget(g.ped, player);
  joinPlayerSide(g, engine::relationshipGroup(player));
  engine::clearLastDamageEntity(g.ped);
  setUpCombat(g);
  keepTough(g);
  // With target, followMode and taskAt cleared, the later steps of the same pass can hand out a
  // new task at once.
  g.target = {};
  g.followMode = 0;
  g.regrouping = false;
  g.steppingAside = false;
  g.taskAt = 0;
  g.fightingYouTicks = 0;
  return true;
}

bool lineOfFireBlocked(const Vector3& G, const Vector3& T, const Vector3& p, bool hurtNow, float* stepX,
                       float* stepY) {
  const float dx = T.x - G.x, dy = T.y - G.y;
  const float len2 = dx * dx + dy * dy;
  bool blocked = hurtNow;
  if (!hurtNow && len2 >= 1.0f) {
    // t is where the player's closest point lies along the shot, 0 at the guard and 1 at the
    // target. Outside that range the player is behind the guard or beyond the target and not in
    // the way.
    const float t = ((p.x - G.x) * dx + (p.y - G.y) * dy) / len2;
    if (t > 0 && t < 1) {
      const float cx = G.x + t * dx, cy = G.y + t * dy;
      // In the way means less than 0.9 m sideways from the line (0.81 is the square) and less than
      // 2 m from its height at that point.
      blocked = (cx - p.x) * (cx - p.x) + (cy - p.y) * (cy - p.y) < 0.81f &&
                std::fabs(G.z + t * (T.z - G.z) - p.z) < 2.0f;
    }
  }
  const float len = std::sqrt(len2);
  // Even with hurtNow, a guard and target almost on top of each other give no usable direction, so
  // no step is offered.
  if (!blocked || len < 0.5f) return false;
  const float ux = dx / len, uy = dy / len;
  float nx = -uy, ny = ux;
  // Picks the side of the line away from the player. With G (0,0), T (10,0) and p (5,0.5), the
  // normal (0,1) points towards the player and is flipped to (0,-1), so the step is (-5,-2.7)
  // relative to the player.
  if ((p.x - G.x) * nx + (p.y - G.y) * ny > 0) nx = -nx, ny = -ny;
  *stepX = G.x + 2.2f * nx - p.x;
  *stepY = G.y + 2.2f * ny - p.y;
  return true;
}

void fightPass(double now) {
  const Entity P = engine::playerPed();
  if (!engine::entityExists(P)) return;
  if (P != g_lastPlayer || now >= g_nextRegroup) {
    regroup();
    g_lastPlayer = P;
    g_nextRegroup = now + 2;
  }
  std::vector<Guard>& list = guards();
  bool removed = false;
  for (size_t i = 0; i < list.size();) {
    Guard& g = list[i];
    if (!engine::entityExists(g.ped)) {
      list.erase(list.begin() + (ptrdiff_t)i);
      removed = true;
      continue;
    }
    if (g.active() && engine::isDead(g.ped)) {
      // Set before activeCount() is called, so the number shown already leaves this guard out. The
      // body stays listed for 10 more seconds.
      g.downAt = now;
      pageDirty = true;
      util::notify("Bodyguard down (%d left)", activeCount());
    }
    if (g.downAt != 0 && now - g.downAt > 10) {
      engine::deleteEntity(&g.ped);
      list.erase(list.begin() + (ptrdiff_t)i);
      removed = true;
      continue;
    }
    ++i;
  }
  if (removed) saveState();
  if (list.empty()) return;

  const Vector3 p = engine::entityCoords(P);
  const Entity pv = engine::playerVehicle();
  const bool grounded = !engine::isInAir(P) && !engine::isFalling(P);
  const Entity grp = engine::pedGroup(P);
  scanThreats(now);
  // Decided once and the timer moved only after the loop, so all guards handled in this pass
  // register the targets together.
  const bool registerNow = now >= g_nextRegister;
  std::vector<Foe> F;
  for (const Target& t : targets())
    if (engine::entityExists(t.ped) && !engine::isIncapacitated(t.ped))
      F.push_back({t.ped, t.ordered, dist3(engine::entityCoords(t.ped), p)});
  // Ordered targets come first, then those nearest the player. The guards pick from the front.
  std::sort(F.begin(), F.end(), [](const Foe& a, const Foe& b) {
    if (a.ordered != b.ordered) return a.ordered;
    return a.distance < b.distance;
  });
  std::vector<Entity> claimed;
  const float heading = engine::entityHeading(P);
  int k = 0;
  for (Guard& g : list) {
    if (!g.active()) continue;
    // Counts active guards only, so when one goes down those behind it move up a formation spot.
    const int spot = k++;
    const Vector3 G = engine::entityCoords(g.ped);
    const Entity gv = engine::vehicleOf(g.ped);
    const bool listEmpty = targets().empty();
    const bool fighting = !listEmpty && !holding && pv.zero() && gv.zero();
    keepTough(g);
    if (!g.target.zero() && !inFoes(F, g.target)) g.target = {};
    const bool fightingYou = engine::isInCombatWith(g.ped, P);
    g.fightingYouTicks = fightingYou ? g.fightingYouTicks + 1 : 0;
    const bool hurtNow = g.hurtYouAt == now;
    const bool hasTarget = !g.target.zero();
    bool afterYou = false, facingYou = false;
    if (engine::isShooting(g.ped)) {
      if (engine::currentTarget(g.ped) == P)
        afterYou = true;
      else if (dist3(G, p) < 60.0f)
        facingYou = engine::isFacingPed(g.ped, P, 15);
    }
    // Shooting while facing the player isn't enough: if any foe lies within the guard's 30 degree
    // view, the shots are taken as meant for that foe.
    bool firingAtYou = facingYou;
    for (size_t i = 0; firingAtYou && i < F.size(); ++i) firingAtYou = !engine::isFacingPed(g.ped, F[i].ped, 30);
    g.firingAtYouTicks = firingAtYou ? g.firingAtYouTicks + 1 : 0;
    // A guard with a target gets more leeway, since a stray bullet may hit the player in a fight:
    // the hit counts only if the guard is also in combat with the player. Without a target, a hit
    // alone or two passes of combat are enough.
    const bool turned = afterYou || g.firingAtYouTicks >= 2 ||
                        (hasTarget ? (hurtNow && fightingYou) : (g.fightingYouTicks >= 2 || hurtNow));
    if (turned) {
      const std::string reason =
          util::format("after you %d, firing at you %d, fighting you %d, hurt you %d", afterYou ? 1 : 0,
                       g.firingAtYouTicks >= 2 ? 1 : 0, fightingYou ? 1 : 0, hurtNow ? 1 : 0);
      if (onTurned(g, P, now, reason)) {
        g.firingAtYouTicks = 0;
      } else {
        // Only marked here, because erasing from the list would break the loop running over it.
        g.sendAway = true;
        continue;
      }
    }
    // Boarding.
    if (!rideWithYou || holding || pv.zero()) {
      g.boardingSince = 0;
    } else if (gv == pv) {
      g.ride = pv;
      g.boardingSince = 0;
    } else if (gv.zero()) {
      if (g.boardingSince == 0) {
        // The guard gets 2.5 seconds on foot to board by itself before it is put into a seat. If
        // that fails, boardingSince stays set and the next pass tries again.
        g.boardingSince = now;
      } else if (now - g.boardingSince > 2.5 && dist3(G, p) < 60.0f && tryBoard(g, pv)) {
        g.boardingSince = 0;
      }
    }
    // Leaving.
    if (pv.zero() && !gv.zero() && gv == g.ride) {
      if (g.leavingSince == 0) {
        g.leavingSince = now;
        engine::taskLeaveVehicle(g.ped);
      } else if (now - g.leavingSince > 4 && grounded) {
        moveToSpot(g, P, spot);
        g.leavingSince = 0;
        g.ride = {};
      }
    } else if (gv.zero()) {
      g.leavingSince = 0;
      if (pv.zero()) g.ride = {};
    }
    if (registerNow)
      for (const Target& t : targets()) engine::registerTarget(g.ped, t.ped);
    const bool ridingFast = !pv.zero() && gv == pv && engine::entitySpeed(pv) > 3;
    if (!listEmpty) {
      if (!grp.zero() && engine::isGroupMember(g.ped, grp)) engine::removeFromGroup(g.ped);
      engine::removeDefensiveArea(g.ped);
    }
    const Spot& s = formation[spot % 7];
    const Vector3 S = engine::offsetFromEntity(P, {s.x, s.y, 0});
    const float spotDistance = dist2(G, S);
    const float playerSpeed = engine::entitySpeed(P);
    // Regrouping.
    if (fighting && !g.regrouping) {
      // Starting beyond 7 m and ending under 3 m (1.5 m if the player is moving) keeps a guard
      // from switching back and forth at one limit.
      if (spotDistance > 7 && now - g.taskAt > 1.5) {
        engine::taskFollowOffset(g.ped, P, {s.x, s.y, 0}, 3.0f);
        g.regrouping = true;
        g.steppingAside = false;
        g.taskAt = now;
      }
    } else if (g.regrouping) {
      if (!fighting || (spotDistance < 3 && playerSpeed <= 1.5f) || spotDistance < 1.5f) {
        g.regrouping = false;
        // Clearing the target makes the choosing step below see a change and issue a new combat
        // task, replacing the follow task.
        g.target = {};
        g.taskAt = 0;
      }
    }
    // Stepping aside ends.
    if (g.steppingAside) {
      const Vector3 A = engine::offsetFromEntity(P, {g.asideOffset[0], g.asideOffset[1], 0});
      if (!fighting || now >= g.asideUntil || dist2(G, A) < 0.8f) {
        g.steppingAside = false;
        g.target = {};
        g.taskAt = 0;
      }
    }
    // Line of fire.
    if (fighting && !g.target.zero() && !g.regrouping && !g.steppingAside && now - g.lastAsideAt > 2.5) {
      const Vector3 T = engine::entityCoords(g.target);
      float wx = 0, wy = 0;
      if (lineOfFireBlocked(G, T, p, hurtNow, &wx, &wy)) {
        // Turns the world offset into the player's right and forward axes, as the follow task
        // expects. For (-5,-2.7) and a player facing +x, right is (0,-1) and forward (1,0), which
        // gives (2.7,-5).
        const Vector3 r = engine::offsetFromEntity(P, {1, 0, 0}), f = engine::offsetFromEntity(P, {0, 1, 0});
        const float rx = r.x - p.x, ry = r.y - p.y, fx = f.x - p.x, fy = f.y - p.y;
        g.asideOffset[0] = rx * wx + ry * wy;
        g.asideOffset[1] = fx * wx + fy * wy;
        g.asideOffset[2] = 0;
        engine::taskFollowOffset(g.ped, P, {g.asideOffset[0], g.asideOffset[1], 0}, 3.0f);
        g.regrouping = false;
        g.steppingAside = true;
        g.taskAt = now;
        g.lastAsideAt = now;
        g.asideUntil = now + 2;
      }
    }
    // Choosing a target.
    if (!ridingFast && !F.empty() && !g.regrouping && !g.steppingAside) {
      Entity chosen;
      // Guards earlier in the list claim first. A guard keeps its own target if nobody claimed it,
      // otherwise it takes the first free foe. With three guards and two foes the third gets none
      // and, having no target, goes on to following.
      if (!g.target.zero() && !contains(claimed, g.target)) {
        chosen = g.target;
      } else {
        for (const Foe& f : F)
          if (!contains(claimed, f.ped)) {
            chosen = f.ped;
            break;
          }
      }
      if (!chosen.zero()) {
        claimed.push_back(chosen);
        // After 6 seconds without shooting or fighting, the combat task is taken as lost and given
        // again for the same target.
        const bool stale = now - g.taskAt >= 6 && chosen == g.target && !engine::isShooting(g.ped) &&
                           !engine::isInCombatWith(g.ped, chosen);
        if (g.target.zero() || chosen != g.target || stale) {
          g.target = chosen;
          g.followMode = 0;
          g.taskAt = now;
          g.regrouping = false;
          engine::taskCombat(g.ped, chosen);
          engine::applyCombatProfile(g.ped, combatProfile());
        }
      }
    }
    if (targets().empty()) {
      g.regrouping = false;
      g.steppingAside = false;
    }
    const bool onFoot = gv.zero();
    // Keep Up.
    if (keepUp && !holding && grounded && onFoot && targets().empty() && dist3(G, p) > 30.0f &&
        now - g.keptUpAt > 4) {
      moveToSpot(g, P, spot);
      engine::setEntityHeading(g.ped, heading);
      g.keptUpAt = now;
      g.followMode = 0;
    }
    // Zero means no follow task is running, so following starts afresh once the other task is
    // over.
    if (!onFoot || !g.target.zero() || g.regrouping || g.steppingAside) g.followMode = 0;
    // Following.
    if (!holding && g.target.zero() && !g.regrouping && !g.steppingAside && pv.zero() && onFoot) {
      const float V = dist3(G, p);
      const float gs = engine::entitySpeed(g.ped);
      const bool driftingAway = g.followMode == 0 && g.lastDistance > 1 && V > g.lastDistance + 1.2f && gs > 3;
      // The mode doubles as the speed of the follow task. A player at 4 gives 2, and a guard more
      // than 7 m behind gets one step more, up to 3.
      int mode = playerSpeed < 2.2f ? 1 : playerSpeed < 5 ? 2 : 3;
      if (V > 7) mode = std::min(mode + 1, 3);
      if (V > 6 && gs < 0.3f) {
        if (g.stuckSince == 0) g.stuckSince = now;
      } else {
        g.stuckSince = 0;
      }
      const bool late = now - g.taskAt > 1;
      const bool stalled = late && V > 4.5f && gs < 0.4f;
      // A new follow task is given only for these reasons, as repeating it each pass would keep
      // restarting the guard's movement.
      if (g.followMode == 0 || stalled || (mode != g.followMode && late) ||
          (g.stuckSince != 0 && now - g.stuckSince > 1.5)) {
        if (driftingAway) engine::clearTasks(g.ped, true);
        engine::taskFollowOffset(g.ped, P, {s.x, s.y, 0}, (float)mode);
        g.followMode = mode;
        g.taskAt = now;
        g.stuckSince = 0;
      }
    }
    g.lastDistance = dist3(G, p);
  }
  if (registerNow) g_nextRegister = now + 2;
  bool sent = false;
  for (size_t i = 0; i < list.size();) {
    if (!list[i].sendAway) {
      ++i;
      continue;
    }
    // Copied because the notice is shown after the guard has been erased.
    const std::string name = list[i].name;
    if (engine::entityExists(list[i].ped)) engine::deleteEntity(&list[i].ped);
    list.erase(list.begin() + (ptrdiff_t)i);
    util::notify("%s kept turning on you: sent away", name.c_str());
    sent = true;
  }
  if (sent) saveState();
}

void resetFightTimers() {
  g_lastPlayer = {};
  g_nextRegroup = 0;
  g_nextRegister = 0;
}

}  // namespace bodyguards
