// The Mod Shop and Saved Vehicles walked by the menu driver in the stand-in
// game, on an emerus the driver spawns: categories, a Slot page's rows and a
// fit, Full Upgrade, Back to Stock, Every Part in the Game with a search,
// Fix Tires; and a vehicle saved under a typed name (the driver types no
// "|": its blank is shown in-process), spawned back with its
// parts and an edited dirt, and Put On This Vehicle on another model.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
// The shipped slots; names for the spoiler parts and two paints, the engine
// parts named by level (the first listed is level 4), the bumper's unnamed.
const char* const kParts =
    "S|D1A50459|Body|Spoiler\nS|6453F7FC|Body|Front Bumper\nS|32841134|Performance|Engine\n"
    "S|7DC21584|Wheels & Tires|Wheels\nS|FDB508CB|Paint & Wraps|Primary Colour\n"
    "S|96853611|Paint & Wraps|Secondary Colour\nS|B919DEB1|Police & Emergency|Siren\nS|1F63BB64|Advanced|Bodywork\n"
    "P|02E849D1|Low Spoiler\nP|29FAC7A7|Carbon Wing\nP|0FFB3325|Race Wing\n"
    "P|6025A42B|Engine Level 4\nP|AD543E87|Engine Level 2\nP|029C02AF|Black\nP|18591219|Silver\n"
    "K|emerus|789E41BA|Emerus Kit|526BC3A0,875CF26C\n";

// The line of a page's row n as the driver logs it, after the page's rows line.
bool hasRow(const std::vector<std::string>& log, int from, const std::string& row) {
  return find(log, "driver: row " + row, from) > from;
}
}  // namespace

TEST(ModShopDriver, SlotsPartsActionsAndEveryPart) {
  e2e::Game g = e2e::makeGame("modshop", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\vehicle_parts.txt", kParts);
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Driver Vehicles > Mod Shop\n"
                 "wait-idle\n"
                 "rows\n"
                 "go Driver Vehicles > emerus\n"
                 "wait-log you're in it\n"
                 "go Driver Vehicles > Mod Shop\n"
                 "wait-idle\n"
                 "rows\n"
                 "go Driver Vehicles > Mod Shop > Show Every Slot\n"
                 "wait-idle\n"
                 "rows\n"
                 "go Driver Vehicles > Mod Shop > Show Every Slot\n"
                 "go Driver Vehicles > Mod Shop > Wheels & Tires\n"
                 "wait-idle\n"
                 "rows\n"
                 "go Driver Vehicles > Mod Shop > Paint & Wraps > Primary Colour\n"
                 "wait-idle\n"
                 "rows\n"
                 "go Driver Vehicles > Mod Shop > Body > Front Bumper > Front Bumper 2 (factory)\n"
                 "wait-log mod shop: Front Bumper Part \n"
                 "wait-value Fitted\n"
                 "rows\n"
                 "go Driver Vehicles > Mod Shop > Full Upgrade\n"
                 "wait-log mod shop: Full Upgrade: 1 of 1 parts in their slots\n"
                 "go Driver Vehicles > Mod Shop > Full Upgrade\n"
                 "wait-log Already fully upgraded\n"
                 "go Driver Vehicles > Mod Shop > Back to Stock\n"
                 "wait-log mod shop: Back to Stock: 2 of 2 parts in their slots\n"
                 "go Driver Vehicles > Mod Shop > Back to Stock\n"
                 "wait-log Already on its own parts\n"
                 "go Driver Vehicles > Mod Shop > Body > Spoiler > Every Part in the Game\n"
                 "wait-rows 803\n"
                 "go Driver Vehicles > Mod Shop > Body > Spoiler > Every Part in the Game > Search...\n"
                 "type wing\n"
                 "select\n"
                 "wait-entry\n"
                 "wait-rows 4\n"
                 "rows\n"
                 "go Driver Vehicles > Mod Shop > Body > Spoiler > Every Part in the Game\n"
                 "wait-rows 803\n"
                 "go Driver Vehicles > Mod Shop > Wheels & Tires > Fix Tires\n"
                 "wait-log Tires fixed\n"
                 "go Driver Vehicles > buffalo\n"
                 "wait-log spawn \"buffalo\": made\n"
                 "go Driver Vehicles > Mod Shop > Back to Stock\n"
                 "wait-log Lumicade hasn't changed this vehicle's parts\n");
  const e2e::DriverRun d =
      e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --story vparts-catalogue 4000", 200000);
  EXPECT_FALSE(d.run.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  // On foot, then the emerus' categories with counts: no Lights unless every slot shows.
  const int foot = find(log, "driver: rows of vehicle_shop: 1");
  ASSERT_GE(foot, 0);
  EXPECT_TRUE(hasRow(log, foot, "1 Get in a vehicle = "));
  const int shop = find(log, "driver: rows of vehicle_shop: 9", foot);
  ASSERT_GT(shop, foot);
  EXPECT_TRUE(hasRow(log, shop, "1 Emerus = "));
  EXPECT_TRUE(hasRow(log, shop, "5 Performance = 1"));
  EXPECT_TRUE(hasRow(log, shop, "6 Body = 2"));
  EXPECT_TRUE(hasRow(log, shop, "7 Wheels & Tires = 1"));
  EXPECT_TRUE(hasRow(log, shop, "8 Paint & Wraps = 2"));
  const int every = find(log, "driver: rows of vehicle_shop: 14", shop);
  ASSERT_GT(every, shop);
  EXPECT_TRUE(hasRow(log, every, "9 Lights = "));
  // Wheels & Tires opens its own page.
  const int wheels = find(log, "driver: rows of vehicle_wheels: 5", every);
  ASSERT_GT(wheels, every);
  EXPECT_TRUE(hasRow(log, wheels, "2 Wheels = None"));
  // Named, then coloured parts.
  const int paint = find(log, "driver: rows of vehicle_shop: 5", wheels);
  ASSERT_GT(paint, wheels);
  EXPECT_TRUE(hasRow(log, paint, "2 Black #0A0A0A = "));
  EXPECT_TRUE(hasRow(log, paint, "3 Red #C81010 = "));
  EXPECT_TRUE(hasRow(log, paint, "4 Red #C81010 = "));
  // The bumper's unnamed parts counted; the one fitted shows it.
  const int fitted = find(log, "driver: rows of vehicle_shop: 4", paint + 1);
  ASSERT_GT(fitted, paint);
  EXPECT_TRUE(hasRow(log, fitted, "2 Front Bumper 1 (factory) = "));
  EXPECT_TRUE(hasRow(log, fitted, "3 Front Bumper 2 (factory) = Fitted"));
  EXPECT_GE(find(log, "[Lumicade] mod shop: Full Upgrade: Engine (32841134): Engine Level 4 (6025A42B) of 2"), 0);
  EXPECT_GE(find(log, "[Lumicade] Full Upgrade: 1 of 1 parts on"), 0);
  EXPECT_GE(find(log, "[Lumicade] Already fully upgraded (1 slots)"), 0);
  EXPECT_GE(find(log, "[Lumicade] Back to Stock: 2 of 2 parts on"), 0);
  EXPECT_GE(find(log, "[Lumicade] Already on its own parts"), 0);
  // The search: two wings.
  const int searched = find(log, "driver: rows of vehicle_shop: 4", fitted + 1);
  ASSERT_GT(searched, fitted);
  EXPECT_TRUE(hasRow(log, searched, "1 Search... = \"wing\""));
  EXPECT_TRUE(hasRow(log, searched, "2 Parts = 2"));
  EXPECT_TRUE(hasRow(log, searched, "3 Carbon Wing = "));
  EXPECT_GE(find(log, "[Lumicade] Tires fixed"), 0);
  EXPECT_GE(find(log, "[Lumicade] Lumicade hasn't changed this vehicle's parts"), 0);
  EXPECT_GE(find(dump, " tyre-fixes 8"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

TEST(SavedVehiclesDriver, SaveSpawnBackAndAnotherModel) {
  e2e::Game g = e2e::makeGame("savedveh", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  // A saved emerus with a preset, a carbon wing and a dirt edited in; a "buffalo" of another key.
  e2e::writeText(g.mods() + L"\\Lumicade\\vehicles_saved.ini",
                 "slot.2=Dirty|emerus|9132B1FA6B156C7C|789E41BA|526BC3A0|0.50|D1A50459:29FAC7A7|\n"
                 "slot.3=Buff|buffalo|0000000000001234\n");
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Driver Vehicles > Saved Vehicles > Save Current Vehicle\n"
                 "wait-log Get in the vehicle you want to save first\n"
                 "go Driver Vehicles > emerus\n"
                 "wait-log you're in it\n"
                 "go Driver Vehicles > Mod Shop > Body > Front Bumper > Sport Front Bumper\n"
                 "wait-value Fitted\n"
                 "go Driver Vehicles > Saved Vehicles > Save Current Vehicle\n"
                 "chord 0x11 0x41\n"
                 "type my car\n"
                 "select\n"
                 "wait-entry\n"
                 "wait-log in slot 1\n"
                 "go Driver Vehicles > Saved Vehicles > 1. my car\n"
                 "wait-log saved vehicles: my car back\n"
                 "go Driver Vehicles > Saved Vehicles\n"
                 "wait-idle\n"
                 "down 4\n"
                 "right\n"
                 "wait-log is another model\n"
                 "go Driver Vehicles > Saved Vehicles > 2. Dirty\n"
                 "wait-log saved vehicles: Dirty back\n"
                 "wait 10\n");
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000", 200000);
  EXPECT_FALSE(d.run.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  EXPECT_GE(find(log, "[Lumicade] Get in the vehicle you want to save first"), 0);
  const int saved = find(log, "[Lumicade] Saved my car in slot 1: ");
  ASSERT_GE(saved, 0);
  EXPECT_NE(log[(size_t)saved].find(" parts, 1:1"), std::string::npos) << log[(size_t)saved];
  const std::vector<std::string> file = e2e::lines(g.mods() + L"\\Lumicade\\vehicles_saved.ini", false);
  const int line = find(file, "slot.1=");
  ASSERT_GE(line, 0) << e2e::joined(file);
  EXPECT_EQ(file[(size_t)line].rfind("slot.1=my car|emerus|9132B1FA6B156C7C|789E41BA|00000000|-1.00|D1A50459:", 0), 0u)
      << file[(size_t)line];
  EXPECT_NE(file[(size_t)line].find(",6453F7FC:9D6879B9,"), std::string::npos) << file[(size_t)line];
  // Spawned back through the queue with the bumper; Dirty's preset once (by the spawn), its dirt and wing.
  EXPECT_GE(find(log, "[Lumicade] saved vehicles: my car back: preset 00000000 (kit was 789E41BA, saved 789E41BA)"), 0);
  EXPECT_EQ(count(log, "[Lumicade] spawn \"Dirty\": preset 0x526BC3A0, kit now 0x"), 1);
  EXPECT_GE(find(log, "[Lumicade] saved vehicles: Dirty back: preset 00000000 (kit was 789E41BA, saved 789E41BA), "
                      "1 slots"),
            0);
  EXPECT_GE(find(log, "[Lumicade] Buff is another model: spawn it instead"), 0);
  EXPECT_GE(find(dump, " dirt 0.5 "), 0);
  const int kit = find(dump, "vkit ");
  ASSERT_GE(kit, 0);
  int wing = -1;
  for (int i = kit; i >= 0 && i < (int)dump.size(); i = find(dump, "vkit ", i + 1)) {
    if (dump[(size_t)i].find(" 29FAC7A7") != std::string::npos) wing = i;
  }
  EXPECT_GE(wing, 0) << "the saved wing on Dirty";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump) << "\n" << e2e::joined(file);
}
