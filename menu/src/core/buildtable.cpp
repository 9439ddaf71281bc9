// Choosing the running build's table.
#include <vector>

#include "builds/buildtable.h"
#include "core/hookapi.h"
#include "core/log.h"

namespace engine {

namespace {
// While this is null, buildTable() hands out the table chosen for the running build. The
// pointed-to table isn't copied, so it must outlive the override.
const BuildTable* g_override = nullptr;

// In the order the builds were added, the newest last.
const std::vector<BuildTable>& tables() {
  // Built once, on the first call, and const from then on, so pointers handed out into the list
  // stay valid.
  static const std::vector<BuildTable> list = [] {
    std::vector<BuildTable> l(1);
    makeXboxSeries1021Table(l[0]);
    return l;
  }();
  return list;
}
}  // namespace

void clearBuildTable(BuildTable& t) {
  t = BuildTable{};
  // Users of these maps skip a negative entry and send 0 as a real number, so an unfilled slot
  // must hold -1.
  for (int32_t& v : t.combatAttributes) v = -1;
  for (int32_t& v : t.combatFloats) v = -1;
  for (int32_t& v : t.combatMovement) v = -1;
  for (int32_t& v : t.combatAbility) v = -1;
  for (int32_t& v : t.combatRange) v = -1;
  for (int32_t& v : t.targetLossResponse) v = -1;
}

const BuildTable* selectBuildTable() {
  const uint32_t running = hookapi::getGameVersion();
  const std::vector<BuildTable>& list = tables();
  for (const BuildTable& t : list)
    if (t.buildId == running) return &t;
  // back() needs a non-empty list, which tables() ensures by starting with one entry.
  const BuildTable& newest = list.back();
  util::log("engine: game build %u has no table in src/builds/; using %u (%s). Check the numbers before trusting them.",
            running, newest.buildId, newest.name);
  return &newest;
}

const BuildTable* buildTable() {
  // The search and its log line run once, while the override is looked at on each call.
  static const BuildTable* chosen = selectBuildTable();
  return g_override ? g_override : chosen;
}

void overrideBuildTable(const BuildTable* t) { g_override = t; }

}  // namespace engine
