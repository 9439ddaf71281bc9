// The host's frame step: module checks, events, restored values, values
// files, ticks, page refreshes, catalogue reloads and freeing the items of
// cleared pages, in that order.
#include "addons/host.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "places/locations.h"
#include "ui/nav.h"
#include "ui/theme.h"

namespace addons {

namespace {
double g_nextModuleCheck = 0.0;
double g_lastLinesReload = -1e9;
constexpr int kModelLists = 1 << 0 | 1 << 1, kScenarioList = 1 << 2, kPlaceList = 1 << 3;

void checkModules(double now) {
  if (now < g_nextModuleCheck) return;
  g_nextModuleCheck = now + 1.0;
  for (const auto& a : records())
    if (a->state != kGone && a->state != kReplaced && !moduleLoaded(*a)) moduleUnloaded(*a);
}

void refreshDirtyPages(Addon& a) {
  const int32_t top = ui::currentPage();
  bool refreshed = false;
  for (uint32_t index : a.dirtyPages)
    if (!refreshed && index < a.pages.size() && a.pages[index]->menuPage == top) {
      ui::refresh();
      refreshed = true;
    }
  a.dirtyPages.clear();
}
}  // namespace

void tick(double now, float dt) {
  logRefusedCalls();
  checkModules(now);
  postInterfaceEvents();
  deliverEvents();
  // Records appended by a restart inside a tick wait for the next frame.
  const size_t count = records().size();
  for (size_t i = 0; i < count; ++i) {
    Addon& a = *records()[i];
    if (a.state == kActive) giveBackRestored(a);
    if (a.valuesDirty && now - a.lastValuesWrite >= 2.0) writeValues(a);
    if (a.state == kActive && a.tick) {
      LumicadeTickFn fn = a.tick;
      void* user = a.tickUser;
      const double seconds = dt;
      callAddon(a, "tick", [fn, user, seconds] { fn(user, seconds); });
    }
    refreshDirtyPages(a);
  }
  if (listChanged) {
    refreshKeepingAddon();
    listChanged = false;
  }
  if (dataChanged) {
    dataChanged = false;
    linesChanged = 0;
    g_lastLinesReload = now;
    models::load();
    locations::load();
    ui::scanThemes();
    npc::reloadScenarios();
    ui::refresh();
  } else if (linesChanged && now - g_lastLinesReload >= 1.0) {
    // Only the lists that changed: an addon adding a place a frame reloads
    // the places once a second, and nothing else.
    const int lists = linesChanged;
    linesChanged = 0;
    g_lastLinesReload = now;
    if (lists & kModelLists) models::load();
    if (lists & kPlaceList) locations::load();
    if (lists & kScenarioList) npc::reloadScenarios();
    ui::refresh();
  }
  freeRemovedItems();
}

void resetStep() {
  g_nextModuleCheck = 0.0;
  g_lastLinesReload = -1e9;
}

}  // namespace addons
