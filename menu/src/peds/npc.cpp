// The NPC Inspector: one selected ped of the world, picked from a scan of
// the peds around the player or by aiming, its actions, tasks and marker.
#include "peds/npc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "addons/addons.h"
#include "core/aim.h"
#include "core/clock.h"
#include "core/create.h"
#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/made.h"
#include "core/notices.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "places/bookmarks.h"
#include "player/calls.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/overlaywindow.h"
#include "ui/theme.h"
#include "ui/tick.h"
#include "wardrobe/wardrobe.h"

namespace npc {

using game::Entity;

namespace {
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;           // FREEZE_ENTITY_POSITION
constexpr uint64_t kIsPedAPlayer = 0x73934974EDACB3CBull;     // IS_PED_A_PLAYER
constexpr uint64_t kGetHealth = 0x158C3F087DC97878ull;        // GET_ENTITY_HEALTH
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull;      // SET_BLOCKING_OF_NON_TEMPORARY_EVENTS
constexpr uint64_t kKeepTask = 0xF043FD1068E2C789ull;         // SET_PED_KEEP_TASK
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;       // CLEAR_PED_TASKS
constexpr uint64_t kFlee = 0x9202831602BAE8A5ull;             // TASK_FLEE_PED
constexpr uint64_t kCombat = 0xF8453B7B0E991B7Bull;           // TASK_COMBAT_PED
constexpr uint64_t kHandsUp = 0x865806EF0D154CE6ull;          // TASK_HANDS_UP
constexpr uint64_t kCower = 0x716F71EAC14E0161ull;            // TASK_COWER
constexpr uint64_t kJump = 0xFB1F984EF51BF79Eull;             // TASK_JUMP
constexpr uint64_t kWander = 0xD8B095E444631F88ull;           // TASK_WANDER_STANDARD
constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ull;       // TASK_STAND_STILL
constexpr uint64_t kScenarioInPlace = 0xEDD6EAB0ADB4ABC9ull;  // TASK_START_SCENARIO_IN_PLACE_HASH

// The position in this array is the set number handed to giveCheatLoadout, so the order matters.
const char* const kWeaponSets[] = {"Basic", "Gunslinger", "Heavy", "Stealth"};
// Stands in for an empty scenario list, so the menu row has one option at least.
const char* const kNoScenarios = "(none: see scenarios.txt)";

Settings g_settings;
// May outlive the ped it names. Commands go through need and other readers through selectable,
// which test it again at each use.
Entity g_selected;
std::vector<Entity> g_scan;
// The time, on tick's clock, from which the next scan is due.
double g_nextScan = 0;
std::vector<Scenario> g_scenarios;
// Both are -1 until registerPages has run; reloadScenarios and tick test for that.
int32_t g_inspectorPage = -1, g_tasksPage = -1;

int indexIn(const std::vector<Entity>& list, const Entity& e) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == e) return (int)i;
  return -1;
}

// A ped the inspector may hold: one that exists and is neither the body the
// player plays (after a takeover) nor the story ped kept hidden meanwhile.
bool selectable(const Entity& ped) {
  return !ped.zero() && game::entityExists(ped) && ped != game::playerPed() && !game::isUnlisted(ped);
}

// The selected ped, or zero with the notice and the selection cleared.
bool need(Entity* out) {
  if (selectable(g_selected)) {
    *out = g_selected;
    return true;
  }
  g_selected = {};
  util::notify("Select a ped first (Next Ped, or aim at one and use Select Aimed Ped)");
  return false;
}

// Labels keep the order of g_scenarios, because playScenario uses the chosen option's number as an
// index into that list.
std::vector<std::string> scenarioOptions() {
  std::vector<std::string> out;
  for (const Scenario& s : g_scenarios) out.push_back(s.label);
  if (out.empty()) out.push_back(kNoScenarios);
  return out;
}

// Reads a 32-bit hex number up to the first non-digit; too large is 0xFFFFFFFF.
uint32_t hexValue(const std::string& text) {
  // Wider than the result, so a ninth significant digit can be seen before it is lost: v is at
  // most 0xFFFFFFFF before a step, and v * 16 + 15 still fits. "1F" gives 1 * 16 + 15 = 31.
  uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    v = v * 16 + (uint64_t)d;
    if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return (uint32_t)v;
}

// What a queued outfit change needs, copied so that a later selection doesn't alter a waiting job.
struct Swap {
  Entity ped;
  uint64_t key;
  std::string name;
};

// Creates the new ped at the old one's place first and deletes the old one only after that worked,
// so a failure leaves the world and the selection as they were. releaseModel runs on both
// outcomes.
void swapOutfitJob(const Swap& s) {
  // The ped may have gone, or become the player's body, while the job waited.
  if (!selectable(s.ped)) return;
  const game::Vector3 at = game::entityCoords(s.ped);
  const float heading = game::entityHeading(s.ped);
  game::loadModel(s.key, 4000);
  Entity made{};
  const bool created = game::createPed(s.key, at, heading, &made) && game::entityExists(made);
  game::releaseModel(s.key);
  if (!created) {
    util::notify("Couldn't create %s (Torvalen.log)", s.name.c_str());
    return;
  }
  Entity old = s.ped;
  game::deleteEntity(old);
  // The selection moves to the new ped, so repeated outfit steps go on from there. The scan list
  // keeps the old handle until its next refresh.
  g_selected = made;
  util::notify("Now wearing %s", s.name.c_str());
}

// Holds model and place instead of the ped itself, so the copy can still be made if the original
// vanishes before the job runs.
struct Clone {
  uint64_t key;
  game::Vector3 at;
  float heading;
};

// Success is judged by the created entity, not by the model load. The selection stays on the
// original, and the clone is recorded under kClones.
void cloneJob(const Clone& c) {
  game::loadModel(c.key, 4000);
  Entity made{};
  const bool created = game::createPed(c.key, c.at, c.heading, &made) && game::entityExists(made);
  game::releaseModel(c.key);
  // The leading :: names the namespace made, as distinct from the local entity.
  if (created) ::made::note(::made::kClones, made);
  util::notify(created ? "Cloned" : "Couldn't clone this ped (Torvalen.log)");
}

// A task on the selected ped, locked first when asked.
void task(bool lock, void (*give)(const Entity& ped)) {
  // give is a plain function pointer, so the lambdas passed here can't capture; the ped reaches
  // them as the argument. Locking comes before the task is given, and without a valid selection
  // neither happens.
  Entity ped;
  if (!need(&ped)) return;
  if (lock) lockTasks(ped);
  give(ped);
}

// Rows keep the addresses of g_settings members, so the menu edits the settings directly and they
// have to stay in one place for as long as the pages exist.
void buildInspector(ui::Menu& m, int32_t actions, int32_t tasks) {
  m.addToggle("Scan Nearby Peds", &g_settings.scanNearby,
              "Keep a list of the peds around you, refreshed every second, to cycle through.", nullptr);
  m.addInt("Scan Radius", &g_settings.scanRadius, 5, 150, 5, "%d m", "How far the scan looks.", nullptr);
  m.addAction("Next Ped", "Select the next ped in the scan (nearest first).", [] { step(+1); }).value(scanPosition);
  m.addAction("Previous Ped", "Select the previous ped in the scan.", [] { step(-1); });
  m.addAction("Select Aimed Ped", "Select the ped you aimed at: aim at them, open the menu and press this (within 20 s).",
              selectAimed);
  m.addToggle("3D Selection Marker", &g_settings.showMarker,
              "Floating marker above the selected ped, with its name and distance.", nullptr);
  m.addInfo("Selected", "The ped your commands go to.", selectedName);
  m.addLink("Actions", actions,
            "Freeze, clone, delete or bring the selected ped, go to it, play as it, arm it or change its outfit.", nullptr);
  m.addLink("Tasks", tasks, "Make the selected ped flee, attack, put its hands up, cower, wander, or play a scenario.",
            nullptr);
  // A negative number means there is no clothing page at this moment, and the link is then left
  // out of the menu for good, as the rows are built once.
  const int32_t clothing = wardrobe::pedClothingPage();
  if (clothing >= 0)
    m.addLink("Clothing", clothing,
              "Put any wardrobe piece on the selected ped (tops, pants, shoes, hats, hair...), take pieces off, or "
              "strip everything.",
              [] {
                // Opening the link passes the current selection to the wardrobe, which otherwise
                // isn't told when the selection changes.
                if (selectable(g_selected)) wardrobe::setClothingTarget(g_selected);
              });
}

// Each command asks need for the ped when pressed, not when the row is built, since the selection
// changes in between.
void buildActions(ui::Menu& m) {
  m.addInfo("Selected", "The ped your commands go to.", selectedName);
  m.addAction("Freeze", "Pin the selected ped in place.", [] {
    Entity ped;
    if (need(&ped)) game::invokeNative(kFreeze, ped, true);
  });
  m.addAction("Unfreeze", "Release a frozen ped.", [] {
    Entity ped;
    if (need(&ped)) game::invokeNative(kFreeze, ped, false);
  });
  m.addAction("Clone", "Create a copy of the selected ped next to it (same model).", clone);
  m.addAction("Delete", "Remove the selected ped from the world.", deleteSelected);
  m.addAction("Bring to Me", "Move the selected ped in front of you.", [] {
    Entity ped;
    // Positive y is ahead of the entity, so the ped lands 2 m in front of the player; Go to Ped
    // uses -2 to arrive behind the ped.
    if (need(&ped)) game::setEntityCoords(ped, game::offsetFromEntity(game::playerPed(), 0, 2, 0));
  });
  m.addAction("Go to Ped", "Move yourself next to the selected ped.", [] {
    Entity ped;
    if (!need(&ped)) return;
    // Called before the move, while the player still stands at the old place.
    bookmarks::pushUndo();
    game::setEntityCoords(game::playerVehicleOrPed(), game::offsetFromEntity(ped, 0, -2, 0));
  });
  m.addAction("Play As Selected Ped",
              "Take over the selected ped and play as them (not story characters, guards, animals or people in "
              "vehicles). Restore Original Character brings you back.",
              [] {
                Entity ped;
                // need tests only that the ped can be selected. Whether it may be taken over is
                // decided in switchToNpc, once the job runs.
                if (need(&ped)) peds::queueSwitchToNpc(ped);
              });
  m.addList("Weapon Set", &g_settings.weaponSetIndex, {kWeaponSets[0], kWeaponSets[1], kWeaponSets[2], kWeaponSets[3]},
            "Which of the game's weapon sets to hand over.", nullptr);
  m.addAction("Give Weapons", "Give the selected ped the weapon set above (replaces what it carries).", [] {
    Entity ped;
    if (!need(&ped)) return;
    // The settings can also be changed through settings(), so the number is held within the four
    // entries of kWeaponSets.
    const int32_t set = std::clamp(g_settings.weaponSetIndex, 0, 3);
    game::giveCheatLoadout(ped, set);
    util::notify("Gave the %s set", i18n::tr(kWeaponSets[set]).c_str());
  });
  m.addAction("Next Outfit", "Swap the selected ped for the same character in its next outfit variant (_00 -> _01).",
              [] { swapOutfit(+1); });
  m.addAction("Previous Outfit", "Swap the selected ped for its previous outfit variant.", [] { swapOutfit(-1); });
}

// Commands that ambient reactions would spoil pass true to task and are locked first: flee,
// attack, hands up and cower. The calmer ones pass false and leave the ped's reactions as they
// are.
void buildTasks(ui::Menu& m) {
  m.addInfo("Selected", "The ped your commands go to.", selectedName);
  m.addToggle("Lock Tasks", &g_settings.lockTasksOn, "Stop ambient reactions from cancelling the commands below.",
              nullptr);
  m.addAction("Flee From You", "The selected ped runs away from you.", [] {
    task(true, [](const Entity& ped) { game::invokeNative(kFlee, ped, game::playerPed(), 0, 0); });
  });
  m.addAction("Attack You", "The selected ped fights you.", [] {
    task(true, [](const Entity& ped) { game::invokeNative(kCombat, ped, game::playerPed(), 0, 0, 0, 0); });
  });
  m.addAction("Attack Nearest Ped", "The selected ped fights the ped closest to it.", [] {
    Entity ped;
    // Doesn't go through task, because a target has to be found first. The ped is locked only once
    // there is one, so a failed search changes nothing about it.
    if (!need(&ped)) return;
    Entity other{};
    const game::Spared spared = game::sparedNow();
    // Takes the first ped in the list's order that is neither the selected one nor spared.
    for (const Entity& e : game::nearbyPeds(60, 16))
      if (e != ped && !game::isSpared(e, spared)) {
        other = e;
        break;
      }
    if (other.zero()) {
      util::notify("No other ped nearby");
      return;
    }
    lockTasks(ped);
    game::invokeNative(kCombat, ped, other, 0, 0, 0, 0);
  });
  m.addAction("Hands Up", "Hands up, facing you, for 10 seconds.", [] {
    task(true, [](const Entity& ped) { game::invokeNative(kHandsUp, ped, 10000, game::playerPed(), -1, 0); });
  });
  m.addAction("Cower", "Cower from you for 10 seconds.", [] {
     task(true, [](const Entity& ped) { game::invokeNative(kCower, ped, 10000, game::playerPed(), 0); });
   }).experimental();
  m.addAction("Jump", "Jump on the spot.", [] {
     task(false, [](const Entity& ped) { game::invokeNative(kJump, ped, true); });
   }).experimental();
  m.addAction("Wander", "Walk around normally.", [] {
     task(false, [](const Entity& ped) { game::invokeNative(kWander, ped, 10.0f, 10); });
   }).experimental();
  m.addAction("Stand Still", "Stop and stand for 15 seconds.", [] {
     task(false, [](const Entity& ped) { game::invokeNative(kStandStill, ped, 15000); });
   }).experimental();
  m.addAction("Clear Tasks", "Cancel whatever the ped is doing.", [] {
     task(false, [](const Entity& ped) {
       // Lifts the event block that lockTasks may have set, so the ped can react to its
       // surroundings again once its tasks are cleared.
       game::invokeNative(kBlockEvents, ped, false);
       game::invokeNative(kClearTasks, ped, false, false);
     });
   }).experimental();
  // The options are a copy of the labels at this moment; after a change to g_scenarios,
  // reloadScenarios has to renew them.
  m.addList("Scenario", &g_settings.scenarioIndex, scenarioOptions(),
            "Scenarios from Lumicade\\scenarios.txt. Their GTA VI names aren't public yet: capture them with the "
            "Torvalen console and add them there.",
            nullptr)
      .rawOptions();
  m.addAction("Play Scenario", "Start the scenario above on the selected ped.", playScenario).experimental();
  m.addAction("Play Animation",
              "Not possible yet: this game build has no native to play an animation. Use the commands and scenarios "
              "above.",
              nullptr)
      .notInThisBuild();
}
}  // namespace

Settings& settings() { return g_settings; }

// Stores the handle untested; selected, need and tick sort out one that can't be used.
void select(const Entity& ped) { g_selected = ped; }

// Unlike need, gives a zero entity without a notice and leaves the stored selection alone.
Entity selected() {
  if (selectable(g_selected)) return g_selected;
  return {};
}

// With scanning switched on, tick fills the list again at its next due scan.
void clearSelection() {
  g_selected = {};
  g_scan.clear();
}

// The form is label|name, and a lone field serves as both. "Lean|0x1F" gives label "Lean" and hash
// 31; a name without 0x is hashed with joaat. On false, *out is left untouched.
bool parseScenarioLine(const std::string& raw, Scenario* out) {
  const std::string line = util::trim(raw);
  if (line.empty() || line[0] == '#') return false;
  const std::vector<std::string> fields = util::split(line, '|');
  Scenario s;
  s.label = util::trim(fields[0]);
  const std::string name = fields.size() > 1 ? util::trim(fields[1]) : s.label;
  // Three characters at least, so a bare "0x" is hashed as a name instead of read as zero.
  if (name.size() >= 3 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
    s.hash = hexValue(name.substr(2));
  else
    s.hash = util::joaat(name.c_str());
  *out = s;
  return true;
}

// Addon scenarios follow those of the file, so adding some doesn't shift the numbers of the file's
// entries.
void loadScenarios() {
  g_scenarios.clear();
  std::vector<std::string> lines = util::readLines(util::dataFolder() + L"scenarios.txt", "no scenarios are listed");
  for (const std::string& l : addons::dataLines(2)) lines.push_back(l);
  Scenario s;
  for (const std::string& l : lines)
    if (parseScenarioLine(l, &s)) g_scenarios.push_back(s);
}

const std::vector<Scenario>& scenarios() { return g_scenarios; }

// Renews the list and the menu row that shows it. Before registerPages there is no such row, and
// only the list is loaded.
void reloadScenarios() {
  loadScenarios();
  if (g_tasksPage < 0) return;
  for (ui::Row& r : ui::page(g_tasksPage).rows) {
    // The row is recognised by the setting it edits, not by its title or position.
    if (r.intTarget != &g_settings.scenarioIndex) continue;
    r.options = scenarioOptions();
    // An index past the new end goes back to the first entry: with 3 options left, index 5 becomes
    // 0 and the maximum 2.
    if (g_settings.scenarioIndex >= (int32_t)r.options.size()) g_settings.scenarioIndex = 0;
    r.intMax = (int32_t)r.options.size() - 1;
  }
}

// Replaces the list, but keeps a selected ped that just dropped out of it, so that stepping goes
// on from there. With a radius of 50 m it is put in front while nearer than 75 m; the list can
// then hold 65 entries.
void refreshScan() {
  g_scan = game::nearbyPeds((float)g_settings.scanRadius, 64);
  if (!selectable(g_selected) || indexIn(g_scan, g_selected) >= 0) return;
  const float d = game::distance(game::entityCoords(game::playerPed()), game::entityCoords(g_selected));
  if (d < 1.5f * (float)g_settings.scanRadius) g_scan.insert(g_scan.begin(), g_selected);
}

const std::vector<Entity>& scanList() { return g_scan; }

// Scans first, so stepping works with the periodic scan switched off and the position refers to
// the peds of this moment.
void step(int direction) {
  refreshScan();
  if (g_scan.empty()) {
    g_selected = {};
    util::notify("No peds within %d m", g_settings.scanRadius);
    return;
  }
  const int i = indexIn(g_scan, g_selected);
  // A selection outside the list has no neighbour, so either direction starts at the front.
  if (i < 0) {
    g_selected = g_scan.front();
    return;
  }
  const int n = (int)g_scan.size();
  // % keeps the sign of a negative number, hence the added n: with 5 peds, going back from 0 gives
  // (-1 + 5) % 5 = 4, and going on from 4 gives 0.
  g_selected = g_scan[(size_t)(((i + direction) % n + n) % n)];
}

std::string selectedName() {
  if (g_selected.zero() || !game::entityExists(g_selected)) return i18n::tr("none");
  return models::prettyName(peds::modelName(game::entityModel(g_selected)));
}

// A selection outside the list has index -1 and so shows as 0, for instance "0 / 12".
std::string scanPosition() {
  if (g_scan.empty()) return i18n::tr("0 found");
  return util::format("%d / %zu", indexIn(g_scan, g_selected) + 1, g_scan.size());
}

// Players are turned away as well as anything selectable refuses. On failure the earlier selection
// stays.
void selectAimed() {
  const Entity t = game::aimedPed(20);
  if (selectable(t) && game::isPed(t) && !pcall::yes(kIsPedAPlayer, t)) {
    g_selected = t;
    util::notify("Selected %s", selectedName().c_str());
    return;
  }
  util::notify("Aim at a ped first");
}

// Does nothing with the setting off, so callers need not test it. Blocked events stop reactions
// from interrupting, and the keep flag asks the game to hold on to the task.
void lockTasks(const Entity& ped) {
  if (!g_settings.lockTasksOn) return;
  game::invokeNative(kBlockEvents, ped, true);
  game::invokeNative(kKeepTask, ped, true);
}

void deleteSelected() {
  Entity ped;
  if (!need(&ped)) return;
  // The delete gets a copy, so ped still names the entity for the existence test below.
  Entity handle = ped;
  if (game::deleteEntity(handle))
    util::notify("Deleted");
  else
    util::notify("The game kept this ped (mission peds can refuse)");
  // Asks the world instead of the delete's result: a ped the game kept stays selected.
  if (!game::entityExists(ped)) g_selected = {};
}

// Model, place and heading are read now, so the clone appears 1.5 m beside where the ped stood
// when the command was given.
void clone() {
  Entity ped;
  if (!need(&ped)) return;
  const Clone c{game::entityModel(ped), game::offsetFromEntity(ped, 1.5f, 0, 0), game::entityHeading(ped)};
  jobs::enqueue("Cloning ped", [c] { cloneJob(c); });
}

void swapOutfit(int direction) {
  Entity ped;
  if (!need(&ped)) return;
  const uint64_t model = game::entityModel(ped);
  uint64_t key = 0;
  std::string name;
  // key and name are used only after a true result; otherwise the ped is left alone.
  if (!peds::nextOutfit(model, direction, &key, &name)) {
    util::notify("No other outfit variant of %s is known", peds::modelName(model).c_str());
    return;
  }
  const Swap s{ped, key, models::prettyName(name)};
  jobs::enqueue(util::format(i18n::tr("Re-dressing as %s").c_str(), s.name.c_str()).c_str(),
                [s] { swapOutfitJob(s); });
}

void playScenario() {
  Entity ped;
  if (!need(&ped)) return;
  // Has to come before the clamp: with an empty list its upper bound would be -1, below the lower
  // one, which std::clamp doesn't allow.
  if (g_scenarios.empty()) {
    util::notify("No scenarios in Lumicade\\scenarios.txt yet");
    return;
  }
  const size_t i = (size_t)std::clamp(g_settings.scenarioIndex, 0, (int32_t)g_scenarios.size() - 1);
  lockTasks(ped);
  game::invokeNative(kScenarioInPlace, ped, g_scenarios[i].hash, 0, true, 0, -1.0f, false);
}

// Scenarios are loaded first because buildTasks copies their labels. The three pages are added
// before any is filled, since the inspector's rows link to the other two by number.
int32_t registerPages() {
  loadScenarios();
  g_inspectorPage = ui::addPage("NPC Inspector", "npc_inspector");
  const int32_t actions = ui::addPage("Actions", "npc_actions");
  g_tasksPage = ui::addPage("Tasks", "npc_tasks");
  ui::page(actions).rememberGroup = "npc_inspector";
  ui::page(g_tasksPage).rememberGroup = "npc_inspector";
  buildInspector(ui::page(g_inspectorPage), actions, g_tasksPage);
  buildActions(ui::page(actions));
  buildTasks(ui::page(g_tasksPage));
  return g_inspectorPage;
}

void tick(double now) {
  // Gone, or the body the player took over: let go.
  if (!g_selected.zero() && !selectable(g_selected)) g_selected = {};
  if (!g_settings.scanNearby || now < g_nextScan) return;
  // Counted from now, not from the last due time, so after a pause one scan follows instead of a
  // series.
  g_nextScan = now + 1.0;
  refreshScan();
  // Picks a ped unasked only while the inspector page is on screen and nothing is selected;
  // elsewhere an empty selection stays empty.
  if (g_selected.zero() && !g_scan.empty() && ui::isOpen() && g_inspectorPage >= 0 &&
      ui::currentPage() == g_inspectorPage)
    g_selected = g_scan.front();
}

// Metres are rounded to whole numbers: ("Cop", 12.4, 150) gives "Cop  12 m  HP 150".
std::string markerLabel(const std::string& name, float metres, int health) {
  return util::format("%s  %.0f m  HP %d", name.c_str(), metres, health);
}

// Computes positions without drawing, with x and y as the point the arrow hangs over. The arrow's
// top is 14 pixels above y.
Marker markerLayout(float x, float y, const std::string& label, float aspect, uint32_t accent, uint32_t accent2) {
  Marker m{};
  for (int i = 0; i < 12; ++i) {
    // One-pixel rows shrink from 24 pixels at i = 0 to 2 at i = 11, each centred on x, which makes
    // a triangle pointing down. The top three take the second accent colour.
    const float w = ui::pxToX(2.0f * (float)(12 - i));
    m.arrow[i] = {x - w / 2, y - ui::pxToY(14) + ui::pxToY((float)i), w, ui::pxToY(1), i < 3 ? accent2 : accent};
  }
  // An estimate from the number of characters, not bytes; dividing by the aspect turns a height
  // into a width. 20 characters at aspect 1.6 give 20 * 0.0125 * 0.56 / 1.6 = 0.0875. The 0.0125
  // has to stay equal to the size drawHud passes to drawText.
  const float width = (float)util::utf8Length(label) * 0.0125f * 0.56f / (aspect > 0 ? aspect : 1.0f);
  // 6 pixels of margin on either side of the text. The box spans 36 to 16 pixels above y, which
  // leaves 2 pixels to the arrow.
  m.box = {x - width / 2 - ui::pxToX(6), y - ui::pxToY(26) - ui::pxToY(10), width + ui::pxToX(12), ui::pxToY(20),
           0x0A0713C8u};
  m.textX = x;
  // The middle of the box's height, 10 pixels below its top.
  m.textY = y - ui::pxToY(26);
  return m;
}

void drawHud() {
  if (!g_settings.showMarker || !selectable(g_selected) || ui::hudHidden()) return;
  // Time in tenths of a second, 12.37 becoming 12.3, so the bobbing height changes ten times a
  // second and not with each frame.
  const double t = std::floor(util::now() * 10.0) / 10.0;
  game::Vector3 p = game::entityCoords(g_selected);
  // The marker floats between 1.19 and 1.31 above the ped's position.
  p.z += 1.25f + 0.06f * (float)std::sin(4.0 * t);
  float x = 0, y = 0;
  // With the selected ped off screen the dots for the other peds are not drawn either.
  if (!game::worldToScreen(p, &x, &y)) return;
  const std::string label =
      markerLabel(selectedName(), game::distance(game::entityCoords(game::playerPed()), game::entityCoords(g_selected)),
                  pcall::integer(kGetHealth, g_selected));
  const Marker m = markerLayout(x, y, label, ui::aspect(), ui::accentColor(), ui::accent2Color());
  for (const Rect& r : m.arrow) ui::drawRect(r.x, r.y, r.w, r.h, r.colour);
  ui::drawRect(m.box.x, m.box.y, m.box.w, m.box.h, m.box.colour);
  ui::drawText(label, m.textX, m.textY, 0.0125f, 0xFFFFFFFFu, 1);
  if (!g_settings.scanNearby) return;
  const uint32_t dot = ui::withAlpha(ui::accentColor(), 0x90);
  for (const Entity& e : g_scan) {
    // The list can be about a second old, so a ped in it may have gone; the selected one already
    // has the arrow.
    if (e == g_selected || !game::entityExists(e)) continue;
    game::Vector3 q = game::entityCoords(e);
    q.z += 1.1f;
    float dx = 0, dy = 0;
    if (game::worldToScreen(q, &dx, &dy))
      ui::drawRect(dx - ui::pxToX(3), dy - ui::pxToY(3), ui::pxToX(6), ui::pxToY(6), dot);
  }
}

void tickStep(double now, float) { tick(now); }
void drawHudStep(double, float) { drawHud(); }

// Puts the module state back to its starting values. Pages already added to the menu are not
// removed; only their numbers are forgotten here.
void resetForTests() {
  g_settings = Settings{};
  g_selected = {};
  g_scan.clear();
  g_nextScan = 0;
  g_scenarios.clear();
  g_inspectorPage = g_tasksPage = -1;
}

}  // namespace npc
