// What Spooner Mode draws over the stand-in's world, read back from the
// hook's frame list: the selection's angles for 1.5 s after a turn, the help
// line and the browser's texts while a pad is in use, and the spawn marker.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawlist.h"
#include "core/clock.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "menu_fixture.h"
#include "spawner/spooner.h"
#include "spooner_fixture.h"
#include "ui/drawsettings.h"
#include "ui/keys.h"
#include "ui/nav.h"
#include "ui/theme.h"

using namespace spoonerfx;

namespace {
constexpr uint64_t kProp = 0x3333;
constexpr float kFrame = 1.0f / 30;

spooner::ModeState& m() { return spooner::mode(); }

void frames(int n) {
  for (int i = 0; i < n; ++i) {
    menufx::clockNow += kFrame;
    onGame([] { spooner::tick(menufx::clockNow, kFrame); });
  }
}

// The texts of one frame of the mode's drawing.
std::vector<std::string> drawnTexts() {
  overlay::DrawList list;
  onGame([&] {
    overlay::beginFrame();
    spooner::drawHud();
    overlay::submitFrame();
    overlay::takeShown(list);
  });
  std::vector<std::string> out;
  for (const overlay::DrawCommand& c : list) {
    if (c.kind != overlay::Text) continue;
    std::string s(c.text.size() * 3, '\0');
    s.resize((size_t)WideCharToMultiByte(CP_UTF8, 0, c.text.c_str(), (int)c.text.size(), s.data(), (int)s.size(),
                                         nullptr, nullptr));
    out.push_back(s);
  }
  return out;
}

bool anyStartsWith(const std::vector<std::string>& texts, const std::string& head) {
  for (const std::string& t : texts)
    if (t.rfind(head, 0) == 0) return true;
  return false;
}
bool anyHolds(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

struct Drawing : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    writeData(L"settings.ini", "freecam_cam_hash=0xFFE1773D\n");
    m().requested = true;
    frames(1);
    ASSERT_TRUE(m().active);
    m().pitch = 0;
  }
  void TearDown() override {
    for (bool& d : ui::keyState().down) d = false;
    onGame([] {
      spooner::setBrowserOpen(false);
      spooner::forceOff();
    });
    Fixture::TearDown();
  }
  // A prop 8 m ahead, tapped into the selection.
  game::Entity selectAhead() {
    const spooner::Vector3 d = spooner::lookDirection(), c = m().cameraPosition;
    const game::Entity prop = make(entities::kObject, kProp, c.x + d.x * 8, c.y + d.y * 8, c.z - 0.2f);
    frames(1);
    ui::keyState().down['X'] = true;
    frames(3);
    ui::keyState().down['X'] = false;
    frames(1);
    return prop;
  }
};

TEST_F(Drawing, TheSelectionShowsItsAnglesForOneAndAHalfSecondsAfterATurn) {
  const game::Entity prop = selectAhead();
  ASSERT_EQ(m().selection, prop);
  const std::string name = spooner::selectedRecord()->name;
  std::vector<std::string> texts = drawnTexts();
  ASSERT_TRUE(anyStartsWith(texts, name)) << "the selection's label";
  EXPECT_FALSE(anyHolds(texts, "° / ")) << "no angles before a turn";

  onGame([] { spooner::turnSelection(2, 45); });
  EXPECT_NEAR(m().rotationShownUntil - util::now(), 1.5, 0.1) << "shown for 1.5 s of the menu's clock";
  texts = drawnTexts();
  EXPECT_TRUE(anyHolds(texts, name + "   0° / 0° / 45°")) << "yaw turned by 45";
  m().rotationShownUntil = util::now() - 0.01;
  texts = drawnTexts();
  EXPECT_TRUE(anyStartsWith(texts, name)) << "the label stays";
  EXPECT_FALSE(anyHolds(texts, "/ 45°")) << "the angles go after 1.5 s";
}

TEST_F(Drawing, APadInUseNamesItsButtonsInTheHelpLineAndTheBrowser) {
  std::vector<std::string> texts = drawnTexts();
  ASSERT_TRUE(anyStartsWith(texts, "SPOONER  ")) << "the help line";
  EXPECT_TRUE(anyHolds(texts, "LMB/")) << "keys and mouse first";
  EXPECT_FALSE(anyHolds(texts, "Left stick fly"));

  m().padInUse = true;
  texts = drawnTexts();
  EXPECT_TRUE(anyHolds(texts, "Left stick fly  Right stick look")) << "the pad's help line";
  EXPECT_FALSE(anyHolds(texts, "LMB/"));

  onGame([] { spooner::setBrowserOpen(true); });
  texts = drawnTexts();
  EXPECT_FALSE(anyStartsWith(texts, "SPOONER  ")) << "the browser in its place";
  EXPECT_TRUE(anyHolds(texts, "Type to search"));
  EXPECT_TRUE(anyHolds(texts, " spawn   ")) << "the pad's footer";
  EXPECT_FALSE(anyHolds(texts, "Enter spawn")) << "not the keyboard's footer";

  m().padInUse = false;
  texts = drawnTexts();
  EXPECT_TRUE(anyHolds(texts, "Search with the keyboard: just type"));
  EXPECT_TRUE(anyHolds(texts, "Enter spawn   Backspace back"));
}

TEST_F(Drawing, TheBrowserMarksWhereTheNextSpawnLandsOnlyWhileTheAimHitsSomething) {
  const spooner::Vector3 d = spooner::lookDirection(), c = m().cameraPosition;
  make(entities::kObject, kProp, c.x + d.x * 8, c.y + d.y * 8, c.z - 0.2f);
  onGame([] { spooner::setBrowserOpen(true); });
  frames(1);
  ASSERT_TRUE(m().aimValid);
  std::vector<std::string> texts = drawnTexts();
  EXPECT_TRUE(anyStartsWith(texts, "Spawns here  ")) << "the marker's label";
  EXPECT_TRUE(anyHolds(texts, " m")) << "with its distance";

  m().pitch = 1.5f;  // straight up: nothing to land on
  frames(10);
  ASSERT_FALSE(m().aimValid);
  EXPECT_FALSE(anyStartsWith(drawnTexts(), "Spawns here"));
}

// The browser stands where the menu does, and stays on the screen with
// Position X, Position Y and Menu Width at their limits, and with a theme
// that makes it taller; where it fits, at the menu's own spot.
TEST_F(Drawing, TheBrowserStaysOnTheScreenWhereverTheMenuStands) {
  CreateDirectoryW((util::dataFolder() + L"themes").c_str(), nullptr);
  writeData(L"themes\\big.ini", "size_scale=1.3\n");
  ui::scanThemes();
  const int32_t big = ui::findThemeFile("big.ini");
  ASSERT_GE(big, 0);
  const float x0 = ui::menuX, y0 = ui::menuY, w0 = ui::menuWidth;
  const int32_t theme0 = ui::chosenTheme;
  const struct {
    float x, y, w;
    int32_t theme;
    float wantX, wantY;  // negative: anywhere on the screen
  } cases[] = {
      {0.75f, 0.4f, 0.34f, theme0, 0.66f, -1},
      {0.75f, 0.07f, 0.2f, theme0, 0.75f, 0.07f},  // 0.235 wide at least: it fits
      {0.03f, 0.4f, 0.25f, big, 0.03f, -1},
      {0.1f, 0.1f, 0.25f, theme0, 0.1f, 0.1f},
  };
  onGame([] { spooner::setBrowserOpen(true); });
  frames(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " width " << c.w << " theme " << c.theme);
    ui::menuX = c.x, ui::menuY = c.y, ui::menuWidth = c.w;
    ui::chosenTheme = c.theme;
    overlay::DrawList list;
    onGame([&] {
      overlay::beginFrame();
      spooner::drawHud();
      overlay::submitFrame();
      overlay::takeShown(list);
    });
    float left = 1, top = 1, right = 0, bottom = 0;
    for (const overlay::DrawCommand& d : list) {
      if (d.kind != overlay::Rect || d.w < 0.2f) continue;  // the browser's panels, not the marks
      left = std::min(left, d.x), top = std::min(top, d.y);
      right = std::max(right, d.x + d.w), bottom = std::max(bottom, d.y + d.h);
    }
    ASSERT_LT(left, right) << "the browser is drawn";
    EXPECT_GE(left, 0.0f);
    EXPECT_LE(right, 1.0f + 1e-5f);
    EXPECT_GE(top, 0.0f);
    EXPECT_LE(bottom, 1.0f + 1e-5f);
    if (c.wantX >= 0) EXPECT_NEAR(left, c.wantX, 0.0015f);  // within a pixel or so
    if (c.wantY >= 0) EXPECT_NEAR(top, c.wantY, 0.0015f);
  }
  ui::menuX = x0, ui::menuY = y0, ui::menuWidth = w0;
  ui::chosenTheme = theme0;
}

// The browser's "tab > category" line is a panel text: its tab name is
// translated like the tabs above it.
TEST_F(Drawing, TheOpenCategorysLineShowsTheTranslatedTabName) {
  onGame([] { spooner::setBrowserOpen(true); });
  frames(1);
  ASSERT_FALSE(spooner::catalogue(0).empty()) << "objects.txt gives the Objects tab its categories";
  spooner::browser().tab = 1;
  spooner::browser().openCategory = 0;
  spooner::browser().dirty = true;
  i18n::setTable("de-DE", {{i18n::textKey("Objects"), "Objekte"}});
  const std::vector<std::string> texts = drawnTexts();
  i18n::setTable("en-US", {});
  EXPECT_TRUE(anyStartsWith(texts, "Objekte  >  ")) << "the line in German";
  EXPECT_FALSE(anyStartsWith(texts, "Objects  >  "));
}
}  // namespace
