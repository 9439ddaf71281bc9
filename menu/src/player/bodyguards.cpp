// The bodyguard squad: tables, hiring, orders, the combat profile and the
// state file.
#include "player/bodyguards.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "ui/nav.h"

namespace bodyguards {

// Hires or recruits peds as bodyguards, passes them orders and takes them back from a state file
// after a hot reload. requestHire reserves places in pendingHires and queues hireJob; that job and
// recruitAimed both prepare a ped with setUpGuard before adding it to g_guards. The orders walk
// that list and skip guards that are inactive or gone, while g_targets and holding decide whether
// regroup puts them back in the player's group. tick loads the saved list once, then runs the
// fight pass at most every quarter second.
const GuardType guardTypes[8] = {
    {"Private Security", {"s_m_x_aa_privatesecurityhighend_00", "s_m_x_aa_privatesecurityhigh_00", nullptr}},
    {"Elite Coast Guard",
     {"s_m_x_aa_elitecoastguardheavy_00", "s_m_x_aa_elitecoastguardlight_00", "s_m_x_aa_elitecoastguard_00"}},
    {"Penthouse Security", {"g_m_m_penthouse_security_00", "g_m_m_penthouse_security_01", nullptr}},
    {"Bouncers", {"s_m_m_aa_bouncerhigh_00", "s_m_x_aa_bouncerlow_00", nullptr}},
    {"Guardia", {"g_m_m_guardia_grd_00", "g_m_m_guardia_00", "g_f_m_guardia_00"}},
    {"Hitman", {"cs_the_hitman", "cs_hitman", nullptr}},
    {"Valentina's Bodyguard", {"cs_valentinabodyguard", nullptr, nullptr}},
    {"Female Security",
     {"s_f_x_aa_privatesecurityhighend_00", "s_f_x_di_privatesecurity_00", "s_f_x_aa_securityguard_00"}},
};
// Indexed by toughness, so the order must agree with toughnessHealth and with keepTough, which
// treats 3 as invincible.
const char* const toughnessNames[4] = {"Normal", "Tough (2x)", "Tank (4x)", "Invincible"};
// Offsets from the player, used by spotPosition. Its wrap-around assumes exactly seven entries.
const Spot formation[7] = {{-1.4f, -1.2f}, {1.4f, -1.2f}, {-2.4f, -2.6f}, {2.4f, -2.6f},
                           {0.0f, -3.0f},  {-3.4f, -0.2f}, {3.4f, -0.2f}};

int guardType = 0, weapons = 1, toughness = 1, squadSize = 2;
bool defendYou = true, backUpShots = true, rideWithYou = true, keepUp = true;
// While set, setUpGuard and regroup keep guards out of the player's group, so new hires don't
// start following either.
bool holding = false;
// Places promised to queued hire jobs. They count against maxGuards, so quick repeated requests
// can't overfill the squad.
int pendingHires = 0;
// pageDirty lets saveState ask for a redraw that tick carries out later, if the menu is open.
bool stateLoaded = false, pageDirty = false;
double nextFightPass = 0;

namespace {
std::vector<Guard> g_guards;
std::vector<Target> g_targets;
const char* const kStateHeader = "# Lumicade runtime state (used to recover after a hot reload)\n";

std::wstring statePath() { return util::dataFolder() + L"state.ini"; }
std::string displayName(const Entity& ped) { return models::prettyName(peds::modelName(engine::entityModel(ped))); }
bool exists(const Entity& e) { return engine::entityExists(e); }
}  // namespace

// Hands out the live list, so callers can change guards in place. Adding or removing entries
// invalidates references into it.
std::vector<Guard>& guards() { return g_guards; }
std::vector<Target>& targets() { return g_targets; }

bool isGuard(const Entity& ped) {
  for (const Guard& g : g_guards)
    if (g.ped == ped) return true;
  return false;
}

int activeCount() {
  int n = 0;
  for (const Guard& g : g_guards) n += g.active();
  return n;
}

// Invincible shares the normal 200, since its protection comes from setInvincible in keepTough and
// not from health.
int toughnessHealth() { return toughness == 2 ? 800 : toughness == 1 ? 400 : 200; }

// The two attribute lists name each number from 0 to 34 exactly once, and floats covers 0 to 10
// once each. A number moved to one list must leave the other, or the result would depend on which
// is applied last.
void makeCombatProfile(engine::CombatProfile& p) {
  p.ability = 2;
  p.movement = 0;
  p.range = 3;
  p.targetLossResponse = 1;
  p.attributesOn = {0, 10, 8, 9, 11, 12, 13, 6, 24, 17, 14, 28, 34};
  p.attributesOff = {1, 2, 3, 4, 5, 7, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26, 27, 29, 30, 31, 32, 33};
  p.floats = {{1, 0.0f}, {0, 0.0f},   {10, 0.0f},  {2, 0.0f},       {4, 0.0f},      {5, -1.0f},
              {6, -1.0f}, {7, 250.0f}, {3, 100.0f}, {8, 100000.0f}, {9, 100000.0f}};
}

// Built on the first call and shared from then on, so later calls don't allocate the lists again.
const engine::CombatProfile& combatProfile() {
  static const engine::CombatProfile profile = [] {
    engine::CombatProfile p;
    makeCombatProfile(p);
    return p;
  }();
  return profile;
}

// Looks at both groups because a ped's current group can differ from its default one.
bool isPolice(const Entity& ped) {
  return engine::relationshipGroup(ped) == policeGroup || engine::defaultRelationshipGroup(ped) == policeGroup;
}

engine::Vector3 spotPosition(const Entity& player, int k) {
  // Wraps any k into 0 to 6, negative ones too: 9 gives 2 and -1 gives 6. A plain % would leave -1
  // negative and read before the table.
  const Spot& s = formation[((k % 7) + 7) % 7];
  engine::Vector3 pos = engine::offsetFromEntity(player, {s.x, s.y, 0});
  float z = 0;
  // Takes the ground height only if it is within 2.5 m of the player's level. On a bridge or an
  // upper floor the ground may be far below, and the guard would appear down there.
  if (engine::groundZ(pos, &z) && std::fabs(z - pos.z) < 2.5f) pos.z = z;
  return pos;
}

// Returns 0 if the type is out of range or all its models are refused. Starting at index makes a
// squad rotate through the models: with two of them, guard 3 starts at 3 % 2 = 1, then tries 0.
uint64_t chooseModel(int typeIndex, size_t index, std::string* name) {
  if (typeIndex < 0 || typeIndex > 7) return 0;
  const GuardType& t = guardTypes[typeIndex];
  size_t m = 0;
  while (m < 3 && t.models[m]) ++m;
  for (size_t j = 0; j < m; ++j) {
    const char* model = t.models[(index + j) % m];
    const uint64_t key = util::nameHash(model);
    const models::Model* rec = models::find(1, key);
    // Only a model the table marks with a negative state is passed over. One the table doesn't
    // know is tried, and hireJob copes if creating it fails.
    if (!rec || rec->state >= 0) {
      if (name) *name = models::prettyName(model);
      return key;
    }
  }
  return 0;
}

// Sets both the current and the default group, so a return to the default doesn't take the guard
// off the player's side. With a group of 0 only the law behaviour is cleared.
void joinPlayerSide(Guard& g, uint32_t groupHash) {
  engine::clearLawBehaviour(g.ped);
  if (groupHash == 0) return;
  engine::setRelationshipGroup(g.ped, groupHash);
  engine::setDefaultRelationshipGroup(g.ped, groupHash);
  engine::protectFromGroup(g.ped, groupHash);
}

void setUpCombat(Guard& g) {
  engine::keepTask(g.ped);
  engine::setAccuracyAndShootRate(g.ped, 100, 400);
  engine::applyCombatProfile(g.ped, combatProfile());
  engine::setRagdollBlocking(g.ped);
}

// Sets both flags either way, so stepping down from Invincible also removes the protection.
void keepTough(Guard& g) {
  engine::keepTask(g.ped);
  engine::setInvincible(g.ped, toughness == 3);
  engine::setCanRagdoll(g.ped, toughness != 3);
}

// Prepares a new guard in full; loadState doesn't use it, so peds taken back keep their health,
// weapons and tasks. Police must be ruled out before this call, because joinPlayerSide overwrites
// the groups that reveal them.
void setUpGuard(Guard& g, bool giveWeapons) {
  const Entity player = engine::playerPed();
  engine::setMissionEntity(g.ped);
  joinPlayerSide(g, engine::relationshipGroup(player));
  const Entity group = engine::pedGroup(player);
  if (!holding && !group.zero()) {
    engine::setGroupMember(g.ped, group);
    engine::setCanTeleportToLeader(g.ped, group, false);
  }
  setUpCombat(g);
  engine::setFullHealth(g.ped, toughnessHealth());
  keepTough(g);
  engine::clearTasks(g.ped, true);
  // A weapons value at or past the loadout count means no weapons are given.
  if (giveWeapons && weapons < engine::loadoutCount()) engine::giveCheatLoadout(g.ped, weapons);
}

void requestHire(int count) {
  const int free = maxGuards - (int)g_guards.size() - pendingHires;
  if (free <= 0) {
    if (pendingHires > 0)
      util::notify("Still hiring: wait a moment");
    else
      util::notify("You already have %d bodyguards (the most)", maxGuards);
    return;
  }
  const int n = std::min(free, count);
  // Copied into the job, so changing the type in the menu afterwards doesn't alter a hire already
  // queued.
  const int type = guardType;
  // Places are reserved only if the queue takes the job, as hireJob is what gives them back.
  if (jobs::enqueue(n == 1 ? "Spawning a bodyguard" : "Spawning bodyguards", [n, type] { hireJob(n, type); }))
    pendingHires += n;
}

// Works through the reserved places one by one; a ped that can't be made or turns out to be police
// is skipped and the rest go on. An unsuitable typeIndex still gets a name for the messages, but
// chooseModel then returns 0 and ends the job.
void hireJob(int count, int typeIndex) {
  int hired = 0, police = 0;
  const std::string typeName = i18n::tr(guardTypes[typeIndex < 0 || typeIndex > 7 ? 0 : typeIndex].name);
  for (int i = 0; i < count; ++i) {
    // Comes first in the loop so that each way out of a pass has given back its place.
    pendingHires -= 1;
    if ((int)g_guards.size() >= maxGuards) continue;
    std::string name;
    const uint64_t model = chooseModel(typeIndex, g_guards.size(), &name);
    if (model == 0) {
      // Gives back the places of the passes that won't run. With count 3 and a failure at i = 0,
      // one is already returned and 3 - 0 - 1 = 2 follow here.
      pendingHires -= count - i - 1;
      util::notify("This game build rejects the %s models", typeName.c_str());
      return;
    }
    engine::loadModel(model, 6000);
    const Entity player = engine::playerPed();
    const Entity vehicle = engine::playerVehicle();
    const int k = (int)g_guards.size();
    // On foot a guard gets a formation spot. Beside a vehicle they alternate sides and step back a
    // metre each: guard 0 at (-3, -1), guard 1 at (3, -2).
    engine::Vector3 pos = vehicle.zero() ? spotPosition(player, k)
                                         : engine::offsetFromEntity(vehicle, {k % 2 ? 3.0f : -3.0f, -1.0f - k, 0});
    Entity ped;
    const bool made = engine::createPed(model, pos, engine::entityHeading(player), &ped);
    engine::releaseModel(model);
    if (!made || !exists(ped)) {
      util::log("bodyguards: couldn't create %s", name.c_str());
      continue;
    }
    // Read before setUpGuard, which replaces both groups with the player's. Checked later, a
    // police ped would look like any other guard.
    const uint32_t group = engine::relationshipGroup(ped), home = engine::defaultRelationshipGroup(ped);
    if (group == policeGroup || home == policeGroup) {
      util::log("bodyguards: %s (%016llX) is a police model (group %08X): not hired", name.c_str(),
                (unsigned long long)model, (unsigned)group);
      engine::deleteEntity(&ped);
      police += 1;
      continue;
    }
    Guard g;
    g.ped = ped;
    g.name = name;
    setUpGuard(g, true);
    util::log("bodyguards: hired %s (%016llX): group %08X, home %08X -> group %08X, home %08X", name.c_str(),
              (unsigned long long)model, (unsigned)group, (unsigned)home, (unsigned)engine::relationshipGroup(ped),
              (unsigned)engine::defaultRelationshipGroup(ped));
    const Entity v = engine::playerVehicle();
    if (!v.zero() && rideWithYou) {
      for (int seat = 0; seat <= 7; ++seat) {
        if (!engine::isSeatFree(v, seat)) continue;
        // Only the first free seat is tried. ride is set only if the ped got in, and before the
        // push_back below, which stores a copy of g.
        if (engine::putIntoVehicle(ped, v, seat)) g.ride = v;
        break;
      }
    }
    g_guards.push_back(g);
    hired += 1;
  }
  saveState();
  if (hired == 1)
    util::notify("Bodyguard ready (%d with you)", activeCount());
  else if (hired > 1)
    util::notify("%d bodyguards ready", hired);
  else if (police > 0)
    util::notify("%s are police in this game: police can't be bodyguards", typeName.c_str());
  else
    util::notify("Couldn't spawn bodyguards (Torvalen.log)");
}

void recruitAimed() {
  // Counts places still being hired, or a recruit could take one promised to a queued job.
  if ((int)g_guards.size() + pendingHires >= maxGuards) {
    util::notify("You already have %d bodyguards", maxGuards);
    return;
  }
  const Entity p = engine::aimedPed(20);
  if (!engine::isPed(p) || engine::isPlayer(p)) {
    util::notify("Aim at a ped first, then press this");
    return;
  }
  if (isGuard(p)) {
    util::notify("That's already one of your bodyguards");
    return;
  }
  Guard g;
  g.ped = p;
  g.name = displayName(p);
  // Has to come before setUpGuard, for the same reason as in hireJob.
  if (isPolice(p)) {
    util::notify("Police can't be bodyguards: the game turns them on you when you're wanted");
    return;
  }
  engine::clearTasks(p, false);
  setUpGuard(g, true);
  g_guards.push_back(g);
  // The ped may have been a target until now; left on the list, he would be one of the squad's own
  // enemies.
  g_targets.erase(std::remove_if(g_targets.begin(), g_targets.end(), [&](const Target& t) { return t.ped == p; }),
                  g_targets.end());
  saveState();
  util::notify("%s works for you now", g.name.c_str());
}

// Orders the squad onto the ped being aimed at. An existing target is refreshed and marked as
// ordered, so the list holds no second entry for it.
void attackAimed() {
  const Entity a = engine::aimedPed(20);
  if (!engine::isPed(a) || isGuard(a) || engine::isPlayer(a)) {
    util::notify("Aim at a ped first, then press this");
    return;
  }
  const double t = util::now();
  bool found = false;
  for (Target& x : g_targets)
    if (x.ped == a) {
      x.lastSeen = t;
      x.ordered = true;
      found = true;
    }
  if (!found) g_targets.push_back({a, t, true});
  int told = 0;
  for (Guard& g : g_guards) {
    if (!g.active() || !exists(g.ped)) continue;
    // Clears the old task and the follow state before the combat task, so that an earlier follow
    // order doesn't compete with the attack.
    engine::clearTasks(g.ped, true);
    g.followMode = 0;
    g.taskAt = t;
    g.target = a;
    g.regrouping = false;
    engine::taskCombat(g.ped, a);
    engine::applyCombatProfile(g.ped, combatProfile());
    ++told;
  }
  util::notify(told ? "Guards attacking" : "You have no bodyguards");
}

// holding and the targets must be cleared before regroup runs, because regroup puts guards back in
// the player's group only when nobody is held and no target is left.
void followMe() {
  holding = false;
  g_targets.clear();
  for (Guard& g : g_guards) {
    if (!g.active() || !exists(g.ped)) continue;
    g.target = {};
    g.followMode = 0;
    g.regrouping = false;
    engine::clearTasks(g.ped, false);
  }
  regroup();
  ui::refresh();
}

void holdPosition() {
  holding = true;
  for (Guard& g : g_guards) {
    if (!g.active() || !exists(g.ped)) continue;
    // Group members would trail after the player, so they leave the group before being told to
    // stand. holding keeps regroup from adding them again.
    engine::removeFromGroup(g.ped);
    g.followMode = 0;
    engine::taskStandStill(g.ped);
  }
  ui::refresh();
}

void bringToMe() {
  const Entity player = engine::playerPed();
  int k = 0;
  for (Guard& g : g_guards) {
    if (!g.active() || !exists(g.ped)) continue;
    if (engine::vehicleOf(g.ped).zero()) {
      engine::setEntityCoords(g.ped, spotPosition(player, k));
      engine::setEntityHeading(g.ped, engine::entityHeading(player));
    }
    // Guards in vehicles aren't moved but still use up a number, so the others keep the spots that
    // go with their order in the squad.
    k += 1;
  }
}

void dismissAll() {
  // Taken before the list is emptied, as the message at the end depends on it.
  const size_t n = g_guards.size();
  for (Guard& g : g_guards)
    if (exists(g.ped)) engine::deleteEntity(&g.ped);
  g_guards.clear();
  g_targets.clear();
  saveState();
  util::notify(n > 0 ? "Bodyguards dismissed" : "You have no bodyguards");
}

void applyToughness() {
  for (Guard& g : g_guards) {
    if (!g.active() || !exists(g.ped)) continue;
    // Refills health to the new level, so changing the toughness also heals wounded guards.
    engine::setFullHealth(g.ped, toughnessHealth());
    keepTough(g);
  }
}

// Renews the guards' side each time, but resets combat settings and group membership only when
// there are no targets, so a fight under way isn't disturbed.
void regroup() {
  if (g_guards.empty()) return;
  const Entity player = engine::playerPed();
  const uint32_t rel = engine::relationshipGroup(player);
  const Entity group = engine::pedGroup(player);
  for (Guard& g : g_guards) {
    if (!g.active() || !exists(g.ped)) continue;
    if (g_targets.empty()) setUpCombat(g);
    joinPlayerSide(g, rel);
    if (!holding && !group.zero() && g_targets.empty()) {
      if (!engine::isGroupMember(g.ped, group)) engine::setGroupMember(g.ped, group);
      engine::setCanTeleportToLeader(g.ped, group, false);
    }
  }
}

std::string stateValue() {
  std::string v;
  for (const Guard& g : g_guards) {
    if (!v.empty()) v += ",";
    v += game::entityFileText(g.ped);
  }
  return v;
}

// Reads the file first and changes just its two keys, so other values kept there survive the
// write. An empty squad also clears the session, leaving nothing to match on the next load.
void saveState() {
  pageDirty = true;
  util::Ini ini;
  util::readIni(ini, statePath());
  const std::string value = stateValue();
  util::iniSet(ini, "bodyguards", value);
  // The handles name these peds in this run of the game only.
  util::iniSet(ini, "bodyguards_session", value.empty() ? std::string() : util::sessionId());
  util::writeIni(ini, statePath(), kStateHeader);
}

void loadState() {
  // Set at the start, so tick makes one attempt and doesn't repeat it if nothing can be taken
  // back.
  stateLoaded = true;
  util::Ini ini;
  util::readIni(ini, statePath());
  // Another run's handles (or a list with no run) name other peds now.
  const std::string session = util::iniGet(ini, "bodyguards_session", "");
  // An empty session never matches, so a list saved without one is ignored as well.
  const bool thisRun = !session.empty() && session == util::sessionId();
  const std::string value = thisRun ? util::iniGet(ini, "bodyguards", "") : std::string();
  if (!thisRun && !util::iniGet(ini, "bodyguards", "").empty())
    util::log("bodyguards: the list is of an earlier run of the game: nobody taken back");
  const Entity player = engine::playerPed();
  const uint32_t rel = engine::relationshipGroup(player);
  size_t start = 0;
  // The <= lets the last part be read and still ends the loop: after it, start is size() + 1. An
  // empty value gives one empty part, which the length test rejects.
  while (start <= value.size()) {
    size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    const std::string part = value.substr(start, end - start);
    start = end + 1;
    Entity ped;
    // An entry is 33 characters with a colon at index 16. The length is tested first, so part[16]
    // is in range.
    if (part.size() < 33 || part[16] != ':' || !game::readEntityText(part.substr(0, 33).c_str(), true, &ped)) continue;
    if (!exists(ped) || engine::isDead(ped) || ped == player || isGuard(ped)) continue;
    // One character beyond the handle marks a ped to be deleted instead of taken back.
    if (part.size() == 34) {
      engine::deleteEntity(&ped);
      continue;
    }
    Guard g;
    g.ped = ped;
    g.name = displayName(ped);
    setUpCombat(g);
    joinPlayerSide(g, rel);
    g_guards.push_back(g);
  }
  if (!g_guards.empty()) {
    util::log("bodyguards: %zu taken back after a reload", g_guards.size());
    // Runs after the loop, when the whole list is known, and puts the guards back in the player's
    // group.
    regroup();
  }
  // Rewrites the file with the peds that were accepted, so refused or outdated entries don't come
  // up at the next load.
  saveState();
}

void tick(double now) {
  if (!stateLoaded) {
    // Waits for the player's ped, because loadState copies its relationship group to the guards.
    if (engine::playerPed().zero()) return;
    loadState();
  }
  // Handled before the empty-squad return below, or the page wouldn't be redrawn after the last
  // guard is dismissed.
  if (pageDirty) {
    pageDirty = false;
    if (ui::isOpen()) ui::refresh();
  }
  if (g_guards.empty() || now < nextFightPass) return;
  nextFightPass = now + 0.25;
  fightPass(now);
}

}  // namespace bodyguards
