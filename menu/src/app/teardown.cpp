// Entry and the undo chain at unload.
#include <windows.h>

#include "addons/addons.h"
#include "app/app.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "core/files.h"
#include "core/hookapi.h"
#include "core/custody.h"
#include "core/instance.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/made.h"
#include "core/vspawn.h"
#include "places/teleport.h"
#include "places/visuals.h"
#include "player/firstperson.h"
#include "player/weather.h"
#include "player/weatherfix.h"
#include "spawner/sandbox.h"
#include "spawner/spooner.h"
#include "ui/keys.h"
#include "ui/pads.h"
#include "ui/textentry.h"
#include "vehicles/siren.h"
#include "vehicles/vehicles.h"
#include "vehicles/vpreview.h"
#include "weapons/wmods.h"

namespace app {

namespace {
// In exactly this order; each area adds its row at its place (pads,
// body shape, spooner, UI, weather fix, weather, first person, weapon
// values, vehicle pictures), before the keyboard handler's row.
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
void firstpersonShutdown(bool) { firstperson::shutdown(); }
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
// left too (the next copy holds its own on the current one). Not at process
// end (natives are called).
void vehiclesGiveBack(bool processEnding) {
  if (!processEnding) vehicles::giveBackCars();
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
void unregisterKeys(bool) { hookapi::keyboardHandlerUnregister(ui::keyboardHandler); }
void unregisterScripts(bool) { hookapi::scriptUnregister(module()); }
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
// At a reload the queued texts reach the disk before the new copy reads them.
// Not at process end: the writer thread may have been stopped mid-write.
void flushWrites(bool processEnding) {
  if (!processEnding) util::flushWrites();
}

const UndoStep kUndoChain[] = {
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

void runChain(bool processEnding) {
  if (InterlockedExchange(&g_undone, 1)) return;
  for (size_t i = 0; i < g_count; ++i) g_rows[i].run(processEnding);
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
