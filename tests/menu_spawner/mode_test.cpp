// Spooner Mode against the stand-in: entering and leaving, the camera check,
// flight and look, pointing, the pad curves and repeats, taps and drags, the
// wheel handler.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"
#include "menu_fixture.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "spawner/spooner.h"
#include "spawner/spooner_window.h"
#include "spooner_fixture.h"
#include "testgame/world.h"
#include "testgame/worldtable.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/nav.h"

using namespace spoonerfx;
using worldfx::count;

namespace {
constexpr uint64_t kCreateCamera = 0x15B993B9A8320786ull;
constexpr uint64_t kDestroyCam = 0x2802AEBAB1981F49ull;
constexpr uint64_t kDisableFiring = 0x2A060376D68F6D60ull;
constexpr uint64_t kProp = 0x3333;
constexpr uint32_t kFly = 0xFFE1773D;  // DEFAULT_SCRIPTED_FLY_CAMERA: the stand-in renders it
constexpr float kFrame = 1.0f / 30;
const char kNoShow[] =
    "Spooner: the camera didn't show. Use Creator & Freecam > Detached Freecam once (it finds a camera that works), "
    "then try again.";
const char kNoCamera[] =
    "Spooner: the game made no camera. Use Creator & Freecam > Detached Freecam once, then try again.";

spooner::ModeState& m() { return spooner::mode(); }

std::string stateValue() {
  util::flushWrites();
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"state.ini");
  return util::iniGet(ini, "spooner_active", "");
}

void frames(int n, float dt = kFrame) {
  for (int i = 0; i < n; ++i) {
    menufx::clockNow += dt;
    onGame([dt] { spooner::tick(menufx::clockNow, dt); });
  }
}

struct Mode : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    player::options().freeze = false;
  }
  void TearDown() override {
    for (bool& d : ui::keyState().down) d = false;
    onGame([] { spooner::forceOff(); });
    player::options().freeze = false;
    Fixture::TearDown();
  }
  // Spooner Mode on with the camera type the stand-in renders.
  void enterRendering() {
    writeData(L"settings.ini", "freecam_cam_hash=0xFFE1773D\n");
    m().requested = true;
    frames(1);
    ASSERT_TRUE(m().active);
  }
  void hold(int vk, bool down) { ui::keyState().down[vk] = down; }
};

TEST_F(Mode, EnteringMakesTheCameraAtTheGameplayPoseAndLeavingGivesItBack) {
  float pos[3], rot[3];
  worldtable::gameplayCamera(pos, rot);
  enterRendering();
  EXPECT_EQ(count(kCreateCamera), 1);
  EXPECT_EQ((uint32_t)worldfx::lastWords(kCreateCamera)[0], kFly);
  EXPECT_NEAR(m().cameraPosition.x, pos[0], 1e-3f);
  EXPECT_NEAR(m().cameraPosition.y, pos[1], 1e-3f);
  EXPECT_NEAR(m().cameraPosition.z, pos[2], 1e-3f);
  const float k = m().cameraDegrees ? 0.017453292f : 1.0f;
  EXPECT_NEAR(m().yaw, rot[2] * k, 1e-3f);
  EXPECT_EQ(stateValue(), "1");
  frames(30);  // past the camera check
  ASSERT_TRUE(m().active);
  EXPECT_TRUE(m().cameraConfirmed);
  EXPECT_TRUE(state(me()).frozen);
  EXPECT_GE(count(kDisableFiring), 30);
  m().requested = false;
  frames(1);
  EXPECT_FALSE(m().active);
  EXPECT_EQ(count(kDestroyCam), 1);
  EXPECT_EQ(m().camera, -1);
  EXPECT_FALSE(state(me()).frozen);
  EXPECT_EQ(stateValue(), "0");
}

// The first spawn in Spooner Mode, the camera at 90 degrees: the unit is
// learnt from the player before the prop is turned, so the prop faces 90 and
// the log says "degrees" (never "radians" read back from the prop).
TEST_F(Mode, TheFirstSpawnFacesTheCameraAndLearnsDegreesFromThePlayer) {
  enterRendering();
  m().yaw = 90 * 0.017453292f;
  onGame([] { spooner::spawnModel(kProp, "Ramp"); });
  runJobs();
  ASSERT_FALSE(spooner::tracked().empty());
  const game::Entity prop = spooner::tracked().back().entity;
  frames(3);
  EXPECT_NEAR(state(prop).heading, 90, 0.01);
  EXPECT_EQ(m().rotationUnit, 1);
  EXPECT_EQ(logLines("spooner: entity rotations are degrees"), 1);
  EXPECT_EQ(logLines("spooner: entity rotations are radians"), 0);
  game::Vector3 r{};
  onGame([&] { r = spooner::entityRotation(prop); });
  EXPECT_NEAR(r.z, 90, 0.01);
}

TEST_F(Mode, LeavingKeepsThePlayerFrozenUnderFreezePlayer) {
  enterRendering();
  frames(1);
  ASSERT_TRUE(state(me()).frozen);
  player::options().freeze = true;
  onGame([] { spooner::forceOff(); });
  EXPECT_FALSE(m().active);
  EXPECT_FALSE(m().requested);
  EXPECT_TRUE(state(me()).frozen);
}

// A switch to the other character in Spooner Mode: the character left is let
// go at once, the one now played is held, and leaving lets that one go.
TEST_F(Mode, ASwitchLetsTheCharacterLeftGoAndLeavingTheOneNowPlayed) {
  enterRendering();
  frames(2);
  const game::Entity jason = me();
  ASSERT_TRUE(state(jason).frozen);
  world::change("lucia", 1);
  struct Back {
    ~Back() { world::setPlayer(world::storyPed()); }
  } back;
  const game::Entity lucia = me();
  ASSERT_NE(lucia, jason);
  frames(2);
  EXPECT_FALSE(state(jason).frozen);
  EXPECT_TRUE(state(lucia).frozen);
  m().requested = false;
  frames(1);
  EXPECT_FALSE(m().active);
  EXPECT_FALSE(state(jason).frozen);
  EXPECT_FALSE(state(lucia).frozen);
}

TEST_F(Mode, TheDefaultCameraTypeNeverShowsAndEndsTheModeAfterItsCheck) {
  m().requested = true;
  frames(1);
  ASSERT_TRUE(m().active);
  hold('W', true);  // the game still renders the gameplay camera: 2 m away once flown
  frames(15);  // 0.5 s: not checked yet
  EXPECT_TRUE(m().active);
  EXPECT_FALSE(hasNotice(kNoShow));
  frames(5);
  EXPECT_FALSE(m().active);
  EXPECT_FALSE(m().requested);
  EXPECT_TRUE(hasNotice(kNoShow));
}

TEST_F(Mode, NoCameraFromTheGameDropsTheRequest) {
  set("cam-create", "-1");
  m().requested = true;
  frames(1);
  EXPECT_FALSE(m().active);
  EXPECT_FALSE(m().requested);
  EXPECT_TRUE(hasNotice(kNoCamera));
  EXPECT_EQ(stateValue(), "");
  set("cam-create", "0");
}

TEST_F(Mode, NoclipTurnedOnEndsTheModeInTheNextFrame) {
  enterRendering();
  noclip::request() = true;
  onGame([] { noclip::tick(menufx::clockNow, kFrame); });
  ASSERT_TRUE(noclip::isActive());
  frames(1);
  EXPECT_FALSE(m().active);
  EXPECT_FALSE(m().requested);
  onGame([] { noclip::turnOff(); });
}

TEST_F(Mode, ARequestWhileTheFreecamRunsStopsItAndEntersAFrameLater) {
  writeData(L"settings.ini", "freecam_cam_hash=0xFFE1773D\n");
  onGame([] {
    freecam::setDetached(true);
    freecam::tick(menufx::clockNow, kFrame);
  });
  ASSERT_TRUE(freecam::isActive());
  m().requested = true;
  frames(1);
  EXPECT_FALSE(m().active) << "the freecam goes first";
  EXPECT_TRUE(m().requested);
  onGame([] { freecam::tick(menufx::clockNow, kFrame); });
  EXPECT_FALSE(freecam::isActive());
  frames(1);
  EXPECT_TRUE(m().active);
  onGame([] { freecam::resetForTests(); });
}

TEST_F(Mode, FlightEasesToExactlyZeroAndFastWithSlowFliesAtTenMetresASecond) {
  enterRendering();
  m().pitch = 0;
  hold('W', true);
  hold(VK_SHIFT, true);
  hold(VK_MENU, true);
  frames(60);
  const float v = std::sqrt(m().velocity.x * m().velocity.x + m().velocity.y * m().velocity.y);
  EXPECT_NEAR(v, 10.0f, 0.05f);
  hold(VK_SHIFT, false);
  hold(VK_MENU, false);
  frames(30);
  EXPECT_NEAR(std::hypot(m().velocity.x, m().velocity.y), 10.0f, 0.05f);
  hold('W', false);
  frames(1);
  const float after = std::hypot(m().velocity.x, m().velocity.y);
  EXPECT_NEAR(after, 10.0f * std::exp(-14.0f * kFrame), 0.05f);
  frames(40);
  EXPECT_EQ(m().velocity.x, 0.0f);
  EXPECT_EQ(m().velocity.y, 0.0f);
  EXPECT_EQ(m().velocity.z, 0.0f);
}

TEST_F(Mode, PitchStopsAtTheLimitAndYawStaysWithinAHalfTurn) {
  enterRendering();
  hold(VK_UP, true);
  hold(VK_LEFT, true);
  frames(90);  // 3 s: 4.8 rad up and left
  EXPECT_FLOAT_EQ(m().pitch, 1.55f);
  EXPECT_GE(m().yaw, -3.1416f);
  EXPECT_LE(m().yaw, 3.1416f);
  hold(VK_UP, false);
  hold(VK_LEFT, false);
  hold(VK_DOWN, true);
  frames(120);
  EXPECT_FLOAT_EQ(m().pitch, -1.55f);
}

TEST_F(Mode, TheLookStaysStillWhileTheMenuIsOpen) {
  enterRendering();
  frames(2);
  const float yaw = m().yaw;
  ui::open();
  set("cam-yaw-add", "30");
  frames(3);
  ui::close();
  frames(2);
  EXPECT_NEAR(m().yaw, yaw, 1e-4f) << "the game's turn while the menu was open does not jolt the camera";
  set("cam-yaw-add", "40");
  frames(1);
  EXPECT_GT(std::fabs(m().yaw - yaw), 0.1f) << "with the menu closed the game's turn carries over";
  set("cam-yaw-add", "0");
}

TEST_F(Mode, PointingFindsThePropAheadAndATapSelectsIt) {
  enterRendering();
  m().pitch = 0;
  const spooner::Vector3 d = spooner::lookDirection();
  const spooner::Vector3 c = m().cameraPosition;
  const game::Entity prop = make(entities::kObject, kProp, c.x + d.x * 8, c.y + d.y * 8, c.z - 0.2f);
  frames(1);
  ASSERT_EQ(m().pointed, prop);
  EXPECT_FALSE(m().pointedIsVehicle);
  EXPECT_TRUE(m().aimValid);
  hold('X', true);
  frames(3);  // 0.1 s
  hold('X', false);
  frames(1);
  EXPECT_EQ(m().selection, prop);
  EXPECT_FALSE(m().dragging);
  ASSERT_EQ(spooner::tracked().size(), 1u);
  EXPECT_FALSE(spooner::tracked()[0].spawned);
  // Held past 0.2 s: a drag, dropped at the release.
  hold('X', true);
  frames(9);
  EXPECT_TRUE(m().dragging);
  EXPECT_EQ(m().dragged, prop);
  hold('X', false);
  frames(1);
  EXPECT_FALSE(m().dragging);
  // A tap on nothing clears the selection.
  m().pitch = 1.5f;
  frames(10);  // past the 0.25 s the last pointed thing is still taken
  hold('X', true);
  frames(1);
  hold('X', false);
  frames(1);
  EXPECT_TRUE(m().selection.zero());
}

TEST_F(Mode, KeysHeldWhileEnteringDoNothingUntilReleased) {
  hold('G', true);  // Place on Ground: "Select something first" when it fires
  enterRendering();
  frames(3);
  EXPECT_FALSE(hasNotice("Select something first"));
  hold('G', false);
  frames(1);
  hold('G', true);
  frames(1);
  EXPECT_TRUE(hasNotice("Select something first"));
}

TEST_F(Mode, TheWheelChangesFlightSpeedOrTheDragDistance) {
  enterRendering();
  m().wheel += 1;
  frames(1);
  EXPECT_NEAR(spooner::settings().speed, 1.25f, 1e-4f);
  m().wheel += 100;
  frames(1);
  EXPECT_FLOAT_EQ(spooner::settings().speed, 20.0f);
  m().dragging = true;
  m().dragged = make(entities::kObject, kProp, 0, 0, 100);
  m().dragDistance = 5.0f;
  m().wheel += 2;
  onGame([] { spooner::pointerInput(menufx::clockNow); });
  EXPECT_NEAR(m().dragDistance, 5.0f * 1.12f * 1.12f, 1e-3f);
  m().wheel += -100;
  onGame([] { spooner::pointerInput(menufx::clockNow); });
  EXPECT_FLOAT_EQ(m().dragDistance, 0.5f);
  m().dragging = false;
}

// Pad Y opens the object browser unless the pad combo of the menu's hotkey or
// of Spooner Mode's is held (here either one is RB + Y).
TEST_F(Mode, PadYOpensTheBrowserOnlyWithoutAHotkeyComboHeld) {
  enterRendering();
  const int32_t menu = ui::hotkeyPadCombos[0], mode = ui::hotkeyPadCombos[10];
  struct Case {
    const char* what;
    int32_t menuCombo, modeCombo;
    uint16_t buttons;
    bool opens;
  } cases[] = {
      {"Y alone", 0x8200, 0, 0x8000, true},
      {"the menu's combo", 0x8200, 0, 0x8200, false},
      {"Spooner Mode's combo", 0, 0x8200, 0x8200, false},
      {"Y with RB, no combo", 0, 0, 0x8200, true},
  };
  for (const Case& c : cases) {
    ui::hotkeyPadCombos[0] = c.menuCombo;
    ui::hotkeyPadCombos[10] = c.modeCombo;
    bool opened = !c.opens;
    onGame([&] {
      spooner::setBrowserOpen(false);
      m().padPresent = true;
      m().consumed = 0;
      m().lastButtons = 0;
      m().buttons = c.buttons;
      spooner::actionKeys(false, menufx::clockNow);
      opened = spooner::browserOpen();
      spooner::setBrowserOpen(false);
      m().buttons = 0;
    });
    EXPECT_EQ(opened, c.opens) << c.what;
  }
  ui::hotkeyPadCombos[0] = menu;
  ui::hotkeyPadCombos[10] = mode;
}

TEST_F(Mode, TheNearerKeyStepsAtOnceAfterAPauseAndThenQuickly) {
  enterRendering();
  const float start = spooner::settings().speed;
  hold(VK_PRIOR, true);  // Nearer / Faster
  frames(1);
  EXPECT_NEAR(spooner::settings().speed, start * 1.25f, 1e-4f);
  frames(10, 0.03f);  // 0.3 s
  EXPECT_NEAR(spooner::settings().speed, start * 1.25f, 1e-4f);
  frames(2, 0.03f);  // past 0.35 s
  EXPECT_NEAR(spooner::settings().speed, start * 1.25f * 1.25f, 1e-3f);
  frames(3, 0.03f);  // 0.09 s: one more
  EXPECT_NEAR(spooner::settings().speed, start * std::pow(1.25f, 3.0f), 1e-3f);
  hold(VK_PRIOR, false);
}

struct Sticks : ::testing::Test {};

TEST_F(Sticks, CurvesHaveTheirDeadZonesAndReachOne) {
  struct Case {
    int x, y;
    float wantX, wantY;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {(int)(0.16f * 32767), 0, 0, 0},
      {32767, 0, 1, 0},
      {0, -32768, 0, -1},
      {32767, 32767, 0.70711f, 0.70711f},  // clipped to the unit circle
  };
  for (const Case& c : cases) {
    float x, y;
    spooner::shapeLeftStick(c.x, c.y, &x, &y);
    EXPECT_NEAR(x, c.wantX, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.wantY, 1e-3f) << c.x << "," << c.y;
  }
  EXPECT_EQ(spooner::shapeRightAxis((int)(0.14f * 32767)), 0.0f);
  EXPECT_NEAR(spooner::shapeRightAxis(32767), 1.0f, 1e-4f);
  EXPECT_NEAR(spooner::shapeRightAxis(-32768), -1.0f, 1e-4f);
  // Halfway through the live range: (0.65 * 0.25 + 0.35) * 0.5.
  EXPECT_NEAR(spooner::shapeRightAxis((int)((0.14f + 0.43f) * 32767)), 0.25625f, 1e-3f);
  EXPECT_EQ(spooner::shapeTrigger(20), 0.0f);
  EXPECT_NEAR(spooner::shapeTrigger(255), 1.0f, 1e-6f);
}

TEST_F(Sticks, ShoulderRepeatTapsOnReleaseRepeatsWhenHeldAndNeverWithTheRightStick) {
  spooner::ModeState& s = m();
  const uint16_t kLB = 0x0100;
  s.consumed = 0;
  s.rightX = s.rightY = 0;
  spooner::PadRepeat r;
  auto at = [&](uint16_t buttons, double now) {
    s.lastButtons = s.buttons;
    s.buttons = buttons;
    return spooner::padRepeatStep(r, kLB, now);
  };
  // A tap: nothing while held, one step at the release.
  EXPECT_FALSE(at(kLB, 0.0));
  EXPECT_FALSE(at(kLB, 0.1));
  EXPECT_TRUE(at(0, 0.15));
  EXPECT_FALSE(at(0, 0.2));
  // Held: every 0.1 s after 0.3 s, no tap at the release.
  std::vector<double> fired;
  for (int i = 0; i <= 55; ++i)
    if (at(kLB, 1.0 + i * 0.01)) fired.push_back(i * 0.01);
  EXPECT_EQ(fired.size(), 3u);
  if (fired.size() == 3) {
    EXPECT_NEAR(fired[0], 0.3, 0.011);
  }
  EXPECT_FALSE(at(0, 1.7));
  // With the right stick: never.
  EXPECT_FALSE(at(kLB, 2.0));
  s.rightX = 0.5f;
  for (int i = 1; i <= 60; ++i) EXPECT_FALSE(at(kLB, 2.0 + i * 0.01));
  s.rightX = 0;
  EXPECT_FALSE(at(0, 2.7));
  s.buttons = s.lastButtons = 0;
}

TEST_F(Sticks, TheWheelHandlerCountsWholeStepsAndSwallowsOnlyWhileCapturing) {
  spooner::ModeState& s = m();
  s.wheel.store(0);
  s.capture.store(true);
  EXPECT_EQ(spooner::wheelWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0), 0);
  EXPECT_EQ(s.wheel.load(), 2);
  spooner::wheelWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  EXPECT_EQ(s.wheel.load(), 2);
  spooner::wheelWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-360), 0);
  EXPECT_EQ(s.wheel.load(), -1);
  s.capture.store(false);
  spooner::wheelWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(s.wheel.load(), 0) << "counted while passed on";
  EXPECT_FALSE(spooner::shutdown());
  s.capture.store(true);
  EXPECT_TRUE(spooner::shutdown());
  EXPECT_FALSE(s.capture.load());
  s.wheel.store(0);
}

}  // namespace

namespace {
TEST_F(Sticks, HudMathsProjectCountDotsAndShrinkTheHelpLine) {
  spooner::ModeState& s = m();
  s.cameraPosition = game::makeVector3(10, 20, 30);
  s.yaw = 0;
  s.pitch = 0;  // looking along +y
  spooner::settings().fov = 60;
  float x = 0, y = 0;
  ASSERT_TRUE(spooner::worldToScreen(game::makeVector3(10, 30, 30), &x, &y));
  EXPECT_NEAR(x, 0.5f, 1e-5f);
  EXPECT_NEAR(y, 0.5f, 1e-5f);
  // One metre up at 10 m: half of tan(30°) x 10 above the centre line is the top edge.
  ASSERT_TRUE(spooner::worldToScreen(game::makeVector3(10, 30, 31), &x, &y));
  EXPECT_NEAR(y, 0.5f - 1.0f / (std::tan(0.5235988f) * 10) * 0.5f, 1e-4f);
  ASSERT_TRUE(spooner::worldToScreen(game::makeVector3(11, 30, 30), &x, &y));
  EXPECT_GT(x, 0.5f) << "right of the view is right on screen";
  EXPECT_FALSE(spooner::worldToScreen(game::makeVector3(10, 19, 30), &x, &y)) << "behind the camera";
  EXPECT_FALSE(spooner::worldToScreen(game::makeVector3(10, 20.04f, 30), &x, &y)) << "nearer than 0.05 m";
  struct Dots {
    float px;
    int n;
  };
  for (const Dots d : {Dots{0, 2}, Dots{10, 2}, Dots{40, 10}, Dots{480, 120}, Dots{1000, 120}})
    EXPECT_EQ(spooner::edgeDots(d.px), d.n) << d.px << " px";
  EXPECT_FLOAT_EQ(spooner::helpTextSize(0.5f), 0.0125f);
  EXPECT_FLOAT_EQ(spooner::helpTextSize(0.98f), 0.0125f);
  EXPECT_FLOAT_EQ(spooner::helpTextSize(1.96f), 0.00625f);
  EXPECT_STREQ(spooner::emptyTabText(0, false), "Nothing spawned yet: what you spawn shows here");
  EXPECT_STREQ(spooner::emptyTabText(1, false), "objects.txt is missing or empty");
  EXPECT_STREQ(spooner::emptyTabText(2, false), "(empty)");
  EXPECT_STREQ(spooner::emptyTabText(4, false), "Nothing placed yet");
  EXPECT_STREQ(spooner::emptyTabText(4, true), "(no matches)");
  s.cameraPosition = game::makeVector3(0, 0, 0);
}
}  // namespace

namespace {
int g_previousCalls = 0;
LRESULT CALLBACK windowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_MOUSEWHEEL || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) ++g_previousCalls;
  return DefWindowProcW(w, m, wp, lp);
}

// A window of this process: the handler goes in front of its procedure,
// counts the wheel, keeps clicks from it while capturing, passes everything
// on after the unload, and a second install reuses the block.
TEST_F(Sticks, TheForwarderGoesInFrontOfTheWindowOnceAndPassesOnAfterTheUnload) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SpoonerForwarderTest";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                           nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(w);
  spooner::ModeState& s = m();
  s.wheel.store(0);
  s.capture.store(true);
  ASSERT_TRUE(spooner::installWheel());
  void* block = GetPropW(w, L"Lumicade.Spooner.WndProcForwarder.1");
  ASSERT_TRUE(block);
  g_previousCalls = 0;
  EXPECT_EQ(SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0), 0);
  EXPECT_EQ(s.wheel.load(), 2);
  SendMessageW(w, WM_LBUTTONDOWN, 0, 0);
  SendMessageW(w, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(g_previousCalls, 0) << "captured: the window's own procedure saw neither";
  s.capture.store(false);
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessageW(w, WM_LBUTTONDOWN, 0, 0);
  SendMessageW(w, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(g_previousCalls, 3);
  EXPECT_EQ(s.wheel.load(), 3) << "counted while passed on";
  EXPECT_FALSE(spooner::shutdown());
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(s.wheel.load(), 3) << "after the unload the menu's code is not entered";
  EXPECT_EQ(g_previousCalls, 4);
  ASSERT_TRUE(spooner::installWheel());
  EXPECT_EQ(GetPropW(w, L"Lumicade.Spooner.WndProcForwarder.1"), block) << "the same block, not a second";
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(s.wheel.load(), 4);
  spooner::shutdown();
  s.wheel.store(0);
  DestroyWindow(w);
}
}  // namespace
