/*
 * Answers whether a named export can work, from fixed tables and facts the caller passes in: state
 * gets the rows from patternsNeeded and looks each one up in the caller's resolved array.
 */
#include "hookfeatures.h"

#include <cstring>

namespace features {
namespace {
// Lists end with -1 because 0 is a valid row.
constexpr int kSpawn[] = {0, 1, -1};
constexpr int kPhone[] = {3, 4, -1};
constexpr int kFlow[] = {2, 4, 5, -1};

struct Row {
  const char* name;
  const int* rows;
};
constexpr Row kTable[] = {
    {"spawnObject", kSpawn},   {"spawnVehicle", kSpawn}, {"spawnPed", kSpawn},         {"giveWeapon", kSpawn},
    {"phoneAppAdd", kPhone},   {"addStoryCash", kFlow},  {"flowRun", kFlow},           {"getFlowState", kFlow},
    {"setFlowRunning", kFlow}, {"getFlowActiveNodes", kFlow},
};
}  // namespace

bool needsVehicleParts(const char* exportName) {
  static const char* const kParts[] = {"addVehiclePart", "removeVehiclePart", "getVehicleParts"};
  if (!exportName) return false;
  for (const char* n : kParts)
    if (strcmp(n, exportName) == 0) return true;
  return false;
}

const int* patternsNeeded(const char* exportName) {
  if (!exportName) return nullptr;
  for (const Row& r : kTable)
    if (strcmp(r.name, exportName) == 0) return r.rows;
  return nullptr;
}

int state(const char* exportName, bool exists, bool hookOff, bool knownBuild, const bool* resolved) {
  if (!exportName || !*exportName || !exists) return -1;
  if (hookOff) return 0;
  const int* rows = patternsNeeded(exportName);
  if (!rows) return 1;
  // Exports without rows got their 1 above, so an unknown build turns off only those that lean on
  // patterns: addStoryCash gives 0 there, an existing name outside kTable gives 1.
  if (!knownBuild) return 0;
  for (const int* r = rows; *r >= 0; ++r)
    if (!resolved[*r]) return 0;
  return 1;
}
}  // namespace features
