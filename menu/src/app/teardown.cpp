// Entry and the undo chain at unload.
#include <windows.h>

#include "addons/addons.h"
#include "app/alloff.h"
#include "app/app.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "common/guard/guard.h"
#include "core/files.h"
#include "core/hookapi.h"
#include "core/custody.h"
#include "core/instance.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/made.h"
#include "core/vspawn.h"
#include "places/teleport.h"
#include "places/visuals.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/weather.h"
#include "player/world.h"
#include "player/weatherfix.h"
#include "services/remember.h"
#include "spawner/sandbox.h"
#include "spawner/spooner.h"
#include "ui/keys.h"
#include "ui/pads.h"
#include "ui/textentry.h"
#include "vehicles/siren.h"
#include "vehicles/vehicles.h"
#include "vehicles/vpreview.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace app {

namespace {
// In exactly this order; each area adds its row at its place (freecam,
// noclip and the options first, then pads, body shape, spooner, UI, weather
// fix, weather, first person, weapon values, vehicle pictures), before the
// keyboard handler's row.
// A reload may have no next copy to recover the freecam or noclip: the camera
// and the player are given back here (Ghost Observer's switches before the
// options are written). Not at process end: natives are called.
void freecamShutdown(bool processEnding) {
  if (!processEnding) freecam::shutdown();
}
void noclipShutdown(bool processEnding) {
  if (!processEnding) noclip::shutdown();
}
}  // namespace

// The next copy restores only what Remember Options keeps: the values now are
// written for it, and the player's other switches and Game Speed go off; with
// Remember Options off every option goes off in the game, as Turn Everything
// Off does (and the clock runs again, which Turn Everything Off leaves), and
// the files the next copy reads stay as the player left them. What stays in
// the game is written to state.ini, where the next copy takes it as its own
// (optionsFromCopyBefore).
void optionsOffForNextCopy(bool processEnding) {
  if (processEnding) return;
  remember::saveBeforeUnload();
  if (!*remember::enabledFlag()) {
    allOffInGame();
    world::turnOffExcept(remember::restoresNextTime);
  } else {
    player::turnOffExcept(remember::keptForNextCopy);
    world::turnOffExcept(remember::keptForNextCopy);
    weapons::turnOffExcept(remember::keptForNextCopy);
  }
  remember::handOverKept();
  weather::handOver();
}

void optionsFromCopyBefore() {
  weather::takeOver();
  remember::adoptKept();
  world::adoptKept();
}

namespace {
void padsShutdown(bool processEnding) { pads::shutdown(processEnding); }
// The character's own body back (not at process end: the game is called);
// the hooks stay in the game, only their handlers are cleared.
void bodyshapeShutdown(bool processEnding) {
  if (!processEnding) bodyshape::putOwnBodyBack();
  bodyshape::shutdown(processEnding);
}
void spoonerShutdown(bool processEnding) { spooner::shutdown(processEnding); }
void uiShutdown(bool processEnding) { ui::shutdown(processEnding); }
void weatherfixShutdown(bool) { weatherfix::shutdown(); }
void weatherShutdown(bool) { weather::shutdown(); }
void firstpersonShutdown(bool processEnding) { firstperson::shutdown(processEnding); }
void wmodsShutdown(bool) { wmods::shutdown(); }
// Not at process end: the picture loader was stopped where it stood, perhaps
// inside the condition variable it would be woken through.
void vpreviewShutdown(bool processEnding) {
  if (!processEnding) vpreview::shutdown();
}
// A reload deletes a running rebuild's fiber: its held view and stand-in are
// undone here. Not at process end (natives are called).
void rebuildShutdown(bool processEnding) {
  if (!processEnding) game::shutdownRebuild();
}
// A reload deletes the worker's job mid-wait and stops the frame steps: what
// they hold in the game is given back here (not at process end: natives are
// called). The next copy starts with every toy off and outside Spooner Mode.
void teleportShutdown(bool processEnding) {
  if (!processEnding) teleport::shutdown();
}
// The car a spawn froze across its waits.
void spawnShutdown(bool processEnding) {
  if (!processEnding) vehicles::shutdownSpawn();
}
void sandboxShutdown(bool processEnding) {
  if (!processEnding) sandbox::shutdown();
}
void spoonerGiveBack(bool processEnding) {
  if (!processEnding) spooner::giveBackAtUnload();
}
void blipsShutdown(bool processEnding) {
  if (!processEnding) visuals::shutdownBlips();
}
void sirenShutdown(bool) { siren::shutdown(); }
// The cars the held vehicle options were written to, the ones the player
// left too; the current car keeps those the next copy restores, and is
// handed to it. Not at process end (natives are called).
void vehiclesGiveBack(bool processEnding) {
  if (!processEnding) vehicles::giveBackCars(remember::nextCopyValue);
}
// Helpers deleted, addon spawns to the game, the spawners' lists and the
// creates still being made (from vspawn's step) written for the next copy.
void madeSave(bool processEnding) {
  if (!processEnding) made::saveBeforeUnload();
}
// The game rewrites held task records at every collection: none may outlive
// the copy. Not at process end (the game's code is called).
void vspawnShutdown(bool processEnding) {
  if (!processEnding) vspawn::shutdown();
}
// Running addons hear their shutdown while the table still answers (their
// pages, the log, the hook). Not at process end: their modules may have been
// detached already.
void addonsShutdown(bool processEnding) {
  if (!processEnding) addons::shutdownAll();
}
// Not at process end: the exit may have killed a thread that held the hook's
// lock, and nothing calls the handler or the scripts again then.
void unregisterKeys(bool processEnding) {
  if (!processEnding) hookapi::keyboardHandlerUnregister(ui::keyboardHandler);
}
void unregisterScripts(bool processEnding) {
  if (!processEnding) hookapi::scriptUnregister(module());
}
void releaseInstance(bool) { instance::release(); }
void clearListeners(bool) { game::clearListeners(); }
// Addon values changed in the last 2 s; no addon code runs. Not at process
// end (the file writer may have stopped mid-write).
void writeAddonValues(bool processEnding) {
  if (!processEnding) addons::writePendingValues();
}
// Scripts are gone by now: no Sandbox step runs beside it.
void saveSandbox(bool processEnding) {
  if (!processEnding) sandbox::saveBeforeUnload();
}
// At a reload the queued texts reach the disk before the new copy reads them,
// and those the disk still refuses go to the next copy. At process end (the
// writer thread may have been stopped mid-write) each is tried once more,
// without waiting on a lock.
void flushWrites(bool processEnding) {
  if (processEnding) {
    util::writeAtProcessEnd();
    return;
  }
  util::flushWrites();
  util::handKeptTexts();
}

const UndoStep kUndoChain[] = {
    {"freecam::shutdown", freecamShutdown},
    {"noclip::shutdown", noclipShutdown},
    {"app::optionsOffForNextCopy", optionsOffForNextCopy},
    {"pads::shutdown", padsShutdown},
    {"bodyshape::shutdown", bodyshapeShutdown},
    {"spooner::shutdown", spoonerShutdown},
    {"ui::shutdown", uiShutdown},
    {"weatherfix::shutdown", weatherfixShutdown},
    {"weather::shutdown", weatherShutdown},
    {"firstperson::shutdown", firstpersonShutdown},
    {"wmods::shutdown", wmodsShutdown},
    {"vpreview::shutdown", vpreviewShutdown},
    {"game::shutdownRebuild", rebuildShutdown},
    {"teleport::shutdown", teleportShutdown},
    {"vehicles::shutdownSpawn", spawnShutdown},
    {"sandbox::shutdown", sandboxShutdown},
    {"spooner::giveBackAtUnload", spoonerGiveBack},
    {"visuals::shutdownBlips", blipsShutdown},
    {"siren::shutdown", sirenShutdown},
    {"vehicles::giveBackCars", vehiclesGiveBack},
    {"vspawn::shutdown", vspawnShutdown},
    {"addons::shutdownAll", addonsShutdown},
    {"made::saveBeforeUnload", madeSave},
    {"keyboardHandlerUnregister", unregisterKeys},
    {"scriptUnregister", unregisterScripts},
    {"instance::release", releaseInstance},
    {"game::clearListeners", clearListeners},
    {"addons::writePendingValues", writeAddonValues},
    {"sandbox::saveBeforeUnload", saveSandbox},
    {"util::flushWrites", flushWrites},
};

const UndoStep* g_rows = kUndoChain;
size_t g_count = sizeof kUndoChain / sizeof kUndoChain[0];
// The chain runs once per copy: a reload with the module pinned by one of
// its threads runs it from the unload handler, and the later detach, on
// that thread, must not undo what the new copy adopted.
volatile LONG g_undone = 0;

struct RowCall {
  const UndoStep* row;
  bool processEnding;
};
void runRow(void* p) {
  const RowCall* c = static_cast<const RowCall*>(p);
  c->row->run(c->processEnding);
}

// Each row behind its own guard: a fault in one leaves the rows after it to
// run. Not logged at process end: the log's lock may be held by a thread the
// exit killed.
void runChain(bool processEnding) {
  if (InterlockedExchange(&g_undone, 1)) return;
  for (size_t i = 0; i < g_count; ++i) {
    RowCall c{&g_rows[i], processEnding};
    const uint32_t code = guard::callGuarded(runRow, &c);
    if (code && !processEnding) util::log("undo chain: %s faulted (0x%08X)", g_rows[i].name, (unsigned)code);
  }
}
}  // namespace

void attach(void* m) {
  setModule(m);
  DisableThreadLibraryCalls(static_cast<HMODULE>(m));
  hookapi::scriptRegister(m, uiScript);
  hookapi::scriptRegister(m, jobs::workerScript);
  hookapi::keyboardHandlerRegister(ui::keyboardHandler);
  hookapi::unloadHandlerRegister(m, onUnload);
}

void detach(bool processEnding) { runChain(processEnding); }
void onUnload() { runChain(false); }
bool undone() { return g_undone != 0; }

void useUndoSteps(const UndoStep* rows, size_t count) {
  g_rows = rows ? rows : kUndoChain;
  g_count = rows ? count : sizeof kUndoChain / sizeof kUndoChain[0];
}

void resetUndo() { g_undone = 0; }

}  // namespace app
