// The Mod Shop pages on the stand-in's kit cars: category links and counts,
// slot links and their values, a Slot page's rows in their groups, stock
// and Remove, the catalogue lists with their limits and search, and the
// Wheels & Tires page's tyre rows.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/alloff.h"
#include "core/process.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/text.h"
#include "testgame/vkits.h"
#include "testgame/world.h"
#include "testgame/world_vehicles.h"
#include "ui/menu.h"
#include "services/remember.h"
#include "services/settings.h"
#include "ui/nav.h"
#include "vehicles/modshop.h"
#include "vehicles/vehicles.h"
#include "menu_fixture.h"
#include "vparts_fixture.h"

namespace {
using vehfx::onGame;
using vpfx::joaat;
using L = std::vector<std::string>;

// Deletes first, so "not present" holds whatever an earlier test left behind. The copy comes from
// the source data folder, so these tests read the real names and categories.
void shipFile(const wchar_t* name, bool present) {
  const std::wstring to = util::dataFolder() + name;
  DeleteFileW(to.c_str());
  if (present) {
    const std::string from = std::string(LUMICADE_DATA_SOURCE) + "/" + util::toUtf8(name);
    ASSERT_TRUE(CopyFileW(util::toWide(from).c_str(), to.c_str(), FALSE));
  }
}

// Tests address the pages by their distance from shop: 0 the main page, 1 a category, 2 a slot, 3
// this vehicle's other parts, 4 every part, 5 wheels. Category and slot pages are shared, and what
// they show depends on modshop::currentCategory and currentSlot at the time of the build.
struct ShopPages : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    shipFile(L"vehicle_parts.txt", true);
    shipFile(L"vehicle_model_parts.txt", true);
    // The data files are in place before this reset, and the page list is emptied before the pages
    // are registered. Swapped round, the mod shop could keep old names and the new page numbers
    // would be lost.
    modshop::resetForTests();
    modshop::resetPagesForTests();
    ui::resetPages();
    shop = modshop::registerPages();
    wheels = modshop::registerWheelsPage();
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : vehfx::logSince())
        if (l.find("[Lumicade]") != std::string::npos) printf("%s\n", l.c_str());
    modshop::resetForTests();
    modshop::resetPagesForTests();
    ui::resetPages();
    vpfx::Fixture::TearDown();
  }
  // Builds the page and then reads it. row(), value(), follow() and press() look at the rows of
  // the last build, so call this first and again after any change that should show.
  L labels(int32_t page) {
    onGame([&] { ui::buildPage(page); });
    L out;
    for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
    return out;
  }
  // Returns the first match when labels repeat. The pointer goes into the page's own rows, so
  // don't hold it across another build of that page.
  const ui::Row* row(int32_t page, const std::string& label) {
    for (const ui::Row& r : ui::page(page).rows)
      if (r.label == label) return &r;
    return nullptr;
  }
  // "(no row)" keeps a missing row apart from a row whose value is empty, which several tests
  // expect.
  std::string value(int32_t page, const std::string& label) {
    const ui::Row* r = row(page, label);
    std::string out = "(no row)";
    if (r) onGame([&] { out = ui::Row::valueText(*r); });
    return out;
  }
  // Opens a link's target as Enter would: its before-open action first.
  int32_t follow(int32_t page, const std::string& label) {
    const ui::Row* r = row(page, label);
    if (!r) return -1;
    // The action is what picks the category or slot, or clears the search, so a target built
    // without it would show the earlier choice. A missing row gives -1.
    if (r->action) onGame([&] { r->action(); });
    return r->targetPage;
  }
  // Runs the row's action without a tick. Where a test checks a queued change, it calls after()
  // next. The row must have an action.
  void press(int32_t page, const std::string& label) {
    const ui::Row* r = row(page, label);
    ASSERT_TRUE(r) << label;
    onGame([&] { r->action(); });
  }
  void after(double seconds) {
    onGame([&] { modshop::tick(util::now() + seconds); });
  }
  // Picks the slot directly, without going through a link, and builds nothing. Every slot uses the
  // same page number, so a second call changes what the next build of the first one shows.
  int32_t slotPage(uint32_t slot) {
    modshop::currentSlot = slot;
    return shop + 2;
  }
  int32_t shop = -1, wheels = -1;
};

TEST_F(ShopPages, SixPagesOnceWithTheirIdsAndRememberFlags) {
  // SetUp has already registered the pages, so a second call must return the same first page and
  // not add six more.
  EXPECT_EQ(modshop::registerPages(), shop);
  EXPECT_EQ(wheels, shop + 5);
  const char* titles[] = {"Mod Shop", "Mod Shop", "Slot", "Parts for This Vehicle", "Every Part in the Game",
                          "Wheels & Tires"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ui::page(shop + i).title, titles[i]);
    EXPECT_EQ(ui::page(shop + i).id, i < 5 ? "vehicle_shop" : "vehicle_wheels");
    EXPECT_EQ(ui::page(shop + i).remember, i == 5);
  }
  // The wheels page has its own id but remembers under the shop's, which is why its saved lines
  // start with "remember.vehicle_shop.".
  EXPECT_EQ(ui::page(wheels).rememberGroup, "vehicle_shop");
  EXPECT_EQ(modshop::everyPartPage, shop + 4);
}

TEST_F(ShopPages, OnFootEveryPageSaysGetInAVehicle) {
  for (int i = 0; i < 6; ++i) {
    // No car has been spawned in this test. The Every Part page still puts its search row first,
    // hence the special case for 4.
    const L got = labels(shop + i);
    EXPECT_EQ(got, i == 4 ? (L{"Search...", "Get in a vehicle"}) : L{"Get in a vehicle"}) << i;
  }
}

TEST_F(ShopPages, CategoriesWithCountsAndNoEmptyOnesUnlessEverySlotShows) {
  vpfx::kitCar();
  EXPECT_EQ(labels(shop), (L{"0x0000000000002222", "Full Upgrade", "Back to Stock", "Random Look", "Performance",
                             "Body", "Wheels & Tires", "Paint & Wraps", "Show Every Slot"}));
  // The six are the spoiler and front bumper in Body, two paints, the engine and the wheels.
  EXPECT_EQ(row(shop, "0x0000000000002222")->help, "6 slots read from the game.");
  EXPECT_EQ(value(shop, "Body"), "2");
  EXPECT_EQ(value(shop, "Paint & Wraps"), "2");
  // Wheels & Tires opens its own page, while the other categories share the one after the main
  // page.
  EXPECT_EQ(row(shop, "Wheels & Tires")->targetPage, wheels);
  EXPECT_EQ(row(shop, "Body")->targetPage, shop + 1);
  EXPECT_EQ(row(shop, "Show Every Slot")->availability, 1);
  // The switch adds categories in which this car has no slot. Their value stays empty instead of
  // reading 0.
  modshop::showEverySlot = true;
  EXPECT_EQ(labels(shop), (L{"0x0000000000002222", "Full Upgrade", "Back to Stock", "Random Look", "Performance",
                             "Body", "Wheels & Tires", "Paint & Wraps", "Lights", "Windows & Interior",
                             "Police & Emergency", "Plates", "Advanced", "Show Every Slot"}));
  EXPECT_EQ(value(shop, "Lights"), "");
  // A category link sets the category page's category.
  EXPECT_EQ(follow(shop, "Police & Emergency"), shop + 1);
  EXPECT_EQ(labels(shop + 1), (L{"Siren", "Siren Parts"}));
  EXPECT_EQ(ui::page(shop + 1).title, "Police & Emergency");
  EXPECT_EQ(ui::page(shop + 1).rows[0].availability, 1);  // not listed by this vehicle
  // The category chosen above stays chosen. The car lists neither siren slot, so with the switch
  // off the page has nothing left to show.
  modshop::showEverySlot = false;
  EXPECT_EQ(labels(shop + 1), L{"Nothing here"});
}

TEST_F(ShopPages, SlotLinksShowTheFittedPartAndASlotPageListsNamedThenColouredThenOtherParts) {
  vpfx::kitCar();
  // Set by hand here in place of following the Body link.
  modshop::currentCategory = modshop::kBody;
  EXPECT_EQ(labels(shop + 1), (L{"Spoiler", "Front Bumper"}));
  EXPECT_EQ(value(shop + 1, "Spoiler"), "Low Spoiler");
  EXPECT_EQ(value(shop + 1, "Front Bumper"), "None");
  EXPECT_EQ(row(shop + 1, "Spoiler")->help, "3 parts listed for this vehicle.");
  EXPECT_EQ(follow(shop + 1, "Front Bumper"), shop + 2);
  EXPECT_EQ(modshop::currentSlot, joaat("tg_slot_bumper_front"));

  // Paints named and not: the named first, then the coloured ones, the game's order kept.
  FILE* f = _wfopen((util::dataFolder() + L"vehicle_parts.txt").c_str(), L"wb");
  ASSERT_TRUE(f);
  fputs("S|FDB508CB|Paint & Wraps|Primary Colour\nS|D1A50459|Body|Spoiler\nP|029C02AF|Black\nP|0FFB3325|Race Wing\n",
        f);
  fclose(f);
  modshop::resetForTests();
  const int32_t page = slotPage(0xFDB508CB);
  // Black comes first because it has a name. Two paints share one colour and so one label, which
  // means labels on a page needn't be unique.
  EXPECT_EQ(labels(page), (L{"Remove", "Black #0A0A0A", "Red #C81010", "Red #C81010", "Every Part in the Game"}));
  EXPECT_EQ(ui::page(page).title, "Primary Colour");
  // Race Wing is named and takes no number, so the factory parts start at 1.
  EXPECT_EQ(labels(slotPage(joaat("tg_slot_spoiler"))),
            (L{"Remove", "Race Wing", "Spoiler 1 (factory)", "Spoiler 2 (factory)", "Every Part in the Game"}));
  // The page number now shows the spoiler slot, since the build above replaced the paint rows.
  // Race Wing is listed but not fitted, so its value is empty.
  EXPECT_EQ(value(page, "Race Wing"), "");
}

TEST_F(ShopPages, AFittedPartShowsFittedAndTheStockRowBringsItBack) {
  const game::Entity car = vpfx::kitCar();
  const int32_t page = slotPage(joaat("tg_slot_bumper_front"));
  // There is no Stock row yet, because nothing in this slot has been changed. An empty slot shows
  // on Remove as "Empty".
  EXPECT_EQ(labels(page), (L{"Remove", "Carbon Front Bumper", "Sport Front Bumper", "Every Part in the Game"}));
  EXPECT_EQ(value(page, "Remove"), "Empty");
  press(page, "Sport Front Bumper");
  after(0.5);
  // The first change adds the Stock row, named after what was there before. This build also
  // refreshes the values checked next.
  EXPECT_EQ(labels(page),
            (L{"Stock: None", "Remove", "Carbon Front Bumper", "Sport Front Bumper", "Every Part in the Game"}));
  EXPECT_EQ(value(page, "Sport Front Bumper"), "Fitted");
  EXPECT_EQ(value(page, "Carbon Front Bumper"), "");
  EXPECT_EQ(value(page, "Remove"), "");
  press(page, "Stock: None");
  after(0.5);
  onGame([&] { EXPECT_EQ(modshop::fittedPart(car, joaat("tg_slot_bumper_front")), 0); });
  // Used after leaving the vehicle: the notice only.
  labels(page);
  // The page was built in the car and isn't built again, so its rows are still there on foot. The
  // action has to look for a vehicle when it is pressed.
  world::change("driver", 0);
  press(page, "Carbon Front Bumper");
  EXPECT_TRUE(vehfx::hasNotice("Get in a vehicle first"));
}

TEST_F(ShopPages, OtherVersionPartsLinkFromTheSlotPageAndListOnTheirOwn) {
  // Two catalogue parts of the spoiler slot that emerus' shop doesn't list, and one it does.
  vehfx::set("vparts-catalogue", "8");
  modshop::resetForTests();
  FILE* f = _wfopen((util::dataFolder() + L"vehicle_model_parts.txt").c_str(), L"wb");
  ASSERT_TRUE(f);
  // A line is a model name, a bar and part codes split by commas. Race Wing is left out of the
  // list because the shop already has it, and the light bar because it belongs to the siren slot.
  // That leaves 2 for the spoiler.
  fprintf(f, "emerus|7F000004,%08X,7F000000,%08X\n", joaat("tg_spoiler_race_wing"), joaat("tg_siren_lightbar"));
  fclose(f);
  const game::Entity emerus = vpfx::spawn("emerus");
  vehfx::seat(vehfx::me(), emerus);
  const int32_t page = slotPage(joaat("tg_slot_spoiler"));
  const L got = labels(page);
  ASSERT_TRUE(row(page, "Parts for This Vehicle")) << got.size();
  EXPECT_EQ(value(page, "Parts for This Vehicle"), "2");
  EXPECT_EQ(row(page, "Parts for This Vehicle")->availability, 1);
  EXPECT_EQ(follow(page, "Parts for This Vehicle"), shop + 3);
  // The numbers follow the file's order and not the size of the codes: 7F000004 is first and
  // 7F000000 second, which the press below confirms.
  EXPECT_EQ(labels(shop + 3), (L{"Spoiler 1 (factory)", "Spoiler 2 (factory)"}));
  press(shop + 3, "Spoiler 2 (factory)");
  // Read straight after the press, with no tick between: this part is on as soon as the action
  // returns.
  onGame([&] { EXPECT_EQ(modshop::fittedPart(emerus, joaat("tg_slot_spoiler")), 0x7F000000); });
  EXPECT_EQ(vkits::stats().addCalls, 1);  // through the game's add
  // A slot the shop doesn't list: its other-version parts are its rows.
  EXPECT_EQ(labels(slotPage(joaat("tg_slot_siren"))), (L{"Remove", "Light Bar", "Every Part in the Game"}));
}

TEST_F(ShopPages, ASlotWithoutListedPartsShowsThreeHundredCatalogPartsThenMore) {
  // Without this file the car has no other-version parts, so the slot page has to fall back on the
  // whole catalogue.
  shipFile(L"vehicle_model_parts.txt", false);
  vehfx::set("vparts-catalogue", "4000");
  modshop::resetForTests();
  const game::Entity buffalo = vpfx::spawn("buffalo");  // its kit has no front bumper slot
  vehfx::seat(vehfx::me(), buffalo);
  const int32_t page = slotPage(joaat("tg_slot_bumper_front"));
  const L got = labels(page);
  // One Remove row, 300 parts, then More and the Every Part link. The parts sit at 1 to 300, More
  // at 301 and the link at 302.
  ASSERT_EQ(got.size(), 1u + 300u + 2u) << got.size();
  EXPECT_EQ(got[1], "Carbon Front Bumper");  // named parts sort before "Factory part"
  EXPECT_EQ(got[2], "Front Bumper 1 (factory)");
  EXPECT_EQ(got[301], "More");
  // The slot has 1002 catalogue parts, and 1002 less the 300 shown leaves 702.
  EXPECT_EQ(value(page, "More"), "+702");
  EXPECT_EQ(got.back(), "Every Part in the Game");
}

TEST_F(ShopPages, EveryPartShowsEightHundredASearchNarrowsAndTheSlotPageClearsIt) {
  vehfx::set("vparts-catalogue", "4000");
  modshop::resetForTests();
  vpfx::kitCar();
  const int32_t slot = slotPage(joaat("tg_slot_spoiler"));
  // The slot page has to be built first, as follow() takes its link from the rows.
  labels(slot);
  const int32_t every = follow(slot, "Every Part in the Game");
  ASSERT_EQ(every, shop + 4);
  L got = labels(every);
  // Search, the Parts count, 800 parts and More make 803 rows. Of 1003 parts, 203 are left over.
  ASSERT_EQ(got.size(), 1u + 1u + 800u + 1u);
  EXPECT_EQ(value(every, "Search..."), "(type)");
  EXPECT_EQ(value(every, "Parts"), "1003");
  EXPECT_EQ(value(every, "More"), "+203");
  EXPECT_EQ(got[2], "Carbon Wing");
  // The filter is set on the page as if typed, and the next build applies it. It matches inside a
  // name in any case, and Parts then counts the matches. More goes away once everything fits.
  ui::page(every).filter = "WING";
  got = labels(every);
  EXPECT_EQ(got, (L{"Search...", "Parts", "Carbon Wing", "Race Wing"}));
  EXPECT_EQ(value(every, "Search..."), "\"WING\"");
  EXPECT_EQ(value(every, "Parts"), "2");
  ui::page(every).filter = "no such part";
  EXPECT_EQ(labels(every), (L{"Search...", "Parts"}));
  EXPECT_EQ(value(every, "Parts"), "0");
  // Opening the list from a slot page clears the old search through the link's action, so all 803
  // rows return on the next build.
  follow(slot, "Every Part in the Game");
  EXPECT_EQ(ui::page(every).filter, "");
  EXPECT_EQ(labels(every).size(), 803u);
}

TEST_F(ShopPages, TheCatalogsStateShowsOnEveryPart) {
  vehfx::set("vparts-meta", "0");
  vehfx::set("vparts-catalogue", "2500");
  modshop::resetForTests();
  vpfx::kitCar();
  modshop::currentSlot = joaat("tg_slot_spoiler");
  EXPECT_EQ(labels(shop + 4), (L{"Search...", "Reading the game's catalog..."}));
  EXPECT_EQ(value(shop + 4, "Reading the game's catalog..."), "0%");
  // A single tick takes the reading from 0% to 39%, so the catalogue is read in pieces and the
  // page has to show a state in between.
  after(0.1);
  labels(shop + 4);
  EXPECT_EQ(value(shop + 4, "Reading the game's catalog..."), "39%");
  vpfx::knownBuild(false);
  // The reset drops what was read so far. On an unknown build the page then says "unavailable" and
  // not a percentage.
  modshop::resetForTests();
  EXPECT_EQ(labels(shop + 4), (L{"Search...", "Catalog"}));
  EXPECT_EQ(value(shop + 4, "Catalog"), "unavailable");
}

TEST_F(ShopPages, WheelsAndTiresFixesEightTyresAndBulletproofOffLetsThemBurst) {
  const game::Entity car = vpfx::kitCar();
  EXPECT_EQ(labels(wheels), (L{"0x0000000000002222", "Wheels", "Bulletproof Tires", "Fix Tires", "Show Every Slot"}));
  press(wheels, "Fix Tires");
  EXPECT_TRUE(vehfx::hasNotice("Tires fixed"));
  // One press counts eight fixes, and the press on foot at the end must leave the count at 8.
  EXPECT_EQ(worldvehicles::state({car.a, car.b}).tyreFixes, 8);
  const ui::Row* bullet = row(wheels, "Bulletproof Tires");
  // Changing the flag does nothing to the car by itself; the tick applies it. Switching off goes
  // the other way: the row's action restores the tyres at once, after the flag has changed and
  // with no tick.
  modshop::bulletproofTires = true;
  onGame([&] { modshop::tick(util::now() + 1); });
  EXPECT_FALSE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
  modshop::bulletproofTires = false;
  onGame([&] { bullet->action(); });
  EXPECT_TRUE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
  world::change("driver", 0);
  press(wheels, "Fix Tires");
  EXPECT_TRUE(vehfx::hasNotice("Get in a vehicle first"));
  EXPECT_EQ(worldvehicles::state({car.a, car.b}).tyreFixes, 8);
}
}  // namespace

namespace {
// Settings may still be waiting to be written, so they are flushed before the file is read.
std::string settingsText() {
  util::flushWrites();
  return util::readFile(settings::iniPath()).text;
}

// Bulletproof Tires remembered, the restore with the player on foot (the
// page has no such row then): the page built later in a car switches them
// on, the car's tyres stop bursting, and settings.ini keeps the line.
TEST_F(ShopPages, RememberedBulletproofTiresRestoredOnFootHoldOnceThePageIsBuiltInACar) {
  // The file has to be there before remember::load() runs, with the general switch on and the one
  // option saved as on.
  util::writeFileNow(settings::iniPath(), "remember_options=1\nremember.vehicle_shop.Bulletproof Tires=1\n");
  const game::Entity car = vpfx::kitCar();
  world::change("driver", 0);
  remember::resetRemember();
  remember::load();
  remember::walkAllPages();
  double t = util::now();
  // Moves both ticks on together in quarter-second steps. t is shared between calls and ends one
  // step past the last, so run(6) covers 0 to 6 seconds and run(1) goes on from 6.25. No time is
  // repeated or goes backwards.
  const auto run = [&](double seconds) {
    onGame([&] {
      for (const double end = t + seconds; t <= end; t += 0.25) {
        remember::tick(t);
        modshop::tick(t);
      }
    });
  };
  run(6);
  // The restore has finished without finding the row, so nothing was switched on. The saved value
  // has to wait for the page.
  EXPECT_EQ(vehfx::logLines("remember: 0 option(s) restored"), 1);
  EXPECT_FALSE(modshop::bulletproofTires);
  vehfx::seat(vehfx::me(), car);
  run(1);
  // The line breaks on both sides make this match a whole line. The switch is still off here, and
  // that must not overwrite the saved 1.
  EXPECT_NE(settingsText().find("\nremember.vehicle_shop.Bulletproof Tires=1\n"), std::string::npos);
  // This build in the car creates the row. The ticks after it switch the option on and pass it to
  // the tyres.
  EXPECT_TRUE(labels(wheels) == (L{"0x0000000000002222", "Wheels", "Bulletproof Tires", "Fix Tires", "Show Every Slot"}));
  run(4);
  EXPECT_TRUE(modshop::bulletproofTires);
  EXPECT_FALSE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
  EXPECT_NE(settingsText().find("\nremember.vehicle_shop.Bulletproof Tires=1\n"), std::string::npos);
  // The saved option would otherwise be there for the next test that loads settings.
  DeleteFileW(settings::iniPath().c_str());
  remember::resetRemember();
}

// Turn Everything Off, and Unload's sequence with the undo chain's give-back
// after it: Bulletproof Tires off, the car's tyres can burst again.
TEST_F(ShopPages, TurnEverythingOffAndUnloadLetTheTyresBurstAgain) {
  // Both ways off must end in the same state, so one body checks them and the text tells which one
  // failed.
  struct Case {
    const char* what;
    void (*off)();
  } cases[] = {
      {"Turn Everything Off", vehicles::turnOff},
      {"Unload",
       [] {
         // The flag is set between switching off and giving back the cars, so the give-back runs
         // as it does once unloaded.
         app::allOff();
         app::unloaded = true;
         vehicles::giveBackCars(remember::nextCopyValue);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own SetUp and TearDown inside the pair that gtest runs, so the second
    // starts with a new car and nothing left from the first.
    SetUp();
    const game::Entity car = vpfx::kitCar();
    modshop::bulletproofTires = true;
    after(1);
    // The tyres must really be bulletproof first, or the checks after switching off would pass
    // without proving anything.
    ASSERT_FALSE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
    onGame(c.off);
    // Put back at once, since the flag is global and the ticks below and later tests need it
    // false.
    app::unloaded = false;
    EXPECT_FALSE(modshop::bulletproofTires);
    EXPECT_TRUE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
    // Further ticks must not make the tyres bulletproof again, so the state is checked once more
    // after one.
    after(2);
    EXPECT_TRUE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
    TearDown();
  }
}
}  // namespace
