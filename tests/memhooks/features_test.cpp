// getHookFeature's answers from the export table and the engine patterns.
#include <gtest/gtest.h>

#include "hookfeatures.h"

// Checks features::state against a table in which each row pairs an export name with its exists,
// off and known flags and a set of resolved patterns. The answers are 1 for available, 0 for
// unavailable and -1 for a name that is unknown, empty or null. Each partial set lacks a single
// pattern, so a 0 in a row that is otherwise on shows that the feature needs it: flowRun fails
// without index 5, while giveWeapon still answers 1.
TEST(Features, AnswersByBuildAndPatterns) {
  const bool all[7] = {true, true, true, true, true, true, true};
  bool noUnpin[7] = {true, false, true, true, true, true, true};
  bool noOld[7] = {true, true, true, true, true, false, true};
  bool noNewobj[7] = {true, true, true, false, true, true, true};
  bool none[7] = {};
  struct Case {
    const char* name;
    bool exists, off, known;
    const bool* resolved;
    int want;
  } cases[] = {
      {"spawnPed", true, false, true, all, 1},
      {"spawnPed", true, false, false, all, 0},  // unknown build
      {"spawnVehicle", true, false, true, noUnpin, 0},
      {"giveWeapon", true, false, true, noOld, 1},  // needs only pin and unpin
      {"phoneAppAdd", true, false, true, noOld, 1},
      {"phoneAppAdd", true, false, true, noNewobj, 0},
      {"phoneAppAdd", true, false, false, all, 0},
      {"flowRun", true, false, true, noOld, 0},
      {"addStoryCash", true, false, true, noUnpin, 1},
      {"getFlowActiveNodes", true, false, true, all, 1},
      {"logLine", true, false, false, none, 1},  // needs nothing
      {"logLine", true, true, true, all, 0},     // hook off or standing down
      {"spawnPed", true, true, true, all, 0},
      {"noSuchExport", false, false, true, all, -1},
      {"", true, false, true, all, -1},
      {nullptr, true, false, true, all, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(features::state(c.name, c.exists, c.off, c.known, c.resolved), c.want)
        << (c.name ? c.name : "(null)") << " known " << c.known << " off " << c.off;
}
