// The Tornado's and the Black Hole's Screen Drawing through the recording
// hook: a camera at the origin looking north (every native answers zeros),
// nothing drawn under Clean Recording with the menu closed or with another
// look, and the discs' strips.
#include <gtest/gtest.h>

#include <cmath>

#include "core/process.h"
#include "hook_double.h"
#include "spawner/sandbox_state.h"
#include "ui/nav.h"

namespace {
// Both vortices start on, placed and with look 1, the look that draws on the screen. They stand 60
// and 30 units in front of the camera, so a test that expects no rectangles has to switch
// something off first.
struct SandboxDraw : ::testing::Test {
  void SetUp() override {
    sandbox::resetForTests();
    app::cleanRecording = false;
    hookdouble::reset();
    sandbox::tornado.on = sandbox::tornado.placed = true;
    sandbox::tornado.look = 1;
    sandbox::tornado.position = game::makeVector3(0, 60, -20);
    sandbox::hole.on = sandbox::hole.placed = true;
    sandbox::hole.look = 1;
    sandbox::hole.centre = game::makeVector3(0, 30, 0);
  }
  void TearDown() override {
    app::cleanRecording = false;
    ui::close();
    sandbox::resetForTests();
  }
  // Clears the recording first, so the result counts the rectangles of this one draw and not those
  // of earlier calls.
  size_t drawn(void (*draw)(double)) {
    hookdouble::reset();
    draw(12.3);
    return hookdouble::rects().size();
  }
};

// Each case holds pointers to the vortex's own fields, because the draw functions take only a time
// and read the rest from the sandbox's state. Every condition is put back before the next one is
// tried, so each zero has a single cause.
TEST_F(SandboxDraw, EachVortexDrawsOnlyWithTheScreenDrawingLook) {
  struct Case {
    const char* what;
    void (*draw)(double);
    int32_t* look;
    bool* on;
  };
  const Case cases[] = {{"tornado", sandbox::drawTornado, &sandbox::tornado.look, &sandbox::tornado.on},
                        {"black hole", sandbox::drawHole, &sandbox::hole.look, &sandbox::hole.on}};
  for (const Case& c : cases) {
    SetUp();
    EXPECT_GT(drawn(c.draw), 100u) << c.what;
    app::cleanRecording = true;
    EXPECT_EQ(drawn(c.draw), 0u) << c.what << " under Clean Recording";
    ui::open();
    EXPECT_GT(drawn(c.draw), 100u) << c.what << " with the menu open";
    ui::close();
    app::cleanRecording = false;
    for (int32_t look : {0, 2}) {
      *c.look = look;
      EXPECT_EQ(drawn(c.draw), 0u) << c.what << " look " << look;
    }
    *c.look = 1;
    *c.on = false;
    EXPECT_EQ(drawn(c.draw), 0u) << c.what << " off";
  }
}

TEST_F(SandboxDraw, ADiscIsItsStripsCentredOnItsMiddle) {
  const game::Vector3 right = game::makeVector3(1, 0, 0);
  sandbox::drawDisc(game::makeVector3(0, 20, 0), 2, right, 0x11223344u, 10);
  const std::vector<hookdouble::Rect> r = hookdouble::rects();
  ASSERT_EQ(r.size(), 10u);
  for (const hookdouble::Rect& x : r) {
    // x is a left edge, so x + w / 2 is the strip's middle, and 0.5 is the middle of the screen,
    // where a disc straight ahead belongs.
    EXPECT_NEAR(x.x + x.w / 2, 0.5f, 1e-5f);
    EXPECT_EQ(x.rgba, 0x11223344u);
  }
  // With 10 strips the middle falls between strips 4 and 5, so these two are equally wide, while
  // strip 0 at the rim is narrower.
  EXPECT_NEAR(r[4].w, r[5].w, 1e-5f);  // symmetric about the middle
  EXPECT_GT(r[4].w, r[0].w);
  // Without this the ten strips above would still be in the recording and the check for an empty
  // one would fail.
  hookdouble::reset();
  sandbox::drawDisc(game::makeVector3(0, -20, 0), 2, right, 0x11223344u, 10);  // behind the camera
  EXPECT_TRUE(hookdouble::rects().empty());
  sandbox::drawDisc(game::makeVector3(0, 20, 0), 0, right, 0x11223344u, 10);  // no width
  EXPECT_TRUE(hookdouble::rects().empty());
}

}  // namespace
