// Spooner Mode's drawing through the recording hook: the crosshair's
// colours, nothing under Clean Recording with the menu closed, the help line
// or the browser only with the menu closed, and an empty tab's text.
#include <gtest/gtest.h>

#include <string>

#include "core/process.h"
#include "hook_double.h"
#include "spawner/spooner.h"
#include "ui/nav.h"

namespace {
struct Hud : ::testing::Test {
  void SetUp() override {
    spooner::resetForTests();
    spooner::mode().active = true;
    app::cleanRecording = false;
    hookdouble::reset();
  }
  void TearDown() override {
    spooner::mode().active = false;
    spooner::setBrowserOpen(false);
    app::cleanRecording = false;
    ui::close();
  }
  // The crosshair's horizontal bar: the colour of the one rectangle 20 px wide
  // and 2 px high at the centre (0 when none).
  unsigned crosshair() {
    for (const hookdouble::Rect& r : hookdouble::rects())
      if (std::abs(r.x + r.w / 2 - 0.5f) < 1e-4f && std::abs(r.y + r.h / 2 - 0.5f) < 1e-4f && r.w > r.h)
        return r.rgba;
    return 0;
  }
  bool helpLine() {
    for (const hookdouble::Text& t : hookdouble::texts())
      if (t.text.rfind("SPOONER  ", 0) == 0) return true;
    return false;
  }
  bool text(const std::string& want) {
    for (const hookdouble::Text& t : hookdouble::texts())
      if (t.text == want) return true;
    return false;
  }
};

TEST_F(Hud, TheCrosshairShowsWhatItPointsAt) {
  spooner::drawOverlay(false);
  EXPECT_EQ(crosshair(), 0xFFFFFFA0u) << "nothing pointed at";
  spooner::mode().pointed = game::Entity{1, 2};
  spooner::mode().pointedIsVehicle = true;
  hookdouble::reset();
  spooner::drawOverlay(false);
  EXPECT_EQ(crosshair(), 0x6FB7FFFFu) << "a vehicle";
  spooner::mode().pointedIsVehicle = false;
  hookdouble::reset();
  spooner::drawOverlay(false);
  EXPECT_EQ(crosshair(), 0xFFFFFFFFu) << "anything else";
}

TEST_F(Hud, TheHelpLineOnlyWithTheMenuClosedAndNothingUnderCleanRecording) {
  spooner::drawHud();
  EXPECT_TRUE(helpLine());
  hookdouble::reset();
  ui::open();
  spooner::drawHud();
  EXPECT_NE(crosshair(), 0u) << "the crosshair stays with the menu open";
  EXPECT_FALSE(helpLine());
  ui::close();
  app::cleanRecording = true;
  hookdouble::reset();
  spooner::drawHud();
  EXPECT_TRUE(hookdouble::rects().empty());
  EXPECT_TRUE(hookdouble::texts().empty());
  app::cleanRecording = false;
  spooner::mode().active = false;
  spooner::drawHud();
  EXPECT_TRUE(hookdouble::rects().empty()) << "nothing while the mode is off";
}

TEST_F(Hud, TheBrowserReplacesTheHelpLineAndNamesAnEmptyTab) {
  spooner::setBrowserOpen(true);
  spooner::browserSetTab(0);
  hookdouble::reset();
  spooner::drawOverlay(false);
  EXPECT_FALSE(helpLine());
  EXPECT_TRUE(text("OBJECT BROWSER"));
  EXPECT_TRUE(text("Nothing spawned yet: what you spawn shows here"));
  EXPECT_TRUE(text("0 / 0"));
  spooner::browserSetTab(4);
  hookdouble::reset();
  spooner::drawOverlay(false);
  EXPECT_TRUE(text("Nothing placed yet"));
  hookdouble::reset();
  spooner::drawOverlay(true);
  EXPECT_FALSE(text("OBJECT BROWSER")) << "not with the menu open";
}
}  // namespace
