// The Diagnostics page against the stand-in's natives: bound and missing
// rows, the build and hook rows, and the Spawning row's 5 s.
#include <gtest/gtest.h>

#include <string>

#include "menu_fixture.h"
#include "services/settingspages.h"
#include "ui/menu.h"
#include "world_natives.h"

namespace {
// This one native is unbound while the page is built, so the page has a single known missing row
// to show among bound ones.
constexpr uint64_t kTaskFlee = 0x9202831602BAE8A5ull;
double g_now = 0.0;
// A plain function, since setDiagnosticsSources is handed it as its clock; a test moves time by
// writing g_now.
double fakeClock() { return g_now; }

// The pointer leads into m.rows, so it holds only while that menu lives and its rows are not
// changed.
const ui::Row* rowOf(const ui::Menu& m, const std::string& key) {
  for (const ui::Row& r : m.rows)
    if (r.key == key) return &r;
  return nullptr;
}
// A missing row becomes a readable text instead of a null dereference, so the failing comparison
// names the key.
std::string valueOf(const ui::Menu& m, const std::string& key) {
  const ui::Row* r = rowOf(m, key);
  return r ? ui::Row::valueText(*r) : "(no row " + key + ")";
}

TEST(Diagnostics, BoundAndMissingNativesAndTheBuildRows) {
  menufx::setUp();
  worldfx::bind();
  worldfx::drop(kTaskFlee);
  ui::Menu m;
  ASSERT_GE(menufx::onGame([&] { settings::buildDiagnostics(m); }), 0);
  // Bound again before the first expectation, because bindings outlive the test.
  worldfx::restore(kTaskFlee);
  EXPECT_EQ(m.rows.size(), 10u + 27u);
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Lumicade", "v0.13.1-alpha"},
      {"Game Build", "Xbox Series 1.0.2.1 (OK)"},
      {"Torvalen", "0.13.0"},
      {"Camera Rotation Units", "degrees"},
      {"Background Job", "idle"},
      {"Weapon Carry Classes", "by weapon group"},
      {"Vehicle Models", "0 / 0 / 0"},
      {"Spawner: spawnVehicle (Torvalen)", "bound"},
      {"Spawner: DELETE_VEHICLE", "bound"},
      {"NPC: TASK_FLEE_PED", "MISSING"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueOf(m, c.key), c.value) << c.key;
  const ui::Row* flee = rowOf(m, "NPC: TASK_FLEE_PED");
  ASSERT_TRUE(flee);
  EXPECT_EQ(flee->availability, 2) << "not in this build";
  EXPECT_EQ(flee->help, "NOT found in this game build: the feature can't work.");
  EXPECT_EQ(rowOf(m, "Spawner: DELETE_VEHICLE")->availability, 0);
  for (const ui::Row& r : m.rows) EXPECT_EQ(r.type, ui::RowType::Info) << r.key;
}

TEST(Diagnostics, SpawningIsTakenAtMostEveryFiveSeconds) {
  menufx::setUp();
  static int asked = 0;
  // Set back to 0 so that a repeated run in the same process starts at "status 1" again.
  asked = 0;
  settings::setDiagnosticsSources(fakeClock, [] { return "status " + std::to_string(++asked); });
  struct Step {
    double at;
    const char* value;
  } steps[] = {
      {100.0, "status 1"}, {101.0, "status 1"}, {105.0, "status 1"},  // 5 s: not more than 5
      {105.5, "status 2"}, {106.0, "status 2"}, {111.0, "status 3"},
  };
  // The first read is at 100.0. At 105.0 exactly 5 s have passed and the old text stays; 105.5
  // reads again, and from there 106.0 is 0.5 s later and 111.0 is 5.5 s later, which gives the
  // third read.
  for (const Step& s : steps) {
    g_now = s.at;
    // A new menu for each step, so the kept text has to come from outside the menu.
    ui::Menu m;
    settings::buildDiagnostics(m);
    EXPECT_EQ(valueOf(m, "Spawning"), s.value) << s.at;
  }
  settings::setDiagnosticsSources(nullptr, nullptr);
}

}  // namespace
