// sandbox_state.ini: what this copy made, written at most once a second after
// a change, and the clean-up a hot-reloaded copy does with it.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/folders.h"
#include "core/format.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
const char* const kHeader = "# Lumicade Sandbox: what it made (deleted after a hot reload)\n";

// What the last save wrote. saveState compares against these two lists to skip a write when
// nothing changed.
std::vector<Entity> g_savedEntities;
std::vector<int> g_savedEffects;

std::wstring statePath() { return util::dataFolder() + L"sandbox_state.ini"; }

void append(std::vector<Entity>& out, const std::deque<Entity>& list) { out.insert(out.end(), list.begin(), list.end()); }

// "%llx:%llx"; false without ':' or for the zero handle.
bool parseEntity(const std::string& text, Entity* out) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  // "1a:2b" gives a = 0x1a and b = 0x2b. strtoull returns 0 where there are no digits, so a bare
  // ":" ends up as the zero handle and is refused.
  out->a = strtoull(text.substr(0, colon).c_str(), nullptr, 16);
  out->b = strtoull(text.substr(colon + 1).c_str(), nullptr, 16);
  return !out->zero();
}
}  // namespace

// With both lists empty, the next saveState writes again as soon as anything made is listed.
void resetSavedState() {
  g_savedEntities.clear();
  g_savedEffects.clear();
}

// The order of the lists must stay fixed: saveState compares element by element, so a different
// order would look like a change.
std::vector<Entity> madeEntities() {
  std::vector<Entity> out;
  append(out, launcher.magazine);
  append(out, launcher.launched);
  append(out, carRain.fallen);
  append(out, pedRain.fallen);
  append(out, money.dropped);
  return out;
}

void saveState(double now) {
  if (now < nextSave) return;
  // Moves on even when nothing turns out to have changed, so the lists are also gathered and
  // compared at most once a second.
  nextSave = now + 1;
  std::vector<Entity> made = madeEntities();
  if (made == g_savedEntities && effects == g_savedEffects) return;
  util::Ini ini;
  util::iniSetInt(ini, "pid", (int)GetCurrentProcessId());
  util::iniSet(ini, "session", util::sessionId());
  util::iniSetInt(ini, "count", (int)made.size());
  util::iniSetInt(ini, "fxcount", (int)effects.size());
  // Effects are stored as fx0, fx1 and so on, entities as e0, e1; the two counts tell
  // recoverAfterReload how far to read.
  for (size_t n = 0; n < effects.size(); ++n) util::iniSetInt(ini, util::format("fx%d", (int)n), effects[n]);
  g_savedEffects = effects;
  for (size_t n = 0; n < made.size(); ++n)
    util::iniSet(ini, util::format("e%d", (int)n),
                 util::format("%llx:%llx", (unsigned long long)made[n].a, (unsigned long long)made[n].b));
  util::writeIniAsync(ini, statePath(), kHeader);
  g_savedEntities.swap(made);
}

// With nextSave and the time both 0, the once-a-second limit lets the call through. An unchanged
// list is still not written again.
void saveBeforeUnload() {
  nextSave = 0;
  saveState(0);
}

// Handles only mean something within the run of the game that made them, so the listed things are
// touched only if process and session both match. Either way the file is then reset, so a second
// call finds nothing to do.
void recoverAfterReload() {
  util::Ini ini;
  if (!util::readIni(ini, statePath())) return;
  int count = util::iniGetInt(ini, "count", 0);
  int fxcount = util::iniGetInt(ini, "fxcount", 0);
  if (count <= 0 && fxcount <= 0) return;
  // Process ids come back (a fresh game often gets the last one): the run's
  // session id must match too.
  const bool sameRun = util::iniGetInt(ini, "pid", 0) == (int)GetCurrentProcessId() &&
                       util::iniGet(ini, "session", "") == util::sessionId() && !util::sessionId().empty();
  // Kept for the log, because count may be set to zero just below.
  const int listed = count;
  int deleted = 0;
  // With both counts at zero neither loop runs, yet the file is still reset.
  if (!sameRun) count = fxcount = 0;
  for (int n = 0; n < fxcount; ++n) {
    // A missing entry reads as 0 and is passed over.
    const int h = util::iniGetInt(ini, util::format("fx%d", n), 0);
    if (h > 0) removeEffect(h);
  }
  const Entity vehicle = game::playerVehicle(), me = game::playerPed();
  for (int n = 0; n < count; ++n) {
    Entity e;
    if (!parseEntity(util::iniGet(ini, util::format("e%d", n), ""), &e)) continue;
    // The player, the player's current vehicle and anything carrying someone kept are spared, even
    // though they are on the list.
    if (e == vehicle || e == me || !game::entityExists(e) || carriesSomeoneKept(e)) continue;
    if (removeListed(e)) ++deleted;
  }
  util::Ini left;
  // Only a zero count is written; the absent fxcount reads as 0 by default, so the next start
  // returns early.
  util::iniSetInt(left, "count", 0);
  util::writeIniAsync(left, statePath(), kHeader);
  if (!sameRun)
    util::log("sandbox: what it made last time was in another run of the game; nothing deleted");
  else if (listed > 0)
    util::log("sandbox: after the reload, %d of the %d things it had made were deleted", deleted, listed);
}

// Gives recoverAfterReload the parameters of a timed step; both are ignored.
void recoverStep(double, float) { recoverAfterReload(); }

}  // namespace sandbox
