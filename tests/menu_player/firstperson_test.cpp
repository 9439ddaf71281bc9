// First person against the stand-in's camera code, laid out in a reserved
// image of the known build's size: the catch, the hold, pauses, restores,
// the refusals and a fault.
#include <windows.h>

#include "player/firstperson.h"
#include "player/freecam.h"
#include "player_fixture.h"
#include "testgame/entities.h"
#include "testgame/firstperson.h"
#include "core/i18n.h"
#include "core/notices.h"
#include "ui/layer.h"
#include "ui/menu.h"

using namespace playerfx;

namespace {
constexpr uint32_t kSize = 0x0B06D000;
constexpr int32_t kOperand = (int32_t)0xFC87BC94;
constexpr double kFrame = 1.0 / 30;

uint8_t* g_image = nullptr;

void commit(uint32_t rva, uint32_t n, DWORD protect) {
  ASSERT_TRUE(VirtualAlloc(g_image + rva, n, MEM_COMMIT, protect)) << std::hex << rva;
}

// The known build's header and the pages the camera code lives in.
void makeImage(uint32_t stamp) {
  if (!g_image) {
    g_image = (uint8_t*)VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_TRUE(g_image);
    commit(0, 0x1000, PAGE_READWRITE);
    commit(0x0AA0000, 0x1000, PAGE_EXECUTE_READWRITE);
    commit(0x4224000, 0x1000, PAGE_EXECUTE_READWRITE);
    commit(0x65B7000, 0x1000, PAGE_READWRITE);
  }
  memset(g_image, 0, 0x1000);
  g_image[0] = 'M', g_image[1] = 'Z';
  const int32_t lfanew = 0x80;
  memcpy(g_image + 0x3C, &lfanew, 4);
  memcpy(g_image + 0x80, "PE\0\0", 4);
  memcpy(g_image + 0x80 + 8, &stamp, 4);
  memcpy(g_image + 0x80 + 0x50, &kSize, 4);
  ASSERT_TRUE(fpcam::place(g_image));
}

struct FirstPerson : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    makeImage(0x6AF783D4);
    firstperson::setImageForTests(g_image);
  }
  void TearDown() override {
    firstperson::shutdown();
    firstperson::setImageForTests(nullptr);
    Fixture::TearDown();
  }
};

std::string status() {
  std::string s;
  step(0, [&] { s = firstperson::statusText(); });
  return s;
}

// A frame of the game (its camera update through the call) and the tick.
void frames(int n) {
  run(n, kFrame, [](double t) { firstperson::tick(t); });
}
// The stand-in runs its camera update every frame.
void gameFrames(int n) { frames(n); }

TEST_F(FirstPerson, FindsTheCameraThenHoldsFirstPersonAndPutsTheCallBack) {
  step(0, [] { firstperson::setEnabled(true); });
  ASSERT_TRUE(firstperson::isOn());
  EXPECT_TRUE(hasNotice("First Person on"));
  frames(1);
  EXPECT_EQ(status(), "Finding camera...");
  EXPECT_TRUE(firstperson::armed());
  EXPECT_NE(fpcam::callOperand(), kOperand) << "redirected to the catch stub";
  gameFrames(3);
  EXPECT_EQ(firstperson::component(), fpcam::component());
  EXPECT_EQ(fpcam::callOperand(), kOperand) << "put back as soon as the component was caught";
  EXPECT_EQ(fpcam::request(), 2);
  EXPECT_EQ(fpcam::view(), 2);
  EXPECT_EQ(status(), "First person");
  EXPECT_EQ(logLines("firstperson: component"), 1);
}

TEST_F(FirstPerson, PausesInAVehicleAndComesBackOnFoot) {
  step(0, [] { firstperson::setEnabled(true); });
  gameFrames(3);
  ASSERT_EQ(fpcam::view(), 2);
  const float at[3] = {100, -195, 30};
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, at, 0, 0);
  const game::Entity me = playerPed();
  entities::with(car, [&](entities::State& s) { s.seats[0] = {me.a, me.b}; });
  gameFrames(3);
  EXPECT_EQ(status(), "Paused (in vehicle)");
  EXPECT_EQ(fpcam::view(), 0) << "the normal camera";
  entities::remove(car);
  gameFrames(3);
  EXPECT_EQ(fpcam::view(), 2);
}

TEST_F(FirstPerson, APausedUpdateLogsTheFiveSecondLineOnce) {
  fpcam::configure("fp-pause", "1");
  step(0, [] { firstperson::setEnabled(true); });
  frames(30 * 7);
  EXPECT_EQ(status(), "Finding camera...");
  EXPECT_EQ(logLines("the camera update hasn't run for 5 s"), 1);
  fpcam::configure("fp-pause", "0");
  gameFrames(3);
  EXPECT_EQ(fpcam::view(), 2);
}

TEST_F(FirstPerson, OffWithoutAGameRequestWritesZeroThenMinusOne) {
  step(0, [] { firstperson::setEnabled(true); });
  gameFrames(3);
  ASSERT_EQ(fpcam::view(), 2);
  step(0, [] { firstperson::setEnabled(false); });
  EXPECT_EQ(fpcam::request(), 0) << "the normal view asked for first";
  frames(1);  // the game's update: the view leaves first person
  EXPECT_EQ(fpcam::request(), -1) << "the game's own: no request";
  EXPECT_TRUE(hasNotice("First Person off"));
}

// Settings > Unload with First Person on: no step runs after it, and the game
// is left as the feature found it once its camera update has run, the call
// back, the view the normal one, the request the game's own.
TEST_F(FirstPerson, UnloadLeavesTheCameraAsTheGameHadIt) {
  const std::vector<app::Step> tick = {{"firstperson::tick", firstperson::tickStep}};
  struct Case {
    const char* what;
    const char* gameRequest;  // the game's own, before First Person
    bool caught;              // the component caught (else still armed)
    int32_t view, request;    // after Unload
  };
  const Case cases[] = {
      {"no request of the game's own", "-1", true, 0, -1},
      {"the game's own request 3", "3", true, 3, 3},
      {"still catching the camera", "-1", false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fpcam::configure("fp-request", c.gameRequest);
    if (!c.caught) fpcam::configure("fp-pause", "1");
    step(0, [] { firstperson::setEnabled(true); });
    gameFrames(3);
    if (c.caught) {
      ASSERT_EQ(fpcam::view(), 2);
    } else {
      ASSERT_TRUE(firstperson::armed());
      fpcam::configure("fp-pause", "0");
    }
    unloadThenFrames(tick, 90);
    ASSERT_TRUE(app::unloaded);
    EXPECT_FALSE(firstperson::isOn());
    EXPECT_EQ(fpcam::callOperand(), kOperand);
    EXPECT_EQ(fpcam::view(), c.view);
    EXPECT_EQ(fpcam::request(), c.request);
    TearDown();
  }
}

TEST_F(FirstPerson, ShutdownPutsTheOperandAndTheRequestBack) {
  fpcam::configure("fp-request", "5");
  step(0, [] { firstperson::setEnabled(true); });
  frames(3);
  ASSERT_EQ(fpcam::request(), 2);
  // Armed again for the 3 s check when the plugin goes (the update paused, so it stays armed).
  fpcam::configure("fp-pause", "1");
  run(100, kFrame, [](double t) { firstperson::tick(t); });
  ASSERT_TRUE(firstperson::armed());
  firstperson::shutdown();
  EXPECT_EQ(fpcam::callOperand(), kOperand);
  EXPECT_EQ(fpcam::request(), 5);
  EXPECT_FALSE(firstperson::isOn());
}

// At process end the call site goes back without a log line: a thread the exit
// killed may hold the log's lock.
TEST_F(FirstPerson, AtProcessEndTheCallSiteGoesBackWithoutALogLine) {
  for (bool processEnding : {false, true}) {
    SCOPED_TRACE(processEnding ? "process end" : "unload");
    fpcam::configure("fp-request", "5");
    fpcam::configure("fp-pause", "0");
    step(0, [] { firstperson::setEnabled(true); });
    frames(3);
    fpcam::configure("fp-pause", "1");
    run(100, kFrame, [](double t) { firstperson::tick(t); });
    ASSERT_TRUE(firstperson::armed());
    const int before = logLines("firstperson: call site restored");
    firstperson::shutdown(processEnding);
    EXPECT_EQ(fpcam::callOperand(), kOperand);
    EXPECT_EQ(fpcam::request(), 5);
    EXPECT_FALSE(firstperson::isOn());
    EXPECT_EQ(logLines("firstperson: call site restored") - before, processEnding ? 0 : 1);
  }
}

TEST_F(FirstPerson, TheReasonsItIsNotAvailable) {
  struct Case {
    uint32_t stamp;
    bool changeBytes;
    const char* reason;
  };
  for (const Case c : {Case{0x5E0A1B2C, false, "needs game build 1.0.2.1 (this one is 5E0A1B2C)"},
                       Case{0x6AF783D4, true, "another mod already changed the game's camera call (a first-person plugin?)"}}) {
    SCOPED_TRACE(c.reason);
    firstperson::resetForTests();
    makeImage(c.stamp);
    if (c.changeBytes) fpcam::configure("fp-bytes", "1");
    std::string why;
    EXPECT_FALSE(firstperson::available(&why));
    EXPECT_EQ(why, c.reason);
    EXPECT_EQ(status(), "N/A");
    ui::clearNotices();
    step(0, [] { firstperson::setEnabled(true); });
    EXPECT_FALSE(firstperson::isOn());
    EXPECT_TRUE(hasNotice(std::string("First Person: not available: ") + c.reason))
        << (notices().empty() ? "" : notices().back());
  }
}

// The reasons with a number are looked up as their form, the number filled
// in after: the translation shows in the row's help and the notices.
TEST_F(FirstPerson, TheReasonsWithANumberAreTranslatedByTheirForm) {
  i18n::Table table;
  table[i18n::textKey("needs game build 1.0.2.1 (this one is %08X)")] = "[de] Spielversion 1.0.2.1 (diese: %08X)";
  table[i18n::textKey("the game's code at %08X isn't the expected one")] = "[de] Code bei %08X ist anders";
  table[i18n::textKey("Not available: %s.")] = "[de] Nicht da: %s.";
  i18n::setTable("de-DE", table);
  struct Case {
    uint32_t stamp;
    bool changeUpdate;  // the camera update compares the view with 3
    const char* english;
    const char* shown;
  };
  for (const Case c : {Case{0x5E0A1B2C, false, "needs game build 1.0.2.1 (this one is 5E0A1B2C)",
                            "[de] Spielversion 1.0.2.1 (diese: 5E0A1B2C)"},
                       Case{0x6AF783D4, true, "the game's code at 00AA0131 isn't the expected one",
                            "[de] Code bei 00AA0131 ist anders"}}) {
    SCOPED_TRACE(c.english);
    firstperson::resetForTests();
    makeImage(c.stamp);
    if (c.changeUpdate) g_image[0x0AA0137] = 0x03;  // its comparison with 2
    std::string why;
    EXPECT_FALSE(firstperson::available(&why));
    EXPECT_EQ(why, c.english) << "the reason itself stays English (the log's)";
    ui::resetPages();
    const int32_t page = ui::addPage("First Person", "player_first_person");
    firstperson::addRows(page);
    EXPECT_EQ(ui::page(page).rows.at(0).help, std::string("[de] Nicht da: ") + c.shown + ".");
    ui::clearNotices();
    step(0, [] { firstperson::setEnabled(true); });
    EXPECT_TRUE(hasNotice(std::string("First Person: not available: ") + c.shown))
        << (notices().empty() ? "" : notices().back());
  }
  i18n::setTable("en-US", {});
}

// Under a layer with a first person of its own, its note follows the help
// after a blank, so the description box and the overlay wrap it alike.
TEST_F(FirstPerson, TheLayersNoteFollowsTheHelpAfterABlank) {
  const std::string help =
      "The game's hidden first-person view, through your character's eyes. Pauses in the freecam and in vehicles "
      "unless First Person In Vehicles is on. Build 1.0.2.1 only.";
  struct Case {
    int kind;
    const char* note;
  };
  for (const Case c : {Case{0, ""},
                       Case{3, " Vodka has its own first person (F7): use one or the other. While Vodka's is on, this "
                               "one can't turn it off."},
                       Case{4, " SHADDER has its own first person (F7): use one or the other. While SHADDER's is on, "
                               "this one can't turn it off."}}) {
    SCOPED_TRACE(c.kind);
    ui::LayerInfo info;
    info.kind = c.kind;
    ui::useLayer(&info);
    ui::resetPages();
    const int32_t page = ui::addPage("First Person", "player_first_person");
    firstperson::addRows(page);
    EXPECT_EQ(ui::page(page).rows.at(0).help, help + c.note);
  }
  ui::useLayer(nullptr);
}

TEST_F(FirstPerson, AFaultSwitchesItOffForTheSession) {
  step(0, [] { firstperson::setEnabled(true); });
  gameFrames(3);
  ASSERT_EQ(status(), "First person");
  // The game stops updating the camera, and the page with the component's
  // fields (its class pointer stays readable) becomes unreadable.
  fpcam::configure("fp-pause", "1");
  void* fields = (void*)((fpcam::component() + 0x98) & ~(uintptr_t)0xFFF);
  ASSERT_NE(fields, (void*)(fpcam::component() & ~(uintptr_t)0xFFF));
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(fields, 4096, PAGE_NOACCESS, &old));
  frames(2);
  VirtualProtect(fields, 4096, old, &old);
  EXPECT_FALSE(firstperson::isOn());
  EXPECT_TRUE(hasNotice("First Person: a game memory access failed; First Person is off until you restart"));
  EXPECT_EQ(logLines("firstperson: fault ("), 1);
  step(0, [] { firstperson::setEnabled(true); });
  EXPECT_FALSE(firstperson::isOn()) << "refused until the plugin loads again";
}

// The catch stubs for this image within reach of the call site: committed
// pages of private memory holding the stub's code and its jump to the update.
int stubRegions() {
  static const uint8_t kCode[13] = {0x48, 0x89, 0x0D, 0x39, 0x00, 0x00, 0x00, 0xFF, 0x25, 0x00, 0x00, 0x00, 0x00};
  const uint64_t update = (uint64_t)(uintptr_t)g_image + 0x0AA00F0;
  const uintptr_t site = (uintptr_t)g_image + 0x4224457;
  const uintptr_t low = site > 0x7FF00000 ? site - 0x7FF00000 : 0x10000, high = site + 0x7FF00000;
  int n = 0;
  MEMORY_BASIC_INFORMATION mi{};
  for (uintptr_t p = low; p < high && VirtualQuery((void*)p, &mi, sizeof mi); p = (uintptr_t)mi.BaseAddress + mi.RegionSize) {
    if (mi.State != MEM_COMMIT || mi.Type != MEM_PRIVATE || mi.Protect != PAGE_EXECUTE_READWRITE) continue;
    const uint8_t* b = (const uint8_t*)mi.BaseAddress;
    if (!memcmp(b, kCode, sizeof kCode) && !memcmp(b + 13, &update, 8)) ++n;
  }
  return n;
}

// Each copy of the plugin leaves its stub behind (the game may still run in
// it); the next copy takes that one again instead of reserving another.
TEST_F(FirstPerson, FiveReloadsWithFirstPersonOnLeaveOneStub) {
  for (int copy = 0; copy < 5; ++copy) {
    SCOPED_TRACE(copy);
    firstperson::resetForTests();
    firstperson::setImageForTests(g_image);
    step(0, [] { firstperson::setEnabled(true); });
    gameFrames(3);
    EXPECT_EQ(status(), "First person");
    EXPECT_EQ(fpcam::callOperand(), kOperand);
    firstperson::shutdown();
    EXPECT_EQ(stubRegions(), 1);
  }
}

TEST_F(FirstPerson, TheSwitchIsNeverRemembered) {
  const int32_t page = ui::addPage("First Person", "player_first_person");
  firstperson::addRows(page);
  const ui::Menu& m = ui::page(page);
  ASSERT_GE(m.rows.size(), 3u);
  EXPECT_EQ(m.rows[0].label, "First Person");
  EXPECT_FALSE(m.rows[0].remember) << "off at every start; not saved";
  EXPECT_TRUE(m.rows[1].remember) << "First Person In Vehicles is a setting";
}
}  // namespace
