// The UI script: start-up, then the frame with its fixed step order.
#include <windows.h>

#include <cstdlib>

#include "addons/addons.h"
#include "app/app.h"
#include "app/mainmenu.h"
#include "app/wiring.h"
#include "body/failsafe.h"
#include "body/shapecontrols.h"
#include "core/aim.h"
#include "core/clock.h"
#include "core/custody.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/instance.h"
#include "core/log.h"
#include "core/perf.h"
#include "core/updates.h"
#include "core/vspawn.h"
#include "core/wine.h"
#include "peds/animals.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places/teleport.h"
#include "places/visuals.h"
#include "player/aimassist.h"
#include "player/bodyguards.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/profile_step.h"
#include "player/world.h"
#include "services/favorites.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "services/search.h"
#include "services/selftest.h"
#include "services/settings.h"
#include "spawner/sandbox.h"
#include "spawner/spooner.h"
#include "ui/draw.h"
#include "ui/hotkeys.h"
#include "ui/layer.h"
#include "ui/menu.h"
#include "ui/pads.h"
#include "ui/tick.h"
#include "vehicles/speedometer.h"
#include "vehicles/vehicles.h"
#include "wardrobe/undress.h"
#include "weapons/weapons.h"

namespace app {

namespace {
// Only readyLine compares against this: another build gets the "untested" toast, and no step is
// switched off for it.
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint64_t kPlayerPedId = 0x6471F11FF69D8A77ull;  // PLAYER_PED_ID
constexpr int kCleanRecordingHotkey = 1;

// Set once and not reset, so one loaded copy runs at most one UI loop.
bool g_started = false;

// The result is read as two 64-bit words, and one non-zero word is enough to count as a player. A
// null result counts as none, so recovery is put off to a later frame.
bool nativePlayerPedExists() {
  hookapi::nativeInit(kPlayerPedId);
  const uint64_t* r = hookapi::nativeCall();
  return r && (r[0] != 0 || r[1] != 0);
}

// The step tables. Each area adds its row at its place in the order: input
// (pads::tick, ui::tick), then the feature ticks from keybinds::tick to
// addons::tick, then the drawing steps from npc::drawHud to speedometer::draw.
// Rows of areas not built yet are absent.
void padsTick(double, float) { pads::tick(); }
// Small adapters like this one give a tick the Step signature, dropping the argument it does not
// take.
void lateCreates(double now, float) { vspawn::tickLate(now); }
void transformTick(double now, float) { game::transformTick(now); }
const Step kInputRows[] = {{"pads::tick", padsTick}, {"ui::tick", ui::tick}};
const StepList kInputSteps{kInputRows, sizeof kInputRows / sizeof kInputRows[0]};
void updatesTick(double now, float) { updates::tick(now); }
void weaponsTick(double now, float) { weapons::tick(now); }
void labTick(double, float) { lab::tick(); }
void bodyshapeTick(double now, float) { bodyshape::tick(now); }
void keybindsTick(double now, float) { keybinds::tick(now); }
void rememberTick(double now, float) { remember::tick(now); }
void vehiclesTick(double now, float) { vehicles::tick(now); }
void wardrobeTick(double now, float) { wardrobe::tick(now); }
void speedometerTick(double now, float) { speedometer::tick(now); }
void failsafeTick(double now, float) { failsafe::tick(now); }
void speedometerDraw(double, float) { speedometer::draw(); }
void wearlookTick(double now, float) { wearlook::tick(now); }
// Row order is run order. The first 39 rows update and the last 7 draw, so the drawing steps show
// what this frame's updates left. A row that runs Unload cuts off those below it.
const Step kFeatureRows[] = {
    {"keybinds::tick", keybindsTick},
    {"search::tick", search::tickStep},
    {"favorites::tick", favorites::tickStep},
    {"bookmarks::tickHotkeys", bookmarks::tickHotkeysStep},
    {"models::validateSome", models::validateStep},
    {"game::learnRotationUnits", game::learnRotationUnitsStep},
    {"game::trackAim", game::trackAimStep},
    {"player::tick", player::tickStep},
    {"trainingMenu::tick", profile::trainingStep},
    {"criminal::tick", profile::criminalStep},
    {"relation::tick", profile::relationStep},
    {"heat::tick", profile::heatStep},
    {"remember::tick", rememberTick},
    {"updates::tick", updatesTick},
    {"weapons::tick", weaponsTick},
    {"aimassist::tick", aimassist::tickStep},
    {"vehicles::tick", vehiclesTick},
    {"wardrobe::tick", wardrobeTick},
    {"teleport::tick", teleport::tickStep},
    {"speedometer::tick", speedometerTick},
    {"visuals::tick", visuals::tickStep},
    {"peds::tick", peds::tickStep},
    {"wearlook::tick", wearlookTick},
    {"failsafe::tick", failsafeTick},
    {"game::transformTick", transformTick},
    {"npc::tick", npc::tickStep},
    {"bodyguards::tick", bodyguards::tickStep},
    {"world::tick", world::tickStep},
    {"sandbox::tick", sandbox::tickStep},
    {"noclip::tick", noclip::tickStep},
    {"animals::tick", animals::tickStep},
    {"freecam::tick", freecam::tickStep},
    {"spooner::tick", spooner::tickStep},
    {"vspawn::tickLate", lateCreates},
    {"firstperson::tick", firstperson::tickStep},
    {"selftest::tick", selftest::tickStep},
    {"lab::tick", labTick},
    {"bodyshape::tick", bodyshapeTick},
    {"addons::tick", addons::tick},
    {"npc::drawHud", npc::drawHudStep},
    {"freecam::drawHud", freecam::drawHudStep},
    {"noclip::drawHud", noclip::drawHudStep},
    {"spooner::drawHud", spooner::drawHudStep},
    {"visuals::draw", visuals::drawStep},
    {"aimassist::draw", aimassist::drawStep},
    {"speedometer::draw", speedometerDraw},
};
const StepList kFeatureSteps{kFeatureRows, sizeof kFeatureRows / sizeof kFeatureRows[0]};
// freecam, noclip, spooner, sandbox recoverAfterReload, in that order.
const Step kRecoveryRows[] = {
    {"freecam::recoverAfterReload", freecam::recoverStep},
    {"noclip::recoverAfterReload", noclip::recoverStep},
    {"spooner::recoverAfterReload", spooner::recoverStep},
    {"sandbox::recoverAfterReload", sandbox::recoverStep},
};
const Step* const kRecovery = kRecoveryRows;
const size_t kRecoveryCount = sizeof kRecoveryRows / sizeof kRecoveryRows[0];
// The start-up's data loaders after settings.ini: keybinds, remember,
// speedometer and visuals settings, models, bookmarks, locations; then the
// page tree and the Remember Options pass.
void (*const kLoaders[])() = {keybinds::load,         remember::load, speedometer::loadSettings,
                              visuals::loadSettings,  models::load,   bookmarks::load,
                              locations::load};
const size_t kLoaderCount = sizeof kLoaders / sizeof kLoaders[0];

// Initialised from the tables above, which must stay defined before it in this file. The frame
// reads its clock, player test and steps from here, so a replacement made through loopParts()
// takes effect at the next use.
LoopParts g_parts = defaultLoopParts();

// False when a step ran Unload (the menu's row, or a key bound to it): the
// steps after it do not run.
bool runSteps(const StepList& list, double now, float dt, bool timed) {
  for (size_t i = 0; i < list.count; ++i) {
    // Tested before each row, so a step that unloads is the last to run. The test after the loop
    // catches an Unload in the final row, which no further turn would see.
    if (unloaded) return false;
    const Step& s = list.rows[i];
    if (!timed) {
      s.run(now, dt);
      continue;
    }
    // Nanoseconds over 1,000,000 give milliseconds: 2,500,000 ns is added as 2.5 under the step's
    // label.
    const int64_t before = perf::steadyNs();
    s.run(now, dt);
    perf::add(s.label, double(perf::steadyNs() - before) / 1000000.0);
  }
  return !unloaded;
}

// After Unload a create given up on still lands: its watch goes on; and
// First Person's turn-off waits for the game's view to leave first person.
void afterUnload(double now) {
  vspawn::watchLate(now);
  firstperson::afterUnload(now);
}

// Reads settings.ini once at start-up, so an edit of perf_log counts from the next start. A
// missing key reads as 0, which leaves timing off and the hook's own perf log untouched.
void readPerfSwitch() {
  util::Ini settings;
  util::readIni(settings, util::dataFolder() + L"settings.ini");
  perf::setEnabled(util::iniGetInt(settings, "perf_log", 0) != 0);
  if (!perf::enabled()) return;
  util::log("perf: perf_log=1: Lumicade's per-frame steps are timed and logged every 10 s");
  hookapi::setPerfLog(1);
}

// Has to follow the loaders, since it names the key and pad combination bound to hotkey 0. The log
// line is written for any build; only the toast differs.
void readyLine() {
  const uint32_t game = hookapi::getGameVersion();
  const std::string key = ui::hotkeyKeyName(ui::hotkeyKey(0));
  util::log("v%s ready (game %u, Torvalen %06X, %s): %s opens the menu", kVersion, (unsigned)game,
            (unsigned)hookapi::getHookVersion(), ui::layerName().c_str(), key.c_str());
  if (game == kKnownBuild)
    util::toast("Lumicade v%s ready: %s opens the menu (pad: %s)", kVersion, key.c_str(),
                ui::padComboName(ui::hotkeyPadCombo(0), false).c_str());
  else
    util::toast("Lumicade v%s: untested game build %u (made for Xbox Series 1.0.2.1)", kVersion, (unsigned)game);
}
}  // namespace

void loopHotkeys() {
  // Only switching off is announced: while the mode is on and the menu closed, nothing is to
  // appear on screen.
  if (ui::hotkeyPressed(kCleanRecordingHotkey)) {
    cleanRecording = !cleanRecording;
    if (!cleanRecording) util::notify("Clean recording mode off");
  }
  // Hotkey 11 is seen by its pad combination only: its key is the hook's own.
  if (ui::hotkeyPressed(ui::kReloadHotkey)) {
    util::log("hotkeys: Reload Plugins (pad)");
    if (!ui::requestPluginReload())
      util::notify("This Torvalen.dll can't reload on a pad combo: install Lumicade 0.11.0's Torvalen.dll (update.bat)");
  }
}

// Returned by value, so a caller can change its copy or assign a fresh one to loopParts() to get
// the menu's own parts back.
LoopParts defaultLoopParts() {
  return LoopParts{util::now, nativePlayerPedExists, kInputSteps, kFeatureSteps, kRecovery, kRecoveryCount};
}

LoopParts& loopParts() { return g_parts; }

// The order matters: the instance is claimed before any file is read, wire() comes before the page
// tree that needs the registrars, and the settings and data are loaded before the pages are built
// and walked.
void startUp(Loop& loop) {
  instance::claim();
  srand(GetTickCount());
  wire();
  settings::load();
  readPerfSwitch();
  for (size_t i = 0; i < kLoaderCount; ++i) kLoaders[i]();
  // A tree that already has pages is kept; building again would add every page a second time and
  // the root would no longer be page 0.
  if (ui::pageCount() == 0) buildMainMenu();
  remember::walkAllPages();
  optionsFromCopyBefore();
  readyLine();
  wine::report();
  // Taken last, so the time spent loading does not count into the first frame's dt.
  loop.prev = g_parts.clock();
}

void frame(Loop& loop) {
  double now;
  float dt;
  // Normally passes once. A failed heartbeat claims the instance again and goes round for a fresh
  // time, so no step runs without the claim.
  for (;;) {
    now = g_parts.clock();
    double d = now - loop.prev;
    // Held between 0 and 0.1 s: a clock that went back gives 0, a 16 ms frame stays 0.016, and a 3
    // s stall gives 0.1, so steps do not leap ahead. Only dt is limited; now stays the real time.
    dt = float(d < 0.0 ? 0.0 : d > 0.1 ? 0.1 : d);
    loop.prev = now;
    if (instance::heartbeat(now)) break;
    instance::claim();
    // The claim may have waited; without this reset the next turn would count that wait as frame
    // time.
    loop.prev = g_parts.clock();
  }
  // The script keeps being called after Unload, and these frames do nothing but the watches in
  // afterUnload.
  if (unloaded) {
    afterUnload(now);
    return;
  }
  // Read once, so both step lists of a frame are timed or neither is.
  const bool timed = perf::enabled();
  if (timed) perf::frameStart();
  // Runs once per Loop, on the first frame with a player and before that frame's steps, so the
  // features start from recovered state. These rows go around runSteps and are not timed.
  if (!loop.recovered && g_parts.playerPedExists()) {
    for (size_t i = 0; i < g_parts.recoveryCount; ++i) g_parts.recovery[i].run(now, dt);
    loop.recovered = true;
  }
  // From Unload on, its frame runs only what every later frame runs: not the
  // frame's hotkeys, the feature and drawing steps, nor the tail.
  bool running = runSteps(g_parts.input, now, dt, timed);
  if (running) {
    // Comes after the input rows, so it sees this frame's keys and pads, and is skipped if one of
    // them ran Unload.
    loopHotkeys();
    running = runSteps(g_parts.features, now, dt, timed);
  }
  // Reached with Unload run by an input row or by a feature row; the watches start in that same
  // frame.
  if (!running) {
    afterUnload(now);
    return;
  }
  // Asked for after the drawing rows, so their drawing is included in what wine::tick is told.
  const bool drew = ui::takeDrewFlag();
  wine::tick(now, drew, ui::pxToX(1), ui::pxToY(1));
  perf::report(now);
}

// Does not return in normal running: the loop goes on after Unload too, for afterUnload's watches.
void uiScript() {
  // A second run would repeat the start-up and step every feature twice a frame over the same
  // state.
  if (g_started) {
    util::log("UI script started a second time in this copy: the second one stops");
    return;
  }
  g_started = true;
  Loop loop;
  startUp(loop);
  for (;;) {
    frame(loop);
    // Hands control back to the game until its next frame; without it the loop would never let the
    // game go on.
    hookapi::scriptWait(0);
  }
}

}  // namespace app
