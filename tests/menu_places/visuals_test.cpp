// The Visuals: the vis_ block in settings.ini and its pages, the nearby scan
// with its settle, hops and prune, the classification of peds and vehicles,
// and the minimap blips against the stand-in's blip records.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/ini.h"
#include "core/listeners.h"
#include "core/story.h"
#include "peds/catalogue_synthetic.h"
#include "peds/models.h"
#include "player/bodyguards.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "places_fixture.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_population.h"
#include "ui/menu.h"
#include "ui/overlaywindow.h"

using namespace placesfx;

namespace worldtable {
int configure(const std::string& key, const std::string& value);
}

namespace {

game::Entity spawn(entities::Kind kind, const char* model, float dx, float dy, bool human = true) {
  float at[4] = {};
  entities::position(world::player(), at);
  const float xyz[3] = {at[0] + dx, at[1] + dy, at[2]};
  const world::Entity e = entities::create(kind, util::nameHash(model), xyz, 0.0f, 0.0f);
  entities::with(e, [&](entities::State& s) { s.human = human; });
  return {e.a, e.b};
}
game::Entity ped(const char* model, float dx, float dy = 0.0f, bool human = true) {
  return spawn(entities::kPed, model, dx, dy, human);
}
game::Entity vehicle(const char* model, float dx, float dy = 0.0f) { return spawn(entities::kVehicle, model, dx, dy); }
void seat(const game::Entity& v, int seatIndex, const game::Entity& p) {
  entities::with({v.a, v.b}, [&](entities::State& s) { s.seats[seatIndex + 1] = {p.a, p.b}; });
}
// Writes the two health numbers and leaves the dead flag alone. A test that needs a corpse or a
// wreck calls setDead as well.
void health(const game::Entity& e, int value, int most) {
  entities::with({e.a, e.b}, [&](entities::State& s) {
    s.health = value;
    s.maxHealth = most;
  });
}

// Catalogue rows, group then model. The lower-case group and the made-up one are there to fall
// through: both models must come out as category 5 although they are listed and get a name, which
// shows that the group is matched by its exact spelling.
const char kPeds[] =
    "Police & Law|vis_cop\n"
    "police & law|vis_lower_cop\n"
    "Gangs|vis_gang\n"
    "Ambient Male|vis_civ\n"
    "Story Characters|vis_story\n"
    "Made Up Kind|vis_unknown_kind\n";
// The cruiser and the fire truck share a group, so the title has to tell them apart: the first
// counts as police, the second as an ordinary vehicle. Rows without a title get their shown name
// from the model, such as "Vis Car" for vis_car.
const char kVehicles[] =
    "Emergency & Military|vis_cruiser||title=Police Cruiser\n"
    "Emergency & Military|vis_firetruck||title=Fire Truck\n"
    "Planes|vis_plane\n"
    "Boats|vis_boat\n"
    "Super|vis_car\n"
    "Trailers & Trains|vis_trailer\n";

// The visuals code, the catalogue and the ui switches keep their state outside the fixture, so it
// is set up before a test and put back after it. The clock is the fixture's own, which lets a test
// pass ten seconds of play without waiting for them.
struct Visuals : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    visuals::resetForTests();
    visuals::useClock(placesfx::now);
    writeData(L"vis_peds.txt", kPeds);
    writeData(L"vis_vehicles.txt", kVehicles);
    // The null table and count of 0 leave the catalogue with just the rows of the file written
    // above. TheKindsCrowd passes the built-in tables in the same two places.
    models::loadKind(models::kPeds, L"vis_peds.txt", nullptr, 0);
    models::loadKind(models::kVehicles, L"vis_vehicles.txt", nullptr, 0);
    removeData(L"settings.ini");
    removeData(L"minimap_blips.txt");
    game::listeners().isStowed.add(sandbox::inMagazine);  // as the app wires it
  }
  void TearDown() override {
    onGame([] { visuals::removeAllBlips(); });
    visuals::resetForTests();
    ui::setHideOverlayFromCapture(false);
    ui::setAffinityCalls(nullptr, nullptr);
    // No test writes vis_none.txt, and with no built-in table either, the catalogue ends up
    // without this file's made-up models.
    models::loadKind(models::kPeds, L"vis_none.txt", nullptr, 0);
    models::loadKind(models::kVehicles, L"vis_none.txt", nullptr, 0);
    Fixture::TearDown();
  }
  // Ticks n frames (the clock moves 50 ms a frame).
  void frames(int n) {
    // Each tick gets an onGame call of its own, so the game moves on between ticks. At 50 ms a
    // frame, 20 frames are one second, and the 215 frames of settle() are 10.75 s: the ten second
    // wait plus room for the scan after it.
    for (int i = 0; i < n; ++i) onGame([] { visuals::tick(placesfx::now()); });
  }
  // Past the 10 s settle and one scan.
  void settle() { frames(215); }
  // A line counts once its newline is reached, so text after the last newline is dropped. That
  // also covers a file that isn't there: readData answers "(missing)", which holds no newline, and
  // the result is an empty list.
  std::vector<std::string> settingsLines() {
    std::vector<std::string> out;
    std::string text = readData(L"settings.ini"), line;
    for (char c : text) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }
};

// Two overloads because the scan works in two stages: the nearby lists hold bare entities, while
// peds() and pedBlipCandidates() hold records that passed the filters. An entity may well be in
// the first and not in the second, and several tests check just that.
bool hasEntity(const std::vector<visuals::PedRecord>& list, const game::Entity& e) {
  for (const auto& r : list)
    if (r.entity == e) return true;
  return false;
}
bool hasEntity(const std::vector<game::Entity>& list, const game::Entity& e) {
  return std::find(list.begin(), list.end(), e) != list.end();
}

// ---- settings ----

TEST_F(Visuals, LoadClampsAndReadsAnyNonZeroAsOn) {
  // Each value breaks a rule in its own way. Below the range, 5 becomes 10 and -3 becomes 0; above
  // it, 250 becomes 100 and icon 40 becomes 17. The 2 for a switch reads as on, and abc is no
  // number at all.
  writeData(L"settings.ini",
            "vis_ped_dist=5\nvis_opacity=250\nvis_col_radar=-3\nvis_ped=2\nvis_veh_max=abc\nvis_mm_wreck_icon=40\n");
  visuals::loadSettings();
  const visuals::Settings& s = visuals::settings();
  EXPECT_EQ(s.pedDist, 10);
  EXPECT_EQ(s.opacity, 100);
  EXPECT_EQ(s.colRadar, 0);
  EXPECT_TRUE(s.ped);
  EXPECT_EQ(s.vehMax, 10) << "a value that doesn't parse keeps the default";
  EXPECT_EQ(s.looks[8].icon, 17);
  // Saving writes what was loaded and not what the file said, so vis_ped=2 comes back as 1 and
  // vis_ped_dist=5 as 10. A file with values out of range is put right by the next save.
  visuals::saveSettings();
  util::Ini ini;
  ASSERT_TRUE(util::readIni(ini, util::dataFolder() + L"settings.ini"));
  EXPECT_EQ(util::iniGet(ini, "vis_ped", ""), "1");
  EXPECT_EQ(util::iniGet(ini, "vis_ped_dist", ""), "10");
}

TEST_F(Visuals, SaveKeepsOtherKeysAndWritesTheListsInOrder) {
  writeData(L"settings.ini", "# old\nmenu_key=F7\nvis_opacity=55\ntheme=dark\n");
  visuals::loadSettings();
  visuals::saveSettings();
  const std::vector<std::string> lines = settingsLines();
  std::vector<std::string> keys;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] != '#') keys.push_back(l.substr(0, l.find('=')));
  // These two sizes are written out on purpose. A new setting changes them, the sum two lines down
  // and, for a switch, the index of the last one checked further on.
  ASSERT_EQ(visuals::boolSettings().size(), 67u);
  ASSERT_EQ(visuals::intSettings().size(), 53u);
  // The file starts with three keys, and the lists add 67 and 53. vis_opacity is in both the file
  // and the int list, so one is taken off: 122 keys, none of them twice.
  ASSERT_EQ(keys.size(), 3u + 67u + 53u - 1u);
  EXPECT_EQ(keys[0], "menu_key");
  EXPECT_EQ(keys[1], "vis_opacity") << "an existing key stays in place";
  EXPECT_EQ(keys[2], "theme");
  // Keys the file lacked are added after the existing ones, the switches first and then the
  // numbers, in the order of their tables. vis_opacity is skipped here because it kept its old
  // place.
  std::vector<std::string> want;
  for (const auto& b : visuals::boolSettings()) want.push_back(b.key);
  for (const auto& i : visuals::intSettings())
    if (std::string(i.key) != "vis_opacity") want.push_back(i.key);
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 3, keys.end()), want);
  // Index 66 is the last of the 67 switches and 52 the last of the 53 numbers. Both ends belong to
  // the wreck look, so a row slipped in at the end of either table shows up here.
  EXPECT_EQ(want[66], "vis_mm_wreck_pulse");
  EXPECT_EQ(std::string(visuals::intSettings()[52].key), "vis_mm_wreck_icon");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "vis_opacity=55"), lines.end());
}

// The capture hiding as the menu asks for it: no overlay window here, so the
// state stays "Waiting"; the choice itself is what load and allOff change.
TEST_F(Visuals, CaptureChoiceAtLoadAndInAllOff) {
  // The ui side holds a hide switch of its own, apart from visuals::settings(), so it is put to a
  // known state before the load.
  ui::setHideOverlayFromCapture(false);
  writeData(L"settings.ini", "vis_hide_capture=0\n");
  visuals::loadSettings();
  EXPECT_FALSE(visuals::settings().hideCapture);
  EXPECT_EQ(visuals::captureValueText(), "") << "empty while off";
  writeData(L"settings.ini", "vis_hide_capture=1\n");
  visuals::loadSettings();
  EXPECT_TRUE(visuals::settings().hideCapture);
  EXPECT_EQ(visuals::captureValueText(), "Waiting");

  // Only hiding on: allOff clears it and writes.
  removeData(L"settings.ini");
  onGame([] { visuals::allOff(); });
  EXPECT_FALSE(visuals::settings().hideCapture);
  EXPECT_NE(readData(L"settings.ini").find("vis_hide_capture=0\n"), std::string::npos);

  // Everything off: nothing written.
  removeData(L"settings.ini");
  // With the file removed beforehand, any write would bring it back. "(missing)" therefore proves
  // that allOff left the disk alone when there was nothing to turn off.
  onGame([] { visuals::allOff(); });
  EXPECT_EQ(readData(L"settings.ini"), "(missing)");
}

// With an overlay window of the hook's class: the value follows what Windows
// answered.
BOOL WINAPI acceptAffinity(HWND, DWORD) { return TRUE; }
// Stands for a Windows that turns the request down: FALSE with an error code set, which is how the
// real call reports a failure.
BOOL WINAPI refuseAffinity(HWND, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
// A window of the hook's overlay class, as the capture hiding looks for it.
HWND makeOverlayWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TorvalenOverlay";
  // The result is ignored because a second registration in the same process fails with the class
  // already there, and the window below can then be made from the earlier one.
  RegisterClassW(&wc);
  // WS_VISIBLE is left out, so the window exists and can be found by its class without ever
  // showing on the screen.
  return CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, L"TorvalenOverlay", L"", WS_POPUP, 0,
                         0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
}
// Reports the window as not hidden whatever the setter did before, so the value the menu shows has
// to come from the setter's answer.
BOOL WINAPI noAffinity(HWND, DWORD* out) {
  *out = WDA_NONE;
  return TRUE;
}

TEST_F(Visuals, CaptureValueHiddenOrRefused) {
  HWND overlay = makeOverlayWindow();
  ASSERT_TRUE(overlay);
  // Set directly and not through a settings file, since captureValueText gives an empty text while
  // the choice is off, whatever Windows answered.
  visuals::settings().hideCapture = true;
  struct Case {
    BOOL(WINAPI* set)(HWND, DWORD);
    const char* text;
  } cases[] = {{acceptAffinity, "Hidden"}, {refuseAffinity, "Refused"}};
  for (const Case& c : cases) {
    // The overlay state is started afresh for each case, so the answer from the case before can't
    // decide this one. The calls are swapped before hiding is asked for, because that request is
    // what uses them.
    ui::resetOverlayWindow();
    ui::setAffinityCalls(noAffinity, c.set);
    ui::setHideOverlayFromCapture(true);
    EXPECT_EQ(visuals::captureValueText(), c.text);
  }
  // Hiding is switched off with a setter that accepts, and while the window still exists. Only
  // then is the window destroyed, and the reset after it keeps the ui from holding on to a dead
  // handle.
  ui::setAffinityCalls(noAffinity, acceptAffinity);
  ui::setHideOverlayFromCapture(false);
  DestroyWindow(overlay);
  ui::resetOverlayWindow();
}

TEST_F(Visuals, TheRowKeepsCaptureHidingAndTheOverlaysGoOff) {
  visuals::Settings& s = visuals::settings();
  s.hideCapture = s.ped = s.radar = s.mm = true;
  // The player's own ped serves as a marker: the list must be empty afterwards, so the row has to
  // clear what was found as well as the switches.
  visuals::nearbyPeds().push_back(me());
  // allOff also clears the capture choice, as the test above shows. The row has to put it back and
  // save again, so the file must end with vis_hide_capture=1 beside vis_ped=0.
  onGame([] { visuals::turnAllOffRow(); });
  EXPECT_TRUE(s.hideCapture);
  EXPECT_FALSE(s.ped || s.radar || s.mm);
  EXPECT_TRUE(visuals::nearbyPeds().empty());
  const std::string text = readData(L"settings.ini");
  EXPECT_NE(text.find("vis_hide_capture=1\n"), std::string::npos) << "the second write";
  EXPECT_NE(text.find("vis_ped=0\n"), std::string::npos);
  EXPECT_TRUE(hasNotice("Visuals off"));
}

TEST_F(Visuals, LookValueTexts) {
  // The text is the style's name, then a comma and the icon's name unless the icon is 0. Numbers
  // out of range still give a text: style 99 reads as Waypoint and icon -4 as no icon. In the last
  // case the further commas belong to the icon's own name, "Car, Boat, Plane".
  struct Case {
    int style, icon;
    const char* text;
  } cases[] = {{5, 0, "Investigation"}, {1, 10, "Police, Target"}, {0, 1, "Friendly, Person"},
               {99, -4, "Waypoint"},    {12, 3, "Personal Vehicle, Car, Boat, Plane"}};
  for (const Case& c : cases) {
    visuals::settings().looks[2] = {c.style, c.icon, false};
    EXPECT_EQ(visuals::lookValueText(2), c.text) << c.style << "/" << c.icon;
  }
}

TEST_F(Visuals, TwentyOnePagesWithoutIdsAndLinksBackward) {
  const int32_t before = ui::pageCount();
  const int32_t top = visuals::registerPages();
  // The pages are counted from the number there before, since the menu's page list is shared. The
  // order of titles below is the order of creation, and the top page comes last because it links
  // to the others.
  ASSERT_EQ(ui::pageCount() - before, 21);
  EXPECT_EQ(top, ui::pageCount() - 1);
  const char* titles[] = {"Ped ESP",          "Vehicle ESP",     "Waypoint Marker",  "Crosshair",
                          "Blip Look",        "People",          "Police",           "Hostile",
                          "Bodyguards",       "Dead",            "Vehicles",         "Police Vehicles",
                          "Hostile Vehicles", "Wrecked Vehicles", "Game Minimap Blips", "Overlay Radar",
                          "Radar",            "Info Panel",      "Colours & Style",  "Recording & Capture",
                          "Visuals"};
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(ui::page(before + i).title, titles[i]);
    EXPECT_EQ(ui::page(before + i).id, "");
    for (const ui::Row& r : ui::page(before + i).rows) {
      // A link holds a page number, so its target normally has to exist first and have a lower
      // one. Blip Look, at offset 4, is the exception: its nine pages follow at offsets 5 to 13,
      // and the check allows just those.
      if (r.type != ui::RowType::Link) continue;
      // Blip Look links the nine look pages made right after it.
      if (i == 4)
        EXPECT_TRUE(r.targetPage > before + 4 && r.targetPage < before + 14) << r.label;
      else
        EXPECT_LT(r.targetPage, before + i) << r.label;
    }
  }
  EXPECT_EQ(visuals::registerPages(), top) << "built once";
  // The EXP rows.
  auto exp = [&](int page, const char* label) {
    // The page is an offset within the 21 pages registered here, in the order of the titles above.
    // An availability of 1 is what marks a row as experimental.
    for (const ui::Row& r : ui::page(before + page).rows)
      if (r.label == label) return r.availability == 1;
    return false;
  };
  EXPECT_TRUE(exp(14, "Show On Game Minimap"));
  EXPECT_TRUE(exp(16, "Game Minimap Blips"));
  EXPECT_TRUE(exp(5, "Pulse"));
  EXPECT_FALSE(exp(5, "Style"));
  EXPECT_TRUE(exp(19, "Hide From Capture"));
}

// ---- classification ----

TEST_F(Visuals, PedAndVehicleKinds) {
  // The categories in these rows: 0 police, 1 gangs, 2 ambient people, 3 animals, 4 story
  // characters and 5 the rest. A model that isn't in the catalogue gets no name, and falls to 3 or
  // 5 by its human flag.
  struct Case {
    const char* model;
    bool human;
    int category;
    bool named;
  } peds[] = {
      {"vis_cop", true, 0, true},       {"vis_gang", true, 1, true},   {"vis_civ", true, 2, true},
      {"vis_story", true, 4, true},     {"vis_unknown_kind", true, 5, true}, {"vis_lower_cop", true, 5, true},
      {"vis_nobody", true, 5, false},   {"vis_nobody_animal", false, 3, false},
  };
  for (const Case& c : peds) {
    const game::Entity e = ped(c.model, 3.0f, 0.0f, c.human);
    visuals::PedClass got;
    onGame([&] { got = visuals::classifyPed(util::nameHash(c.model), e); });
    EXPECT_EQ(got.category, c.category) << c.model;
    EXPECT_EQ(!got.name.empty(), c.named) << c.model << " " << got.name;
  }
  // "Police & Law" but not human: an animal, and the cache keeps the first answer.
  visuals::resetForTests();
  // The reset is needed because vis_cop was classified as police above and the answer is kept by
  // model. The dog is asked about first, so the human cop with the same model gets the dog's 3 as
  // well.
  const game::Entity dog = ped("vis_cop", 3.0f, 0.0f, false), cop = ped("vis_cop", 4.0f);
  onGame([&] {
    EXPECT_EQ(visuals::classifyPed(util::nameHash("vis_cop"), dog).category, 3);
    EXPECT_EQ(visuals::classifyPed(util::nameHash("vis_cop"), cop).category, 3);
  });
  // With no title in its row, the name is made from the model: underscores become spaces and each
  // word gets a capital, so vis_civ gives "Vis Civ".
  EXPECT_EQ(visuals::classifyPed(util::nameHash("vis_civ"), cop).name, "Vis Civ");

  // Here the group decides the category, apart from emergency vehicles, where the cruiser's title
  // matters too. vis_none is in no row and still gets an answer: category 0 and the plain name
  // "Vehicle".
  struct VCase {
    const char* model;
    int category;
    const char* name;
  } vehicles[] = {{"vis_cruiser", 4, "Police Cruiser"}, {"vis_plane", 2, "Vis Plane"}, {"vis_boat", 3, "Vis Boat"},
                  {"vis_car", 0, "Vis Car"},           {"vis_trailer", 5, "Vis Trailer"}, {"vis_none", 0, "Vehicle"}};
  for (const VCase& c : vehicles) {
    const visuals::PedClass got = visuals::classifyVehicle(util::nameHash(c.model));
    EXPECT_EQ(got.category, c.category) << c.model;
    EXPECT_EQ(got.name, c.name) << c.model;
  }
}

TEST_F(Visuals, HostileMemory) {
  const game::Entity a = ped("vis_civ", 5.0f), other = ped("vis_civ", 6.0f);
  onGame([&] {
    engine::taskCombat(a, me());
    EXPECT_TRUE(visuals::isHostile(a, me(), 100.0));
    // From here the ped fights someone else, so the answers rest on the fight seen at 100.0. It is
    // remembered for less than 4 s: 103.9 still counts, 104.0 doesn't. Asking at 103.9 doesn't
    // renew it, or the next line would fail.
    engine::taskCombat(a, other);
    EXPECT_TRUE(visuals::isHostile(a, me(), 103.9));
    EXPECT_FALSE(visuals::isHostile(a, me(), 104.0));
    EXPECT_FALSE(visuals::isHostile(other, me(), 104.0)) << "never fought";
  });
  // 128 remembered, a 129th pushes out the first.
  std::vector<game::Entity> crowd;
  for (int i = 0; i < 129; ++i) crowd.push_back(ped("vis_civ", 10.0f + i));
  onGame([&] {
    for (const game::Entity& e : crowd) engine::taskCombat(e, me());
    for (int i = 0; i < 128; ++i) visuals::isHostile(crowd[i], me(), 200.0);
    for (const game::Entity& e : crowd) engine::taskCombat(e, other);
  });
  // Empties the memory, so the 129 added next are counted from none and the first of them is the
  // oldest.
  visuals::resetForTests();
  onGame([&] {
    for (const game::Entity& e : crowd) engine::taskCombat(e, me());
    for (int i = 0; i < 129; ++i) visuals::isHostile(crowd[i], me(), 200.0);
    // The crowd is turned on another ped before the last questions. One second later, at 201.0, a
    // true can then come from the memory alone and not from a fight still going on.
    for (const game::Entity& e : crowd) engine::taskCombat(e, other);
    EXPECT_EQ(visuals::hostileMemorySize(), 128u);
    EXPECT_FALSE(visuals::isHostile(crowd[0], me(), 201.0)) << "the first was pushed out";
    EXPECT_TRUE(visuals::isHostile(crowd[1], me(), 201.0));
    EXPECT_TRUE(visuals::isHostile(crowd[128], me(), 201.0));
  });
}

// ---- scan ----

TEST_F(Visuals, TenSecondSettleAtStartAfterDeathAndAChange) {
  visuals::settings().ped = true;
  const game::Entity a = ped("vis_civ", 5.0f);
  // Frames until the first scan: the settle starts on the second tick.
  auto untilScanned = [&] {
    // The limit of 400 frames, 20 s, ends the loop if the ped never shows up. The count of 400
    // then fails the upper bound checked after the call.
    int n = 0;
    while (n < 400 && !hasEntity(visuals::peds(), a)) {
      frames(1);
      ++n;
    }
    return n;
  };
  int n = untilScanned();
  // Ten seconds at 50 ms a frame are 200 frames. The three above that leave room for the settle
  // starting on the second tick and for the scan itself.
  EXPECT_GE(n, 200);
  EXPECT_LE(n, 203);
  setDead(me());
  // One frame is enough: the records of a dead player's surroundings must go at the next tick, not
  // at the next scan.
  frames(1);
  EXPECT_TRUE(visuals::peds().empty());
  world::change("ped", 0);
  EXPECT_TRUE(visuals::nearbyPeds().empty());
  entities::with(world::player(), [](entities::State& s) { s.dead = false; });
  n = untilScanned();
  EXPECT_GE(n, 200) << "10 s again after death";
  EXPECT_LE(n, 203);
  // Another ped: emptied and 10 s again.
  world::change("ped", 1);
  frames(1);
  EXPECT_TRUE(visuals::peds().empty());
  world::change("ped", 0);
}

TEST_F(Visuals, RangesHopsAndPrune) {
  visuals::Settings& s = visuals::settings();
  // With Ped ESP off the radar alone sets the ranges. Index 3 means 400 m for peds, and with its
  // vehicles off the vehicle range stays 0, which means no vehicles are wanted.
  s.radar = true;
  s.radarRange = 3;
  s.radarVehicles = false;
  float p = 0, v = 0;
  visuals::scanRanges(&p, &v);
  EXPECT_EQ(p, 400.0f) << "radar at range index 3 with Ped ESP off";
  EXPECT_EQ(v, 0.0f);
  s.radar = false;
  // The info panel's counts need a scan even though nothing is drawn over the peds or vehicles, so
  // they ask for ranges of their own: 100 m and 150 m.
  s.info = s.infoCounts = true;
  visuals::scanRanges(&p, &v);
  EXPECT_EQ(p, 100.0f);
  EXPECT_EQ(v, 150.0f);

  // The game answers within 40 m of the centre: a chain reaches 110 m.
  set("nearby-reach", "40");
  s.info = s.infoCounts = false;
  s.radar = true;
  s.radarVehicles = true;
  // The three peds stand 30, 65 and 100 m away, so each gap of 30 or 35 m is under the 40 m reach
  // and one found ped can be the centre of the next search. The last one, at 600 m, is past the
  // radar's 400 m.
  const game::Entity pNear = ped("vis_civ", 30.0f), pMid = ped("vis_civ", 65.0f), pFar = ped("vis_civ", 100.0f),
                     pBeyond = ped("vis_civ", 600.0f);
  const game::Entity car = vehicle("vis_car", 130.0f), rider = ped("vis_gang", 131.0f);
  seat(car, -1, rider);
  const game::Entity nearCar = vehicle("vis_car", 95.0f);
  // The rider, 131 m out, now also sits in a car at 95 m, in the first passenger seat. Once that
  // car is found, reading its seats brings the rider in without a search near them.
  seat(nearCar, 0, rider);
  // Hops are spread over the scans, each going on from what the lists already hold, so a single
  // scan can't be expected to reach the end of the chain.
  for (int i = 0; i < 3; ++i) onGame([] { visuals::scan(); });
  EXPECT_TRUE(hasEntity(visuals::nearbyPeds(), pNear));
  EXPECT_TRUE(hasEntity(visuals::nearbyPeds(), pMid));
  EXPECT_TRUE(hasEntity(visuals::nearbyPeds(), pFar)) << "found by hops";
  EXPECT_TRUE(hasEntity(visuals::nearbyPeds(), rider)) << "a seat of a vehicle found";
  EXPECT_FALSE(hasEntity(visuals::nearbyPeds(), pBeyond));
  EXPECT_TRUE(hasEntity(visuals::peds(), pFar));
  // Sorted nearest first.
  for (size_t i = 1; i < visuals::peds().size(); ++i)
    EXPECT_LE(visuals::peds()[i - 1].distance, visuals::peds()[i].distance);

  // Prune at 1.15 x range.
  std::vector<game::Entity> list = {pNear, pMid, pFar};
  engine::Vector3 at{};
  onGame([&] {
    at = engine::entityCoords(me());
    visuals::pruneNearby(list, at, 60.0f);  // 69 m kept, 100 m gone
  });
  EXPECT_EQ(list, (std::vector<game::Entity>{pNear, pMid}));
  // Range 0 is what scanRanges gives for a kind that nothing shows. It must empty the list, so old
  // entities don't linger after a row is switched off.
  onGame([&] { visuals::pruneNearby(list, at, 0.0f); });
  EXPECT_TRUE(list.empty());
}

TEST_F(Visuals, TheListsCapAt400) {
  visuals::settings().ped = true;
  // The longest range keeps distance out of this test. The farthest ped of the grid is about 138 m
  // away, well inside 500 m, so the cap is what stops the list.
  visuals::settings().pedDist = 500;
  // A grid of 420 that the game answers 25 m at a time: hops grow the list.
  set("nearby-reach", "25");
  // 21 columns by 20 rows, 5 m apart: column i % 21 reaches 100 m and row i / 21 reaches 95 m.
  // Neighbours are well within the 25 m reach, so hops can cross the whole grid.
  for (int i = 0; i < 420; ++i) ped("vis_civ", 5.0f * (i % 21), 5.0f * (i / 21));
  int scans = 0;
  while (scans < 300 && visuals::nearbyPeds().size() < 400) {
    onGame([] { visuals::scan(); });
    ++scans;
  }
  EXPECT_GT(scans, 1) << "the first answer holds only the peds within reach";
  EXPECT_EQ(visuals::nearbyPeds().size(), 400u);
  // Twenty peds are still unlisted and close by, so one more scan has candidates to add and must
  // refuse them.
  onGame([] { visuals::scan(); });
  EXPECT_EQ(visuals::nearbyPeds().size(), 400u);
}

TEST_F(Visuals, DeadPedsAndDriversAsBlipCandidates) {
  visuals::Settings& s = visuals::settings();
  s.ped = s.mm = true;
  s.pedInVehicles = true;
  const game::Entity dead = ped("vis_civ", 8.0f), driver = ped("vis_civ", 12.0f);
  health(dead, 10, 200);
  setDead(dead);
  const game::Entity car = vehicle("vis_car", 12.0f);
  seat(car, -1, driver);
  world::change("driver", 0);
  onGame([] { visuals::scan(); });
  EXPECT_FALSE(hasEntity(visuals::peds(), dead)) << "Include Dead is off";
  EXPECT_TRUE(hasEntity(visuals::pedBlipCandidates(), dead));
  EXPECT_TRUE(hasEntity(visuals::peds(), driver));
  EXPECT_FALSE(hasEntity(visuals::pedBlipCandidates(), driver)) << "the vehicle's blip stands for it";
  // With vehicle blips off, no car's blip can stand for the driver, so the driver must become a
  // candidate again. A change to one of the two rules has to keep the other in step, or a driver
  // gets two blips or none.
  s.mmVehicles = false;
  onGame([] { visuals::scan(); });
  EXPECT_TRUE(hasEntity(visuals::pedBlipCandidates(), driver));
}

// A car listed before the player gets in stays in the nearby list; neither it
// nor the player (its driver, then on foot beside it) reaches a record list.
TEST_F(Visuals, ThePlayerAndTheCarTheyAreInAreNeverListed) {
  visuals::Settings& s = visuals::settings();
  // The filters are opened wide, dead and story peds included, so that the player's absence
  // further down comes from the rule about the player and not from a filter that happened to drop
  // them.
  s.ped = s.veh = s.mm = s.info = s.infoCounts = true;
  s.pedInVehicles = s.pedDead = true;
  // While vehicle blips are on, drivers are left out of the blip candidates anyway. Turning them
  // off makes the check on the player as a driver mean something.
  s.mmVehicles = false;
  s.pedStory = s.pedOther = s.pedAnimals = true;
  const game::Entity scanned = vehicle("vis_car", 5.0f), other = ped("vis_civ", 7.0f);
  onGame([] { visuals::scan(); });
  ASSERT_TRUE(hasEntity(visuals::nearbyVehicles(), scanned));
  const game::Entity driver = ped("vis_civ", 5.0f);
  struct Case {
    const char* what;
    int seat;  // the player's, -2: out of it
    bool inside;
  } cases[] = {{"driving the scanned car", -1, true},
               {"a passenger of it", 0, true},
               {"out of it again", -2, false}};
  for (const Case& c : cases) {
    // The other ped drives whenever the player doesn't, so the car always has someone at the
    // wheel. Seat 0 is emptied again after the passenger case.
    seat(scanned, -1, c.seat == -1 ? me() : driver);
    seat(scanned, 0, c.seat == 0 ? me() : game::Entity{});
    for (int i = 0; i < 12; ++i) onGame([] { visuals::scan(); });  // every seat hop taken
    EXPECT_FALSE(hasEntity(visuals::nearbyPeds(), me())) << c.what;
    EXPECT_FALSE(hasEntity(visuals::peds(), me())) << c.what;
    EXPECT_FALSE(hasEntity(visuals::pedBlipCandidates(), me())) << c.what;
    EXPECT_TRUE(hasEntity(visuals::peds(), other)) << c.what;
    bool carListed = false;
    for (const auto& r : visuals::vehicles()) carListed = carListed || r.entity == scanned;
    EXPECT_EQ(carListed, !c.inside) << c.what << ": the car they are in is left out, a car they left is not";
    // The raw list is held to the same rule as the records: the car leaves it while the player
    // sits inside and is found again once they are out.
    EXPECT_EQ(hasEntity(visuals::nearbyVehicles(), scanned), !c.inside) << c.what;
    onGame([] { visuals::updateMinimapBlips(placesfx::now()); });
    for (const auto& b : visuals::blips()) EXPECT_FALSE(b.entity == me()) << c.what << ": no blip for the player";
  }
}

// The Vehicle Gun's hidden magazine under the player and the story ped kept
// hidden while the player is in another body: never in the nearby lists, so
// ESP, blips and counts never show them.
TEST_F(Visuals, TheMagazineAndTheHiddenStoryPedAreNeverListed) {
  visuals::Settings& s = visuals::settings();
  s.ped = s.veh = s.mm = s.info = s.infoCounts = true;
  s.pedStory = s.pedOther = s.pedAnimals = true;
  const game::Entity car = vehicle("vis_car", 6.0f), stranger = ped("vis_civ", 4.0f);
  const game::Entity magazine = vehicle("vis_car", 0.0f);
  // 25 m below the player is still well within range, so distance can't be what keeps the magazine
  // out. It has to be the isStowed listener added in SetUp.
  entities::with({magazine.a, magazine.b}, [](entities::State& st) { st.pos[2] -= 25; });
  sandbox::launcher.magazine.push_back(magazine);
  const game::Entity story = me(), body = ped("vis_civ", 0.0f);
  // The player moves into the new body, and the former ped stays where it was as an ordinary ped
  // nearby. From then on, only the story state set below tells the scan that it is to be left out.
  world::setPlayer({body.a, body.b});
  game::storyState().loaded = true;
  game::storyState().away = true;
  game::storyState().originalPed = story;
  for (int i = 0; i < 12; ++i) onGame([] { visuals::scan(); });
  // The ordinary car and the stranger are the control: without them the checks below would also
  // pass if the scan had found nothing.
  EXPECT_TRUE(hasEntity(visuals::nearbyVehicles(), car) && hasEntity(visuals::nearbyPeds(), stranger))
      << "the scan ran";
  EXPECT_FALSE(hasEntity(visuals::nearbyVehicles(), magazine));
  EXPECT_FALSE(hasEntity(visuals::nearbyPeds(), story));
  EXPECT_FALSE(hasEntity(visuals::peds(), story));
  for (const auto& r : visuals::vehicles()) EXPECT_FALSE(r.entity == magazine);
  // The player, the story state and the magazine are shared with later tests, which place their
  // entities around the player, so they are put back here.
  world::setPlayer({story.a, story.b});
  game::resetStoryState();
  sandbox::launcher.magazine.clear();
}

TEST_F(Visuals, TheSquadsGuardsAreBodyguards) {
  visuals::settings().ped = true;
  const game::Entity guard = ped("vis_cop", 5.0f), cop = ped("vis_cop", 6.0f);
  // The guard and the cop have the same model. Being in the squad's list is the one difference,
  // and it must outrank the category 0 that the model gives.
  bodyguards::Guard g;
  g.ped = guard;
  bodyguards::guards().push_back(g);
  onGame([] { visuals::scan(); });
  int guardCategory = -1, copCategory = -1;
  for (const auto& r : visuals::peds()) {
    if (r.entity == guard) guardCategory = r.category;
    if (r.entity == cop) copCategory = r.category;
  }
  EXPECT_EQ(guardCategory, 6);
  EXPECT_EQ(copCategory, 0) << "the model's own kind for the others";
  // The guard is filtered as a bodyguard and doesn't fall back to police, or it would stay listed
  // beside the cop while the police filter is on.
  visuals::settings().pedBodyguards = false;
  onGame([] { visuals::scan(); });
  EXPECT_FALSE(hasEntity(visuals::peds(), guard)) << "their filter";
  EXPECT_TRUE(hasEntity(visuals::peds(), cop));
  bodyguards::guards().clear();
}

// ---- minimap blips ----

constexpr uint64_t kBlipAdd = 0x09692FFDAAB262ACull, kBlipScale = 0x84D05DA82C78BBE9ull,
                   kBlipCoords = 0x1DC2B631B0098B0Aull;

// Starts with ped blips on and vehicle blips off, so a test that counts blips counts peds unless
// it turns vehicles on itself.
struct Blips : Visuals {
  void SetUp() override {
    Visuals::SetUp();
    visuals::Settings& s = visuals::settings();
    s.mm = true;
    s.mmVehicles = false;
    s.pedAnimals = true;
  }
  // One scan and one update at the test clock.
  void update() {
    // Calls the scan and the update directly, in that order, because the update works from the
    // lists the scan fills. Going past tick() also skips the ten second settle.
    onGame([] {
      visuals::scan();
      visuals::updateMinimapBlips(placesfx::now());
    });
  }
  // Looks follow the order of the nine look pages: 0 People, 1 Police, 2 Hostile, 3 Bodyguards, 4
  // Dead, 5 Vehicles, 6 Police Vehicles, 7 Hostile Vehicles, 8 Wrecked Vehicles. -1 means that no
  // blip is wanted for the entity.
  int lookOf(const game::Entity& e) {
    for (const auto& w : visuals::wantedBlips())
      if (w.entity == e) return w.look;
    return -1;
  }
  // Asks for the blips that were made, where lookOf asks for those wanted. The two can differ for
  // a few updates, as just six are made in each.
  bool blipped(const game::Entity& e) {
    for (const auto& b : visuals::blips())
      if (b.entity == e) return true;
    return false;
  }
};

TEST_F(Blips, HostileWinsTheOnlyPedBlip) {
  // Room for one ped blip, and the plain ped is far nearer, 5 m against 80 m. The fighter can win
  // only if hostility is ranked before distance.
  visuals::settings().mmMaxPeds = 1;
  const game::Entity plain = ped("vis_civ", 5.0f), enemy = ped("vis_civ", 80.0f);
  onGame([&] { engine::taskCombat(enemy, me()); });
  update();
  ASSERT_EQ(visuals::blips().size(), 1u);
  EXPECT_TRUE(blipped(enemy));
  EXPECT_FALSE(blipped(plain));
  EXPECT_EQ(lookOf(enemy), 2);
  EXPECT_TRUE(visuals::blips()[0].attached);
}

TEST_F(Blips, VehicleLooks) {
  visuals::settings().mmVehicles = true;
  const game::Entity cruiser = vehicle("vis_cruiser", 10.0f), civ = ped("vis_civ", 10.0f);
  // A police car is known by its model or by who drives it. This one has the model and a civilian
  // driver, copCar the reverse, and both must get look 6.
  seat(cruiser, -1, civ);
  const game::Entity truck = vehicle("vis_firetruck", 20.0f);
  const game::Entity car = vehicle("vis_car", 30.0f), shot = ped("vis_civ", 30.0f);
  seat(car, -1, shot);
  health(shot, 0, 200);
  setDead(shot);
  const game::Entity copCar = vehicle("vis_car", 40.0f), cop = ped("vis_cop", 40.0f);
  seat(copCar, -1, cop);
  const game::Entity wreck = vehicle("vis_car", 50.0f);
  health(wreck, 0, 1000);
  setDead(wreck);
  update();
  EXPECT_EQ(lookOf(cruiser), 6) << "a police model driven by a civilian";
  EXPECT_EQ(lookOf(truck), 5);
  EXPECT_EQ(lookOf(car), -1) << "the shot driver's car gets none";
  EXPECT_EQ(lookOf(shot), 4) << "the driver a Dead blip";
  EXPECT_EQ(lookOf(copCar), 6) << "driven by police";
  EXPECT_EQ(lookOf(wreck), 8);
  EXPECT_FALSE(blipped(civ)) << "the cruiser's blip stands for its driver";
  // The dead don't move, so their blips stay at the place where they were made: not bound to the
  // entity and not moved by the menu either.
  for (const auto& b : visuals::blips())
    if (b.entity == shot || b.entity == wreck) EXPECT_FALSE(b.attached || b.follows);
  visuals::settings().mmWrecks = false;
  onGame([] { visuals::removeAllBlips(); });
  update();
  EXPECT_EQ(lookOf(wreck), -1);
}

TEST_F(Blips, StyleAndSizeChangesMakeThemAgain) {
  set("blip-attach-fail", "1");  // coordinate blips keep their style in the stand-in's records
  const game::Entity a = ped("vis_civ", 5.0f), b = ped("vis_civ", 6.0f);
  update();
  ASSERT_EQ(visuals::blips().size(), 2u);
  const int first = visuals::blips()[0].blipId;
  // Style 5 is Investigation. A blip isn't restyled in place: it is made again under a new id, and
  // the old one must be gone from the game, or two would stand at the same spot.
  visuals::settings().looks[0].style = 5;
  update();
  ASSERT_EQ(visuals::blips().size(), 2u);
  EXPECT_NE(visuals::blips()[0].blipId, first);
  onGame([&] { EXPECT_FALSE(engine::blipExists(first)); });
  uint32_t style = 0, name = 0;
  float p[4];
  ASSERT_TRUE(entities::blipAt((uint32_t)visuals::blips()[0].blipId, p, &style, &name));
  EXPECT_EQ(style, util::joaat("blip_style_investigation"));
  EXPECT_EQ(name, util::joaat("blip_npc"));

  set("blip-attach-fail", "0");
  worldfx::clear();
  // The size is a percentage, so 150 must reach the game as a scale of 1.5. The calls counted
  // before were cleared above, so the count of 2 is one for each blip made again.
  visuals::settings().mmSize = 150;
  update();
  EXPECT_EQ(worldfx::count(kBlipScale), 2);
  const std::vector<uint64_t> words = worldfx::lastWords(kBlipScale);
  ASSERT_GE(words.size(), 2u);
  EXPECT_FLOAT_EQ(wordFloat(words[1]), 1.5f);
  EXPECT_TRUE(blipped(a) && blipped(b));
}

TEST_F(Blips, SixAnUpdateSeventyInAll) {
  visuals::Settings& s = visuals::settings();
  s.mmVehicles = true;
  // The limits add up to 70, and the 45 peds and 35 vehicles placed below are more than either
  // limit needs. The limits decide the total, not the supply.
  s.mmMaxPeds = 40;
  s.mmMaxVehicles = 30;
  s.mmRange = 3;
  for (int i = 0; i < 45; ++i) ped("vis_civ", 3.0f + i);
  for (int i = 0; i < 35; ++i) vehicle("vis_car", 3.0f + i, 20.0f);
  size_t last = 0;
  // At six an update, 70 blips take 12 updates, the last adding four. The two after that must add
  // nothing.
  for (int i = 0; i < 14; ++i) {
    update();
    EXPECT_LE(visuals::blips().size() - last, 6u);
    last = visuals::blips().size();
  }
  EXPECT_EQ(visuals::wantedBlips().size(), 70u);
  EXPECT_EQ(visuals::blips().size(), 70u);
  update();
  EXPECT_EQ(visuals::blips().size(), 70u);
}

TEST_F(Blips, ARefusedBindFollowsAndAFailedAddBacksOff) {
  set("blip-attach-fail", "1");
  visuals::settings().mmMaxPeds = 40;
  std::vector<game::Entity> crowd;
  for (int i = 0; i < 40; ++i) crowd.push_back(ped("vis_civ", 2.0f + i));
  // Forty blips at six an update take seven updates, the last one adding four.
  for (int i = 0; i < 7; ++i) update();
  ASSERT_EQ(visuals::blips().size(), 40u);
  for (const auto& b : visuals::blips()) {
    EXPECT_FALSE(b.attached);
    EXPECT_TRUE(b.follows);
    onGame([&] { EXPECT_TRUE(engine::blipExists(b.blipId)); });
  }
  worldfx::clear();
  // One call moves 32 blips at most, so of the 40 that follow their peds eight are left out of
  // this one. That bounds the work done in a frame.
  onGame([] { visuals::moveFollowingBlips(); });
  EXPECT_EQ(worldfx::count(kBlipCoords), 32);

  // A failed creation: retried after 2 s, then 4 s.
  onGame([] { visuals::removeAllBlips(); });
  visuals::settings().mmMaxPeds = 1;
  set("blip-add-fail", "2");
  worldfx::clear();
  const double t0 = placesfx::now();
  // The time is passed in by hand, so the edges can be met exactly (1.9 against 2.0 s, 5.9 against
  // 6.0 s) whatever the test clock shows.
  auto updateAt = [&](double t) {
    onGame([t] {
      visuals::scan();
      visuals::updateMinimapBlips(t);
    });
  };
  updateAt(t0);
  EXPECT_EQ(worldfx::count(kBlipAdd), 1);
  updateAt(t0 + 1.9);
  EXPECT_EQ(worldfx::count(kBlipAdd), 1) << "backed off 2 s";
  updateAt(t0 + 2.0);
  EXPECT_EQ(worldfx::count(kBlipAdd), 2);
  updateAt(t0 + 5.9);
  EXPECT_EQ(worldfx::count(kBlipAdd), 2) << "then 4 s";
  updateAt(t0 + 6.0);
  EXPECT_GE(worldfx::count(kBlipAdd), 3);
  EXPECT_EQ(visuals::blips().size(), 1u);
}

TEST_F(Blips, CountsLogAndMissingNatives) {
  ped("vis_civ", 5.0f);
  const double t0 = placesfx::now();
  auto updateAt = [&](double t) {
    onGame([t] {
      visuals::scan();
      visuals::updateMinimapBlips(t);
    });
  };
  // The first update logs at once. After that a line needs two things: counts that changed and 5 s
  // since the last line. The update at 1 s fails the second and the one at 11 s fails the first.
  updateAt(t0);
  EXPECT_EQ(logLines("visuals: minimap blips: People 1 (1 on the map, 0 moved by Lumicade)"), 1);
  const game::Entity cop = ped("vis_cop", 6.0f);
  updateAt(t0 + 1.0);
  EXPECT_EQ(logLines("visuals: minimap blips: "), 1) << "not again within 5 s";
  updateAt(t0 + 5.0);
  EXPECT_EQ(logLines("visuals: minimap blips: People 1, Police 1 (2 on the map, 0 moved by Lumicade)"), 1);
  updateAt(t0 + 11.0);
  EXPECT_EQ(logLines("visuals: minimap blips: "), 2) << "unchanged counts are not logged";
  (void)cop;

  // The answer that the natives are missing is given for two updates, and the log must hold one
  // line about it. The row itself stays on: the player's choice isn't changed for something the
  // game lacks.
  visuals::useBlipNativesCheck([] { return false; });
  updateAt(t0 + 12.0);
  updateAt(t0 + 13.0);
  visuals::useBlipNativesCheck(nullptr);
  EXPECT_EQ(logLines("visuals: minimap blips need natives this game build doesn't have; off"), 1);
  EXPECT_TRUE(visuals::settings().mm);
}

TEST_F(Blips, SeveralRemovalsLeaveNoStaleRecord) {
  std::vector<game::Entity> crowd;
  for (int i = 0; i < 5; ++i) crowd.push_back(ped("vis_civ", 3.0f + i));
  update();
  ASSERT_EQ(visuals::blips().size(), 5u);
  // Three that aren't neighbours go at once, the first and the last among them, so one update has
  // to drop several records from the list without skipping any or touching the two between them.
  for (int i : {0, 2, 4}) entities::remove({crowd[i].a, crowd[i].b});
  update();
  ASSERT_EQ(visuals::blips().size(), 2u);
  EXPECT_TRUE(blipped(crowd[1]) && blipped(crowd[3]));
  onGame([] {
    for (const auto& b : visuals::blips()) EXPECT_TRUE(engine::blipExists(b.blipId));
  });
  // The file is rewritten at once after a removal.
  const std::string file = readData(L"minimap_blips.txt");
  // Four lines: the process id, the session and one id for each of the two blips left.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4) << file;
}

TEST_F(Blips, LeftoverFiles) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string session = "session=" + util::sessionId();
  // %1 and %2 stand for the two blips' ids.
  struct Case {
    std::string text;
    int removed;
    bool rewritten;
  };
  // The header has to match in full, process id and session, before an id is believed. The first
  // five rows fail that, so the file stays as it was. The sixth has a good header and ids that
  // don't parse: nothing is removed, but the file is rewritten. In the last, 999999 names no blip
  // and isn't counted.
  const Case cases[] = {
      {std::to_string(GetCurrentProcessId() + 4) + "\n" + session + "\n%1\n%2\n", 0, false},
      {pid + "\nsession=another\n%1\n%2\n", 0, false},
      {pid + "\n%1\n%2\n", 0, false},
      {pid + "x\n" + session + "\n%1\n%2\n", 0, false},
      {pid + "\n", 0, false},
      {pid + "\n" + session + "\n%1z\n 7\n-3\n", 0, true},
      {pid + "\n" + session + "\n%1\n%2\n999999\n", 2, true},
  };
  for (const Case& c : cases) {
    visuals::resetForTests();
    float p[4] = {1, 2, 3, 0};
    const int kept = (int)entities::blipAdd(1, p), gone = (int)entities::blipAdd(1, p);
    std::string text = c.text;
    for (const auto& [mark, id] : {std::pair<std::string, int>{"%1", kept}, {"%2", gone}}) {
      const size_t at = text.find(mark);
      if (at != std::string::npos) text.replace(at, 2, std::to_string(id));
    }
    writeData(L"minimap_blips.txt", text);
    // The log grows over the cases, so each one is judged by what it added.
    const int before = logLines("visuals: removed ");
    onGame([] { visuals::removeLeftoverBlips(); });
    int removed = 0;
    onGame([&] { removed = !engine::blipExists(kept) + !engine::blipExists(gone); });
    EXPECT_EQ(removed, c.removed) << text;
    EXPECT_EQ(logLines("visuals: removed 2 minimap blips left by the copy before a reload"), before + (c.removed ? 1 : 0))
        << text;
    // A file with a matching header is cut down to that header, so its ids can't be used a second
    // time. Any other must be left exactly as written.
    EXPECT_EQ(readData(L"minimap_blips.txt"), c.rewritten ? pid + "\n" + session + "\n" : text) << text;
  }
}

// The undo chain (on the game thread) removes this copy's blips and leaves
// the file listing none, so a reload with no next copy leaves none on the
// minimap; the next copy's leftover check still removes what a copy that
// ended without its chain listed (a file written by hand).
TEST_F(Blips, TheChainRemovesItsBlipsAndTheNextCopyAWrittenList) {
  const std::string head = std::to_string(GetCurrentProcessId()) + "\nsession=" + util::sessionId() + "\n";
  for (int i = 0; i < 4; ++i) ped("vis_civ", 3.0f + i);
  update();
  ASSERT_EQ(visuals::blips().size(), 4u);
  // The ids are copied out first, because the shutdown empties blips() and nothing would be left
  // to ask the game about.
  std::vector<int> ids;
  for (const auto& b : visuals::blips()) ids.push_back(b.blipId);
  const auto left = [](const std::vector<int>& list) {
    int n = 0;
    onGame([&] {
      for (int id : list) n += engine::blipExists(id) ? 1 : 0;
    });
    return n;
  };
  ASSERT_EQ(left(ids), 4);
  onGame([] { visuals::shutdownBlips(); });
  EXPECT_EQ(left(ids), 0);
  EXPECT_TRUE(visuals::blips().empty());
  EXPECT_EQ(readData(L"minimap_blips.txt"), head);
  // A copy that went without its chain: its list, by hand.
  float p[4] = {1, 2, 3, 0};
  const int a = (int)entities::blipAdd(1, p), b = (int)entities::blipAdd(1, p);
  writeData(L"minimap_blips.txt", head + std::to_string(a) + "\n" + std::to_string(b) + "\n");
  // The reset plays the part of the next copy: it starts with no records of its own, and the file
  // is its one source for the two blips.
  visuals::resetForTests();
  const int before = logLines("visuals: removed 2 minimap blips left by the copy before a reload");
  onGame([] { visuals::removeLeftoverBlips(); });
  EXPECT_EQ(left({a, b}), 0);
  EXPECT_EQ(logLines("visuals: removed 2 minimap blips left by the copy before a reload"), before + 1);
  EXPECT_EQ(readData(L"minimap_blips.txt"), head);
  // A chain with nothing made writes no file.
  removeData(L"minimap_blips.txt");
  onGame([] { visuals::shutdownBlips(); });
  EXPECT_EQ(readData(L"minimap_blips.txt"), "(missing)");
}

// The stand-in's crowd of every kind, with the synthetic catalogue: the look
// each one gets on the minimap.
TEST_F(Blips, TheKindsCrowd) {
  models::loadKind(models::kPeds, L"vis_none.txt", models::builtinPeds, models::kBuiltinPedCount);
  models::loadKind(models::kVehicles, L"vis_none.txt", models::builtinVehicles, models::kBuiltinVehicleCount);
  visuals::settings().mmVehicles = true;
  std::vector<game::Entity> crowd;
  for (const world::Entity& e : worldpop::addKindsCrowd(600)) crowd.push_back({e.a, e.b});
  // By the crowd's rows: -1 no blip.
  const int looks[] = {1, 0, 0, 0, 1, 0, 0, 4, 4, 2, 6, -1, 5, -1, 5, -1, 4, 6, -1, 8, 5};
  // Stops the test if the crowd and the table differ in length, since from here on the two are
  // read by the same index.
  ASSERT_EQ(crowd.size(), sizeof looks / sizeof looks[0]);
  // Of the 21 rows 17 get a blip, which takes three updates at six each. The fourth leaves some
  // room.
  for (int i = 0; i < 4; ++i) update();
  for (size_t i = 0; i < crowd.size(); ++i) {
    EXPECT_EQ(lookOf(crowd[i]), looks[i]) << "row " << i;
    EXPECT_EQ(blipped(crowd[i]), looks[i] >= 0) << "row " << i;
  }
  EXPECT_EQ(visuals::blips().size(), visuals::wantedBlips().size());
  // The plane shows the plane icon of "Car, Boat, Plane".
  for (const auto& w : visuals::wantedBlips())
    if (w.entity == crowd[14]) EXPECT_EQ(w.spriteHash, util::joaat("blip_plane"));
  // The fight ends after its frames; 4 s later the fighter is one of the people.
  for (int i = 0; i < 600; ++i) onGame([] {});
  update();
  EXPECT_EQ(lookOf(crowd[9]), 0);
  // A bystander hired as a bodyguard: the guard's look.
  bodyguards::Guard g;
  g.ped = crowd[2];
  bodyguards::guards().push_back(g);
  update();
  // The list can be cleared before the check because lookOf reads what the last update wanted and
  // doesn't classify again. It is shared with other tests, so it mustn't stay filled.
  bodyguards::guards().clear();
  EXPECT_EQ(lookOf(crowd[2]), 3);
  worldpop::reset();
}

TEST_F(Blips, BoundBlipsFollowTheirEntity) {
  const game::Entity a = ped("vis_civ", 5.0f);
  update();
  ASSERT_EQ(visuals::blips().size(), 1u);
  // A copy and not a reference, because the later update may rebuild the list while the test still
  // compares against this id.
  const visuals::Blip b = visuals::blips()[0];
  EXPECT_TRUE(b.attached);
  EXPECT_FALSE(b.follows);
  float scale = 0;
  uint32_t modifier = 0;
  bool bound = false;
  ASSERT_TRUE(entities::blipLook((uint32_t)b.blipId, &scale, &modifier, &bound)) << "the id the bind gave";
  EXPECT_TRUE(bound);
  const Pos at = where(a);
  place(a, at.x + 20.0f, at.y, at.z);
  worldfx::clear();
  update();
  onGame([] {});
  float p[4];
  uint32_t style, name;
  ASSERT_TRUE(entities::blipAt((uint32_t)b.blipId, p, &style, &name));
  EXPECT_FLOAT_EQ(p[0], at.x + 20.0f) << "the game moved it";
  EXPECT_EQ(worldfx::count(kBlipCoords), 0) << "the menu moves no bound blip";
  EXPECT_EQ(visuals::blips()[0].blipId, b.blipId);
}

TEST_F(Blips, ABoundBlipTheGameDropsComesBackAsOneTheMenuMoves) {
  set("blip-drop-bound", "3");
  const game::Entity a = ped("vis_civ", 5.0f);
  update();
  ASSERT_EQ(visuals::blips().size(), 1u);
  ASSERT_TRUE(visuals::blips()[0].attached);
  const int first = visuals::blips()[0].blipId;
  // Three frames, the number set for the drop above. After them the game has taken the blip away,
  // while the menu's record still names it.
  for (int i = 0; i < 3; ++i) onGame([] {});
  onGame([&] { EXPECT_FALSE(engine::blipExists(first)); });
  update();  // the record goes, the entity is marked refused
  update();  // and gets a coordinate blip
  ASSERT_EQ(visuals::blips().size(), 1u);
  const visuals::Blip b = visuals::blips()[0];
  EXPECT_NE(b.blipId, first);
  EXPECT_FALSE(b.attached);
  EXPECT_TRUE(b.follows);
  const Pos at = where(a);
  place(a, at.x, at.y + 15.0f, at.z);
  onGame([] { visuals::moveFollowingBlips(); });
  float p[4];
  uint32_t style, name;
  ASSERT_TRUE(entities::blipAt((uint32_t)b.blipId, p, &style, &name));
  EXPECT_FLOAT_EQ(p[1], at.y + 15.0f);
  // Longer than the three frames after which a bound blip is dropped, so a blip still there can't
  // be a bound one.
  for (int i = 0; i < 5; ++i) onGame([] {});
  onGame([&] { EXPECT_TRUE(engine::blipExists(b.blipId)) << "no bind, nothing dropped"; });
}

TEST_F(Blips, SizeAndPulseReachTheGamesBlip) {
  // Size and pulse are set before the blip is made, so they have to survive the step that binds
  // it, which may give it a new id. The test reads them back from the game's record and not from
  // the menu's.
  visuals::settings().mmSize = 150;
  visuals::settings().looks[0].pulse = true;
  ped("vis_civ", 5.0f);
  update();
  ASSERT_EQ(visuals::blips().size(), 1u);
  float scale = 0;
  uint32_t modifier = 0;
  bool bound = false;
  ASSERT_TRUE(entities::blipLook((uint32_t)visuals::blips()[0].blipId, &scale, &modifier, &bound));
  EXPECT_FLOAT_EQ(scale, 1.5f) << "kept through the bind";
  EXPECT_EQ(modifier, util::joaat("blip_modifier_pulse_forever"));
  EXPECT_TRUE(bound);
}

// Experimental Options off (switched off during play, or 0 at the start with
// the rows saved on): none of the menu's blips stay on the game's map (Game
// Minimap Blips with their Pulse and Blip Size) and the overlay is no longer
// hidden from capture; the rows keep the player's choices, and Experimental
// Options on again bring both back.
DWORD g_affinity = WDA_NONE;
// Together with writeAffinity this behaves like a window that remembers: what was last written is
// read back, so the test can follow the state over several changes.
BOOL WINAPI readAffinity(HWND, DWORD* out) {
  *out = g_affinity;
  return TRUE;
}
BOOL WINAPI writeAffinity(HWND, DWORD wanted) {
  g_affinity = wanted;
  return TRUE;
}

TEST_F(Blips, ExperimentalOptionsOffTakeTheExperimentalVisualsOutOfTheGame) {
  HWND overlay = makeOverlayWindow();
  ASSERT_TRUE(overlay);
  ui::resetOverlayWindow();
  ui::setAffinityCalls(readAffinity, writeAffinity);
  visuals::Settings& s = visuals::settings();
  // The pulse isn't in the file written below, yet it is expected to be on later: a key the file
  // lacks leaves the setting as it was.
  s.looks[0].pulse = true;
  s.hideCapture = true;
  writeData(L"settings.ini", "vis_hide_capture=1\nvis_mm=1\n");
  visuals::loadSettings();
  EXPECT_EQ(g_affinity, (DWORD)WDA_EXCLUDEFROMCAPTURE);
  const game::Entity nearPed = ped("vis_civ", 5.0f);
  // This test goes through tick(), where the experimental switch is looked at, so it has to wait
  // out the ten seconds that update() skips.
  settle();
  ASSERT_TRUE(blipped(nearPed));

  ui::experimentalOptions = false;
  frames(1);
  EXPECT_TRUE(visuals::blips().empty()) << "taken off the map";
  EXPECT_EQ(g_affinity, (DWORD)WDA_NONE) << "the overlay shows in captures again";
  EXPECT_EQ(visuals::captureValueText(), "");
  worldfx::clear();
  // Two seconds of frames, enough for several scans and updates that could have made a blip again.
  frames(40);
  EXPECT_EQ(worldfx::count(kBlipAdd), 0) << "none made meanwhile";
  EXPECT_TRUE(s.mm && s.hideCapture && s.looks[0].pulse) << "the rows keep the player's choices";
  // Loaded while they are off (experimental=0 at the start): nothing hidden.
  visuals::loadSettings();
  frames(1);
  EXPECT_EQ(g_affinity, (DWORD)WDA_NONE);

  ui::experimentalOptions = true;
  // Ten frames are half a second, so switching the option back on must not start another ten
  // second settle.
  frames(10);
  EXPECT_TRUE(blipped(nearPed));
  EXPECT_EQ(g_affinity, (DWORD)WDA_EXCLUDEFROMCAPTURE);
  DestroyWindow(overlay);
  ui::resetOverlayWindow();
}

}  // namespace
