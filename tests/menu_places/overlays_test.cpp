// The Visuals' overlays as the hook receives them: one game frame drawn, its
// command list taken, and the rectangles and texts checked after the pixel
// snap against the stand-in's camera at 1920 x 1080 (and one 4:3 window).
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/hash.h"
#include "core/process.h"
#include "hook/overlay/drawlist.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "places_fixture.h"
#include "testgame/entities.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/menu.h"
#include "ui/theme.h"
#include "ui/tick.h"

using namespace placesfx;

namespace worldtable {
int configure(const std::string& key, const std::string& value);
}
namespace pedscombat {
// Sets the speed the panel reads for someone on foot, in metres a second: 20 comes out as 45 mph.
// It is declared by hand here, so its name and parameters have to match the definition or the
// program does not link.
void setSpeed(const world::Entity& e, float speed);
}

namespace {

using overlay::DrawCommand;
using overlay::DrawList;

// The list one frame of fn hands over (the same list again is not handed
// over, so the last one taken stands for it).
DrawList shot(const std::function<void()>& fn) {
  // The kept list outlives the call, and the test too. When takeShown reports nothing new, the
  // frame drew the same commands as the one before, and the kept list is the answer; returning the
  // empty local list would read as "nothing drawn".
  static DrawList shown;
  onGame(fn);
  DrawList taken;
  if (overlay::takeShown(taken)) shown = taken;
  return shown;
}

// Positions and sizes are fractions of the window, so n / W() is n pixels across and n / H() is n
// pixels down. Both follow setWindowSizeForTests, so a case that changes the window has to compute
// its expected values afterwards.
float W() { return ui::drawW(); }
float H() { return ui::drawH(); }

// A rectangle as drawRect hands it on: snapped, at least a pixel.
void expectRect(const DrawCommand& c, float x, float y, float w, float h, uint32_t rgba, float tolPx = 0.01f,
                const std::string& what = "") {
  // The two edges are snapped one by one and the size is taken as their difference; snapping a
  // width on its own could come out a pixel off. Where both edges land on the same pixel, the
  // rectangle is widened to one pixel, which is how an empty health bar still has a fill to check.
  const float l = ui::snapX(x), t = ui::snapY(y);
  float r = ui::snapX(x + w), b = ui::snapY(y + h);
  if (r <= l) r = l + 1.0f / W();
  if (b <= t) b = t + 1.0f / H();
  EXPECT_EQ(c.kind, (uint32_t)overlay::Rect) << what;
  // Scaled back to pixels, so that tolPx means the same across and down. The callers pass about 1
  // px where the position comes from a projection or an angle that can snap to the neighbouring
  // pixel.
  EXPECT_NEAR(c.x * W(), l * W(), tolPx) << what;
  EXPECT_NEAR(c.y * H(), t * H(), tolPx) << what;
  EXPECT_NEAR(c.w * W(), (r - l) * W(), tolPx) << what;
  EXPECT_NEAR(c.h * H(), (b - t) * H(), tolPx) << what;
  EXPECT_EQ(c.rgba, rgba) << what;
}
std::string narrow(const std::wstring& w) {
  // The first call, with no buffer, only returns the number of bytes needed. The length is passed
  // explicitly, so no terminator is counted or written, and an empty text gives 0 bytes and an
  // empty string.
  std::string out(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), out.data(), (int)out.size(), nullptr, nullptr);
  return out;
}
std::vector<std::string> texts(const DrawList& list) {
  // Keeps the order of the list and skips the rectangles, so a case can compare a whole set of
  // labels without knowing how many bars were drawn between them.
  std::vector<std::string> out;
  for (const DrawCommand& c : list)
    if (c.kind == overlay::Text) out.push_back(narrow(c.text));
  return out;
}
// A text as drawText hands it on (y moved up by the size).
void expectText(const DrawCommand& c, const std::string& text, float x, float y, float size, uint32_t rgba, int align,
                const std::string& what = "") {
  // The caller gives the y it would pass to drawText; the shift is undone here, in proportion to
  // the size. The command's param holds the alignment: 1 for labels centred on x, 0 for the
  // panel's lines, which start at x.
  EXPECT_EQ(c.kind, (uint32_t)overlay::Text) << what;
  EXPECT_EQ(narrow(c.text), text) << what;
  EXPECT_NEAR(c.x, x, 1e-5f) << what;
  EXPECT_NEAR(c.y, y - (0.74f - ui::textNudge) * size, 1e-5f) << what;
  EXPECT_NEAR(c.h, size, 1e-6f) << what;
  EXPECT_EQ(c.rgba, rgba) << what;
  EXPECT_EQ(c.param, align) << what;
}

// Read anew at each call, so offsets and distances follow the player after a place().
engine::Vector3 mine() {
  const Pos p = where(me());
  return {p.x, p.y, p.z};
}
// The offsets are metres from the player. The camera looks west, so a negative dx is ahead, a
// positive one toward or behind the camera, and dy runs across the view with north to the right.
game::Entity spawn(entities::Kind kind, float dx, float dy, float dz = 0.0f, float heading = 0.0f) {
  const engine::Vector3 at = mine();
  const float xyz[3] = {at.x + dx, at.y + dy, at.z + dz};
  const world::Entity e = entities::create(kind, util::nameHash(kind == entities::kPed ? "ov_ped" : "ov_car"), xyz,
                                           heading, 0.0f);
  // Set on peds and vehicles alike.
  entities::with(e, [](entities::State& s) { s.human = true; });
  return {e.a, e.b};
}
// Both values are written together, since the bar shows their ratio: 80 of 100 fills 0.8 of its
// height.
void health(const game::Entity& e, int value, int most) {
  entities::with({e.a, e.b}, [&](entities::State& s) {
    s.health = value;
    s.maxHealth = most;
  });
}
// Category 0 is labelled Police and takes the police colour; 2 draws white here. The last value
// stays 0 because drawPedEsp measures from the position it is given: a ped 10 m off is labelled 10
// m all the same.
visuals::PedRecord pedRecord(const game::Entity& e, int category, bool hostile = false, const char* name = "") {
  return {e, category, hostile, false, false, name, 0.0f};
}
// Gives the expected screen position from the same camera call on the game's side. The result is
// false when the point is not on screen, so x and y are used only after a true.
bool project(const engine::Vector3& p, float* x, float* y) {
  bool on = false;
  onGame([&] { on = engine::worldToScreen(p, x, y); });
  return on;
}

// Red, green and blue with the opacity in the lowest byte, FF being full. These are the colours
// that the choices made in SetUp stand for: hostile 2, vehicles 6, waypoint 4 and crosshair 5.
constexpr uint32_t kRed = 0xFF4848FF, kCyan = 0x3EE0F0FF, kYellow = 0xFFE14AFF, kGreen = 0x4CE06AFF;

// Gives every case the same start: cleared visuals, a 1920 x 1080 window, the fixture's clock and
// fixed colours. A case then sets the options it depends on, fills the ped or vehicle list by hand
// and draws one part through shot().
struct Overlays : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    visuals::resetForTests();
    visuals::resetInfoForTests();
    // The panel keeps its lines for a tenth of a second, so it has to run on the fixture's clock
    // for a case to know which frame rebuilds them.
    visuals::useClock(placesfx::now);
    ui::setWindowSizeForTests(1920, 1080);
    visuals::Settings& s = visuals::settings();
    // Fixed colours (no theme accent) and no shadows unless a case asks.
    s.outline = false;
    s.colPolice = 7, s.colHostile = 2, s.colVehicles = 6, s.colWaypoint = 4, s.colCrosshair = 5, s.colRadar = 1;
    // One empty frame replaces the list shot() kept from the case before. Without it, a first
    // frame that hands nothing over would return that case's commands.
    shot([] {});
  }
  void TearDown() override {
    visuals::resetForTests();
    visuals::resetInfoForTests();
    ui::setWindowSizeForTests(1920, 1080);
    // A global that the draw-order case switches on. A failed ASSERT leaves that case early, so it
    // is put back here and not only at the case's end.
    app::cleanRecording = false;
    Fixture::TearDown();
  }
};

// ---- shared pieces ----

TEST_F(Overlays, FadeGoesInSixteenthsAndTheColourRules) {
  // The fade goes by the share of the limit, not by metres: 10 of 10 gives the same 7/16 as 100 of
  // 100. Halfway it is 12/16, close up it is full, and at the limit 7/16 is left, so something
  // there is still visible until it is dropped.
  visuals::Settings& s = visuals::settings();
  struct Case {
    float d, limit;
    bool fade;
    float want;
  } cases[] = {{0, 100, true, 1.0f},       {100, 100, true, 7.0f / 16}, {50, 100, true, 12.0f / 16},
               {100, 100, false, 1.0f},    {10, 10, true, 7.0f / 16},   {3, 100, true, 1.0f}};
  for (const Case& c : cases) {
    s.fade = c.fade;
    EXPECT_FLOAT_EQ(visuals::fadeAt(c.d, c.limit), c.want) << c.d << " of " << c.limit;
  }
  // The factor multiplies the colour's own opacity: 0x80 is 128, half of it 64, or 0x40. Factors
  // above 1 count as 1 and below 0 as 0, so a result cannot spill into the blue byte. madeAt
  // rounds: 0.78 x 255 = 198.9 gives 199, or C7.
  EXPECT_EQ(visuals::atFactor(0xFF484880, 0.5f), 0xFF484840u) << "its own alpha scaled";
  EXPECT_EQ(visuals::atFactor(kRed, 1.7f), kRed) << "factor clamped";
  EXPECT_EQ(visuals::madeAt(0x0A0713, 0.78f), 0x0A0713C7u);
  EXPECT_EQ(visuals::madeAt(0x000000, -1.0f), 0x00000000u);
  // The unit is chosen before rounding: 999.6 is under 1000, so it stays in metres and reads "1000
  // m", while 1000.0 already reads "1.0 km".
  EXPECT_EQ(visuals::distanceText(999.0f), "999 m");
  EXPECT_EQ(visuals::distanceText(999.6f), "1000 m");
  EXPECT_EQ(visuals::distanceText(1000.0f), "1.0 km");
  EXPECT_EQ(visuals::distanceText(12345.0f), "12.3 km");
}

// A full box is four bars in the order top, bottom, left, right. A cornered one is eight arms, two
// to a corner, and the outline adds eight more in front of them in the list, so that the black
// lies under every coloured arm.
TEST_F(Overlays, BoxFullAndCornersWithTheOutlineAPixelBigger) {
  visuals::Settings& s = visuals::settings();
  s.thickness = 2;
  // On this window the box is 96 px by 216 px, so a corner's arms come to 26.9 px across (0.28 of
  // the width) and 47.5 px down (0.22 of the height).
  const float x = 0.4f, y = 0.3f, w = 0.05f, h = 0.2f, tx = 2 / W(), ty = 2 / H();
  s.outline = false;
  DrawList full = shot([&] { visuals::drawBox(x, y, w, h, kRed, 1.0f, false); });
  ASSERT_EQ(full.size(), 4u);
  expectRect(full[0], x, y, w, ty, kRed, 0.01f, "top");
  expectRect(full[1], x, y + h - ty, w, ty, kRed, 0.01f, "bottom");
  expectRect(full[2], x, y, tx, h, kRed, 0.01f, "left");
  expectRect(full[3], x + w - tx, y, tx, h, kRed, 0.01f, "right");

  s.outline = true;
  DrawList corners = shot([&] { visuals::drawBox(x, y, w, h, kRed, 0.5f, true); });
  ASSERT_EQ(corners.size(), 16u);
  // At factor 0.5 the red's opacity is 127.5, rounded to 0x80, and the outline's black is at 0.3.
  const uint32_t half = 0xFF484880, black = visuals::madeAt(0, 0.3f);
  // The outline: the same arms of a box a pixel bigger all round, bars 2 px thicker.
  const float ox = x - 1 / W(), oy = y - 1 / H(), ow = w + 2 / W(), oh = h + 2 / H(), otx = tx + 2 / W(),
              oty = ty + 2 / H();
  expectRect(corners[0], ox, oy, ow * 0.28f, oty, black, 0.01f, "outline top-left across");
  expectRect(corners[1], ox, oy, otx, oh * 0.22f, black, 0.01f, "outline top-left down");
  expectRect(corners[7], ox + ow - otx, oy + oh - oh * 0.22f, otx, oh * 0.22f, black, 0.01f, "outline bottom-right");
  // Top left, top right, bottom left, bottom right, with the arm across before the arm down. The
  // outline uses the same order, so arm i lies at 8 + i and its outline at i.
  const struct {
    float x, y, w, h;
  } arms[8] = {{x, y, w * 0.28f, ty},
               {x, y, tx, h * 0.22f},
               {x + w - w * 0.28f, y, w * 0.28f, ty},
               {x + w - tx, y, tx, h * 0.22f},
               {x, y + h - ty, w * 0.28f, ty},
               {x, y + h - h * 0.22f, tx, h * 0.22f},
               {x + w - w * 0.28f, y + h - ty, w * 0.28f, ty},
               {x + w - tx, y + h - h * 0.22f, tx, h * 0.22f}};
  for (int i = 0; i < 8; ++i)
    expectRect(corners[8 + i], arms[i].x, arms[i].y, arms[i].w, arms[i].h, half, 0.01f, "arm " + std::to_string(i));
}

// The colour steps belong to the lower side: 61 % is green and 60 % yellow, 31 % yellow and 30 %
// red. Health above the maximum counts as full and below zero as empty.
TEST_F(Overlays, HealthBarColoursAndLimits) {
  struct Case {
    int health, most;
    uint32_t rgb;
    float ratio;
  } cases[] = {{150, 100, 0x4CE06A, 1.0f}, {61, 100, 0x4CE06A, 0.61f}, {60, 100, 0xFFE14A, 0.6f},
               {31, 100, 0xFFE14A, 0.31f}, {30, 100, 0xFF4848, 0.3f},  {-5, 100, 0xFF4848, 0.0f}};
  const float left = 0.5f, top = 0.3f, height = 0.2f;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.health) + "/" + std::to_string(c.most);
    DrawList l = shot([&] { visuals::drawHealthBar(left, top, height, c.health, c.most, 0.5f); });
    ASSERT_EQ(l.size(), 2u) << what;
    expectRect(l[0], left - 8 / W(), top - 1 / H(), 5 / W(), height + 2 / H(), visuals::madeAt(0, 0.35f), 0.01f,
               what + " backing");
    // The fill stands on the bar's foot, so its top moves down as health drops: at 61 of 100 it
    // starts 0.39 of the height below the top. At -5 it has no height and is drawn as the
    // one-pixel minimum.
    expectRect(l[1], left - 7 / W(), top + (1 - c.ratio) * height, 3 / W(), c.ratio * height,
               visuals::madeAt(c.rgb, 0.5f), 0.01f, what + " fill");
    EXPECT_NEAR(l[1].w * W(), 3.0f, 1e-3f) << "3 px wide";
    EXPECT_NEAR((left - (l[1].x + l[1].w)) * W(), 4.0f, 1e-3f) << "4 px left of the box";
  }
  // A maximum of 0 has no ratio, so neither the backing nor the fill is drawn.
  EXPECT_TRUE(shot([&] { visuals::drawHealthBar(left, top, height, 50, 0, 1.0f); }).empty()) << "no maximum";
}

// The line is cut into length / 16 steps, rounded down and held between 2 and 24, with a dot at
// both ends: 40 px makes 2 steps and 3 dots, 160 px makes 10 and 11, and 1000 px stops at 24 and
// 25.
TEST_F(Overlays, DottedLineDotsBySixteenPixels) {
  visuals::Settings& s = visuals::settings();
  s.thickness = 1;
  struct Case {
    float lengthPx;
    size_t dots;
  } cases[] = {{10, 3}, {40, 3}, {48, 4}, {160, 11}, {1000, 25}};
  for (const Case& c : cases) {
    // With 0.6 across and 0.8 down the slanted length is exactly lengthPx: 160 px is 96 across and
    // 128 down. Measured in fractions of the window instead of pixels, the dot counts would come
    // out wrong.
    const float x0 = 0.1f, y0 = 0.2f, x1 = x0 + c.lengthPx * 0.6f / W(), y1 = y0 + c.lengthPx * 0.8f / H();
    DrawList l = shot([&] { visuals::drawDottedLine(x0, y0, x1, y1, kCyan, 0.8f); });
    ASSERT_EQ(l.size(), c.dots) << c.lengthPx << " px";
    const int n = (int)c.dots - 1;
    expectRect(l[0], x0 - 1 / W(), y0 - 1 / H(), 2 / W(), 2 / H(), visuals::atFactor(kCyan, 0.8f), 0.01f, "first");
    expectRect(l[n], x1 - 1 / W(), y1 - 1 / H(), 2 / W(), 2 / H(), visuals::atFactor(kCyan, 0.8f), 0.01f, "last");
  }
}

// ---- Ped ESP ----

TEST_F(Overlays, PedBoxHealthHeadTracerAndLabels) {
  // Everything a ped can show is switched on at once, to fix the order in the list as well as the
  // places. The size check further down is 4 box bars, 2 for health, 1 head dot, n + 1 tracer dots
  // and 2 labels.
  visuals::Settings& s = visuals::settings();
  s.pedBox = 1, s.pedHealth = true, s.pedHead = true, s.pedTracer = true, s.pedType = true, s.pedDistance = true,
  s.pedName = true, s.thickness = 1, s.pedDist = 100, s.fade = true;
  const game::Entity cop = spawn(entities::kPed, -10, 0);
  health(cop, 80, 100);
  visuals::peds() = {pedRecord(cop, 0, true, "Officer")};
  const Pos p = where(cop);
  // The box hangs between two projected points, 0.85 m above the ped's position and 1 m below it.
  // Its height is the distance between them on screen and its middle is halfway between their x
  // values.
  float hx, hy, fx, fy;
  ASSERT_TRUE(project({p.x, p.y, p.z + 0.85f}, &hx, &hy));
  ASSERT_TRUE(project({p.x, p.y, p.z - 1.0f}, &fx, &fy));
  const float d = 10.0f, f = visuals::fadeAt(d, 100);
  EXPECT_FLOAT_EQ(f, 15.0f / 16);
  const DrawList l = shot([] { visuals::drawPedEsp(mine()); });
  // The width is 0.42 of the height in pixels. Heights are fractions of 1080 and widths fractions
  // of 1920, so the factor is divided by the aspect.
  const float h = fy - hy, w = h * 0.42f / (1920.0f / 1080.0f), cx = (hx + fx) / 2, left = cx - w / 2;
  // The tracer follows the dotted line's rule of one step per 16 px, at most 24. It runs from the
  // middle of the bottom edge to the feet; the ASSERT that n is above 2 keeps the case clear of
  // that rule's lower bound, which is not repeated here.
  const int n = std::min(24, (int)(std::hypot((cx - 0.5f) * W(), (fy - 1.0f) * H()) / 16));
  ASSERT_GT(n, 2);
  ASSERT_EQ(l.size(), 4u + 2u + 1u + (size_t)(n + 1) + 2u);
  const uint32_t red = visuals::atFactor(kRed, f);
  expectRect(l[0], left, hy, w, 1 / H(), red, 0.01f, "hostile colour wins over police");
  expectRect(l[3], left + w - 1 / W(), hy, 1 / W(), h, red, 0.01f, "right bar");
  expectRect(l[5], left - 7 / W(), hy + 0.2f * h, 3 / W(), 0.8f * h, visuals::madeAt(0x4CE06A, f), 0.01f, "health");
  expectRect(l[6], hx - 2 / W(), hy + h * 0.06f - 2 / H(), 4 / W(), 4 / H(), red, 0.01f, "head dot");
  expectRect(l[7], 0.5f - 1 / W(), 1.0f - 1 / H(), 2 / W(), 2 / H(), visuals::atFactor(kRed, f * 0.8f), 0.01f,
             "tracer from the bottom");
  expectRect(l[7 + n], cx - 1 / W(), fy - 1 / H(), 2 / W(), 2 / H(), visuals::atFactor(kRed, f * 0.8f), 0.01f,
             "tracer to the feet");
  const float S = 0.0135f, L = S * 1.15f;
  // Type and distance share one line, and the name goes a line height above it. Both follow the
  // last tracer dot, hence the indexes 8 + n and 9 + n.
  expectText(l[8 + n], "Police (hostile)  10 m", left + w / 2, hy - 0.6f * L, S, red, 1, "type and distance");
  expectText(l[9 + n], "Officer", left + w / 2, hy - 0.6f * L - L, S, red, 1, "name above them");
}

// A box shorter than 6 px is made 6 px high from the head down, and its width follows the new
// height. On the 4:3 window the width fraction grows from 0.236 to 0.315 of the height, which is
// the same shape in pixels.
TEST_F(Overlays, PedBoxAtLeastSixPixelsAndItsWidthByAspect) {
  visuals::Settings& s = visuals::settings();
  s.pedBox = 1, s.pedHealth = false, s.pedType = false, s.pedDistance = false, s.pedDist = 500, s.fade = false;
  struct Case {
    float dx, windowW;
    bool floor;
  } cases[] = {{-10, 1920, false}, {-450, 1920, true}, {-10, 1440, false}};
  for (const Case& c : cases) {
    ui::setWindowSizeForTests(c.windowW, 1080);
    entities::resetAll();
    const game::Entity e = spawn(entities::kPed, c.dx, 0);
    visuals::peds() = {pedRecord(e, 2)};
    const Pos p = where(e);
    float hx, hy, fx, fy;
    ASSERT_TRUE(project({p.x, p.y, p.z + 0.85f}, &hx, &hy));
    ASSERT_TRUE(project({p.x, p.y, p.z - 1.0f}, &fx, &fy));
    const DrawList l = shot([] { visuals::drawPedEsp(mine()); });
    ASSERT_EQ(l.size(), 4u) << c.dx;
    const float h = c.floor ? 6 / H() : fy - hy;
    // Checks the setup itself: 450 m has to project to under 6 px and 10 m to more, or the case
    // would pass without reaching the minimum.
    EXPECT_EQ(c.floor, fy - hy < 6 / H()) << c.dx;
    const float w = h * 0.42f / (c.windowW / 1080.0f);
    expectRect(l[2], (hx + fx) / 2 - w / 2, hy, 1 / W(), h, 0xFFFFFFFF, 0.01f, "left bar");
    expectRect(l[0], (hx + fx) / 2 - w / 2, hy, w, 1 / H(), 0xFFFFFFFF, 0.01f, "top bar, w = h x 0.42 / aspect");
  }
}

TEST_F(Overlays, PedLimitsOffScreenMarkersAndTheFadeAtTheLimit) {
  visuals::Settings& s = visuals::settings();
  s.pedBox = 1, s.pedHealth = false, s.pedType = false, s.pedDistance = false, s.pedArrows = true, s.pedDist = 100;
  s.fade = true;
  // Behind the camera (which sits 4 m east of the player looking west).
  const game::Entity behind = spawn(entities::kPed, 20, 0);
  // At exactly 100 m a ped is still inside the limit, and the one at 150 m is not.
  const game::Entity ahead = spawn(entities::kPed, -10, 0);
  const game::Entity distant = spawn(entities::kPed, -150, 0);
  const game::Entity atLimit = spawn(entities::kPed, -100, 0);
  // Head on screen, feet below it (a ped right in front of the camera).
  const game::Entity close = spawn(entities::kPed, 2, 0);
  float x, y;
  const Pos c = where(close);
  ASSERT_TRUE(project({c.x, c.y, c.z + 0.85f}, &x, &y));
  // The head projects but the feet do not, which counts as off screen: the ped gets an edge marker
  // or nothing, and no half box.
  ASSERT_FALSE(project({c.x, c.y, c.z - 1.0f}, &x, &y));

  // Not hostile, or arrows off: nothing; hostile: the edge marker.
  s.pedMax = 15;
  visuals::peds() = {pedRecord(behind, 2), pedRecord(close, 2)};
  EXPECT_TRUE(shot([] { visuals::drawPedEsp(mine()); }).empty());
  visuals::peds() = {pedRecord(close, 2, true)};
  s.pedArrows = false;
  EXPECT_TRUE(shot([] { visuals::drawPedEsp(mine()); }).empty());
  s.pedArrows = true;
  DrawList marker = shot([] { visuals::drawPedEsp(mine()); });
  ASSERT_EQ(marker.size(), 3u) << "backing, square, distance label";
  EXPECT_EQ(texts(marker), std::vector<std::string>{"2 m"});

  // The marker sits on the ellipse toward the ped: behind the camera is straight down.
  visuals::peds() = {pedRecord(behind, 2, true)};
  marker = shot([] { visuals::drawPedEsp(mine()); });
  ASSERT_EQ(marker.size(), 3u);
  // The ellipse reaches its lowest point at 0.9 of the height. The label reads 20 m, measured from
  // the player, although the camera is only 16 m from this ped.
  const float mx = 0.5f, my = 0.9f, f = visuals::fadeAt(20, 100);
  expectRect(marker[0], mx - 5.5f / W(), my - 5.5f / H(), 11 / W(), 11 / H(), visuals::madeAt(0, f * 0.7f), 1.01f,
             "backing");
  expectRect(marker[1], mx - 4.5f / W(), my - 4.5f / H(), 9 / W(), 9 / H(), visuals::atFactor(kRed, f), 1.01f, "square");
  expectText(marker[2], "20 m", marker[2].x, my + 9 / H() + 0.0135f * 0.6f, 0.0135f, visuals::atFactor(kRed, f), 1);
  EXPECT_NEAR(marker[2].x, mx, 1e-4f);

  // One allowed and the nearest off screen: no box at all.
  s.pedMax = 1;
  // Places are given out in the list's order, not by a fresh measure: the ped behind stands first
  // and uses the only one, though at 20 m it is farther than the 10 m one. Not being hostile it
  // shows no marker either, so the frame is empty.
  visuals::peds() = {pedRecord(behind, 2), pedRecord(ahead, 2)};
  EXPECT_TRUE(shot([] { visuals::drawPedEsp(mine()); }).empty());
  // Past the distance limit: neither drawn nor counted.
  visuals::peds() = {pedRecord(distant, 2), pedRecord(ahead, 2)};
  EXPECT_EQ(shot([] { visuals::drawPedEsp(mine()); }).size(), 4u);
  // Gone: skipped, not counted.
  game::Entity gone = spawn(entities::kPed, -12, 0);
  visuals::peds() = {pedRecord(gone, 2), pedRecord(ahead, 2)};
  // Removed after its record was made, as can happen between a scan and a draw. If the stale
  // record used up the one place, the ped behind it in the list would lose its box.
  entities::remove({gone.a, gone.b});
  EXPECT_EQ(shot([] { visuals::drawPedEsp(mine()); }).size(), 4u);

  // At the limit: 7/16 of the opacity; opacity 20 % scales it.
  s.pedMax = 15;
  visuals::peds() = {pedRecord(atLimit, 2)};
  DrawList l = shot([] { visuals::drawPedEsp(mine()); });
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].rgba, 0xFFFFFF00u | 112u) << "255 x 7/16";
  s.opacity = 20;
  l = shot([] { visuals::drawPedEsp(mine()); });
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].rgba, 0xFFFFFF00u | 22u) << "255 x 0.2 x 7/16";
}

// ---- Vehicle ESP ----

// The box around the corners that project: for heading 0 the car lies along
// y, turned 90 degrees it lies along x (the game's headings are degrees).
TEST_F(Overlays, VehicleBoxTurnsWithTheHeading) {
  visuals::Settings& s = visuals::settings();
  s.vehBox = 1, s.vehName = true, s.vehDistance = true, s.vehDist = 150, s.fade = false;
  for (float heading : {0.0f, 90.0f}) {
    entities::resetAll();
    const game::Entity car = spawn(entities::kVehicle, -15, 0, 0, heading);
    visuals::vehicles() = {{car, 0, "Sedan", 0.0f}};
    const Pos p = where(car);
    const bool along = heading != 0.0f;
    // Half the car's size in metres: 2.3 along its length and 1.0 across. Heading 0 shows its side
    // to the west-looking camera, 90 shows an end, so a heading that was ignored would give a box
    // of the wrong width.
    const float hx = along ? 2.3f : 1.0f, hy = along ? 1.0f : 2.3f;
    // Starting values outside the 0 to 1 of the screen, so that the first corner replaces all
    // four. The bits of i then pick one side on each axis, which gives the eight corners.
    float minX = 2, maxX = -1, minY = 2, maxY = -1;
    for (int i = 0; i < 8; ++i) {
      float x, y;
      const engine::Vector3 q = {p.x + (i & 1 ? hx : -hx), p.y + (i & 2 ? hy : -hy), p.z + (i & 4 ? 0.9f : -0.6f)};
      ASSERT_TRUE(project(q, &x, &y));
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const DrawList l = shot([] { visuals::drawVehicleEsp(mine()); });
    ASSERT_EQ(l.size(), 5u) << heading;
    expectRect(l[0], minX, minY, maxX - minX, 1 / H(), kCyan, 1.01f, "top, heading " + std::to_string(heading));
    expectRect(l[2], minX, minY, 1 / W(), maxY - minY, kCyan, 1.01f, "left, heading " + std::to_string(heading));
    // Name and distance make one label, centred over the box and 0.7 of the text size above it.
    expectText(l[4], "Sedan  15 m", l[4].x, minY - 0.0135f * 0.7f, 0.0135f, kCyan, 1);
    EXPECT_NEAR(l[4].x, (minX + maxX) / 2, 1e-4f);
  }
}

// Along the screen's left edge: a spot where 3 corners project draws
// nothing, one where 4 do draws the box.
TEST_F(Overlays, VehicleNeedsFourCornersOnScreen) {
  visuals::Settings& s = visuals::settings();
  s.vehBox = 1, s.vehName = false, s.vehDistance = false, s.vehDist = 150;
  const game::Entity car = spawn(entities::kVehicle, -15, 0);
  visuals::vehicles() = {{car, 0, "", 0.0f}};
  const engine::Vector3 me0 = mine();
  // Indexed by the number of corners on screen, 0 to 8. Only the first spot with 3 and the first
  // with 4 is drawn; later ones are skipped.
  bool seen[9] = {};
  // Steps of 5 cm southward, which is to the left on screen. The step has to be fine enough for
  // the corners to leave the view almost one at a time, or the counts 3 and 4 could be jumped
  // over.
  for (float dy = -5.0f; dy > -20.0f; dy -= 0.05f) {
    place(car, me0.x - 15, me0.y + dy, me0.z);
    int on = 0;
    for (int i = 0; i < 8; ++i) {
      float x, y;
      const engine::Vector3 q = {me0.x - 15 + (i & 2 ? 1.0f : -1.0f), me0.y + dy + (i & 1 ? 2.3f : -2.3f),
                                 me0.z + (i & 4 ? 0.9f : -0.6f)};
      on += project(q, &x, &y);
    }
    if (on != 3 && on != 4) continue;
    if (seen[on]) continue;
    seen[on] = true;
    const DrawList l = shot([] { visuals::drawVehicleEsp(mine()); });
    EXPECT_EQ(l.size(), on == 4 ? 4u : 0u) << on << " corners at " << dy;
  }
  // Without this the case would pass when the sweep met neither count and drew nothing at all.
  EXPECT_TRUE(seen[3] && seen[4]) << "the sweep found both";
}

}  // namespace

// ---- waypoint marker and crosshair ----

namespace {

// Written as text with three decimals, so a position is kept to the millimetre.
void waypointAt(float x, float y, float z) {
  char text[96];
  snprintf(text, sizeof text, "%.3f,%.3f,%.3f", x, y, z);
  set("waypoint-at", text);
}

TEST_F(Overlays, WaypointDiamondAtThePlayersHeightWithItsLabels) {
  visuals::Settings& s = visuals::settings();
  s.wpDistance = true, s.opacity = 50, s.outline = false;
  const engine::Vector3 p = mine();
  // A waypoint with z 0 is drawn 2 m above the player's own z. With the player at 0 as well, using
  // the waypoint's z by mistake would give the same picture.
  ASSERT_NE(p.z, 0.0f) << "the z-0 case needs a player off the zero plane";
  waypointAt(p.x - 30, p.y, 0);
  float sx, sy;
  ASSERT_TRUE(project({p.x - 30, p.y, p.z + 2}, &sx, &sy));
  const DrawList l = shot([] { visuals::drawWaypoint(mine()); });
  ASSERT_EQ(l.size(), 15u + 2u);
  const uint32_t yellow = visuals::atFactor(kYellow, 0.5f), black = visuals::madeAt(0, 0.5f);
  // Fifteen rows one pixel high, each 2 x (8 - |i|) px wide: 16 px in the middle and 2 px at the
  // tips. The two tips are black even with the outline off.
  for (int i = -7; i <= 7; ++i) {
    const float half = (8 - std::abs(i)) / W();
    expectRect(l[i + 7], sx - half, sy + i / H(), 2 * half, 1 / H(), i == -7 || i == 7 ? black : yellow, 0.01f,
               "row " + std::to_string(i));
  }
  const float S = 0.0135f;
  expectText(l[15], "Waypoint", sx, sy - 16 / H(), S, yellow, 1);
  expectText(l[16], "30 m", sx, sy + 18 / H(), S, yellow, 1);

  s.wpDistance = false;
  EXPECT_EQ(texts(shot([] { visuals::drawWaypoint(mine()); })), std::vector<std::string>{"Waypoint"});
}

TEST_F(Overlays, WaypointOffScreenDistanceIsFlatAndTheArrowSwitch) {
  visuals::Settings& s = visuals::settings();
  s.wpDistance = true, s.wpArrow = true;
  const engine::Vector3 p = mine();
  EXPECT_TRUE(shot([] { visuals::drawWaypoint(mine()); }).empty()) << "no waypoint set";
  // Straight above the player, far above the view: the edge marker reads 0 m.
  waypointAt(p.x, p.y, p.z + 80);
  DrawList l = shot([] { visuals::drawWaypoint(mine()); });
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(texts(l), std::vector<std::string>{"Waypoint 0 m"});
  // Behind the camera: the marker, or nothing with the arrow off.
  waypointAt(p.x + 300, p.y, p.z);
  l = shot([] { visuals::drawWaypoint(mine()); });
  EXPECT_EQ(texts(l), std::vector<std::string>{"Waypoint 300 m"});
  s.wpArrow = false;
  EXPECT_TRUE(shot([] { visuals::drawWaypoint(mine()); }).empty());
}

// Pixels from the centre of the screen, y downward, so the tables below can be read as a drawing.
struct Part {
  float x, y, w, h;
};
// With an outline, each part follows directly on its own backing, one pixel bigger all round. That
// differs from the box, where all the backings come first: here a later backing can cover an
// earlier part.
void expectParts(const DrawList& l, const std::vector<Part>& parts, bool outline, uint32_t colour, uint32_t edge,
                 const std::string& what) {
  ASSERT_EQ(l.size(), parts.size() * (outline ? 2 : 1)) << what;
  size_t k = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    const std::string name = what + " part " + std::to_string(i);
    if (outline)
      expectRect(l[k++], 0.5f + (p.x - 1) / W(), 0.5f + (p.y - 1) / H(), (p.w + 2) / W(), (p.h + 2) / H(), edge, 0.01f,
                 name + " outline");
    expectRect(l[k++], 0.5f + p.x / W(), 0.5f + p.y / H(), p.w / W(), p.h / H(), colour, 0.01f, name);
  }
}

TEST_F(Overlays, CrosshairStylesDrawTheirPartsInOrder) {
  visuals::Settings& s = visuals::settings();
  // An arm runs from the gap to gap + size, 3 to 10 px from the centre, and is 2 px thick, hence
  // -1. The order is left, right, lower, upper; style 3 leaves the upper arm out, and style 4 is a
  // square of 2 x (3 + 7) = 20 px.
  s.chSize = 7, s.chThick = 2, s.opacity = 80;
  const uint32_t green = visuals::atFactor(kGreen, 0.8f), edge = visuals::madeAt(0, 0.6f);
  struct Case {
    int style, gap;
    bool outline;
    std::vector<Part> parts;
  } cases[] = {
      {0, 3, true, {{-1.5f, -1.5f, 3, 3}}},
      {1, 3, false, {{-10, -1, 7, 2}, {3, -1, 7, 2}, {-1, 3, 2, 7}, {-1, -10, 2, 7}}},
      {2, 3, true, {{-10, -1, 7, 2}, {3, -1, 7, 2}, {-1, 3, 2, 7}, {-1, -10, 2, 7}, {-1.5f, -1.5f, 3, 3}}},
      {3, 3, false, {{-10, -1, 7, 2}, {3, -1, 7, 2}, {-1, 3, 2, 7}}},
      {4, 3, true, {{-10, -10, 20, 2}, {-10, 8, 20, 2}, {-10, -10, 2, 20}, {8, -10, 2, 20}}},
      // Gap 0: the arms start at the centre and their outlines overlap there.
      {1, 0, true, {{-7, -1, 7, 2}, {0, -1, 7, 2}, {-1, 0, 2, 7}, {-1, -7, 2, 7}}},
  };
  for (const Case& c : cases) {
    s.chStyle = c.style, s.chGap = c.gap, s.chOutline = c.outline;
    expectParts(shot([] { visuals::drawCrosshair(); }), c.parts, c.outline, green, edge,
                "style " + std::to_string(c.style) + " gap " + std::to_string(c.gap));
  }
}

TEST_F(Overlays, CrosshairOnlyWhileAimingWhenAsked) {
  visuals::Settings& s = visuals::settings();
  // With the aiming rule on, the dot depends on the game's answer; with it off, the same answer of
  // "not aiming" no longer hides it.
  s.chStyle = 0, s.chOutline = false, s.chAiming = true;
  set("free-aiming", "0");
  EXPECT_TRUE(shot([] { visuals::drawCrosshair(); }).empty());
  set("free-aiming", "1");
  EXPECT_EQ(shot([] { visuals::drawCrosshair(); }).size(), 1u);
  s.chAiming = false;
  set("free-aiming", "0");
  EXPECT_EQ(shot([] { visuals::drawCrosshair(); }).size(), 1u);
}

}  // namespace

// ---- overlay radar ----

namespace {

TEST_F(Overlays, RadarPlacesBySizeCornerAndAspect) {
  visuals::Settings& s = visuals::settings();
  struct Case {
    int place, size;
    float windowW, x0, y0, w, h;
  } cases[] = {
      {0, 1, 1920, 1 - 0.21f / (16 / 9.0f) - 0.02f / (16 / 9.0f), 0.05f, 0.21f / (16 / 9.0f), 0.21f},
      {1, 2, 1920, 1 - 0.27f / (16 / 9.0f) - 0.02f / (16 / 9.0f), 0.95f - 0.27f, 0.27f / (16 / 9.0f), 0.27f},
      {2, 0, 1920, 0.02f / (16 / 9.0f), 0.05f, 0.16f / (16 / 9.0f), 0.16f},
      {3, 0, 1440, 0.02f / (4 / 3.0f), 0.95f - 0.16f, 0.16f / (4 / 3.0f), 0.16f},
  };
  for (const Case& c : cases) {
    ui::setWindowSizeForTests(c.windowW, 1080);
    s.radarPlace = c.place, s.radarSize = c.size;
    const visuals::RadarRect r = visuals::radarRect();
    const std::string what = "place " + std::to_string(c.place);
    EXPECT_NEAR(r.x0, c.x0, 1e-5f) << what;
    EXPECT_NEAR(r.y0, c.y0, 1e-5f) << what;
    EXPECT_NEAR(r.w, c.w, 1e-5f) << what;
    EXPECT_NEAR(r.h, c.h, 1e-5f) << what;
    EXPECT_NEAR(r.w * c.windowW, r.h * 1080, 0.01f) << what << ": square in pixels";
    const DrawList l = shot([] { visuals::drawRadar(mine()); });
    ASSERT_FALSE(l.empty());
    expectRect(l[0], c.x0, c.y0, c.w, c.h, 0x0A0713C7, 0.01f, what + " background");
  }
}

TEST_F(Overlays, RadarNorthUpRangeEdgeWaypointAndViewDot) {
  visuals::Settings& s = visuals::settings();
  s.radarPlace = 0, s.radarSize = 1, s.radarRange = 0, s.radarRotate = false, s.radarPeds = true,
  s.radarVehicles = true, s.radarWaypoint = true, s.outline = true;
  const engine::Vector3 p = mine();
  // Range 0 is 50 m from the centre to the edge, so these two lie at 0.96 and 0.92 of it. The
  // first is dropped and the second drawn.
  const game::Entity out = spawn(entities::kPed, 0, 48), in = spawn(entities::kPed, 0, 46);
  const game::Entity car = spawn(entities::kVehicle, 10, -20);
  visuals::peds() = {pedRecord(in, 0), pedRecord(out, 0)};
  visuals::vehicles() = {{car, 0, "Sedan", 0.0f}};
  waypointAt(p.x + 5000, p.y, 0);
  const visuals::RadarRect r = visuals::radarRect();
  const DrawList l = shot([] { visuals::drawRadar(mine()); });
  // In order: background, top edge and two cross lines, the range label with its shadow, the
  // vehicle, the ped, the waypoint on its backing, six rows of the player's marker and the view
  // dot.
  ASSERT_EQ(l.size(), 4u + 2u + 1u + 1u + 2u + 6u + 1u);
  expectRect(l[1], r.x0, r.y0, r.w, 2 / H(), 0xFFFFFFFF, 0.01f, "top edge");
  expectRect(l[2], r.x0, r.cy, r.w, 1 / H(), visuals::madeAt(0xFFFFFF, 0.1f), 0.01f, "cross across");
  expectRect(l[3], r.cx, r.y0, 1 / W(), r.h, visuals::madeAt(0xFFFFFF, 0.1f), 0.01f, "cross down");
  // The label is centred text pushed into the lower right corner, so its width has to be
  // estimated: four characters at 0.56 of the text size, divided by the aspect.
  const float S = 0.0135f, A = 16 / 9.0f, width = 4 * S * 0.56f / A;
  const float lx = r.x0 + r.w - width / 2 - 6 / W(), ly = r.y0 + r.h - S * 0.8f;
  expectText(l[4], "50 m", lx + 1 / W(), ly + 1 / H(), S, visuals::madeAt(0, 0.45f), 1, "range shadow");
  expectText(l[5], "50 m", lx, ly, S, visuals::madeAt(0xFFFFFF, 0.6f), 1, "range");
  // The car is 10 m east and 20 m south: 10 / 50 = 0.2 to the right and 20 / 50 = 0.4 down, since
  // north is up.
  const float bx = r.cx + 0.2f * r.w / 2, by = r.cy + 0.4f * r.h / 2;
  expectRect(l[6], bx - 4 / W(), by - 2.4f / H(), 8 / W(), 4.8f / H(), visuals::atFactor(kCyan, 0.8f), 0.01f,
             "vehicle bar");
  const float dy = r.cy - 0.92f * r.h / 2;
  expectRect(l[7], r.cx - 2 / W(), dy - 2 / H(), 4 / W(), 4 / H(), 0x4A90FFFF, 0.01f, "ped at 46 m (48 m left out)");
  // Unlike peds, a waypoint out of range is not dropped but held at 0.94 of the way to the edge,
  // so its direction stays visible at 5000 m.
  const float wx = r.cx + 0.94f * r.w / 2;
  expectRect(l[8], wx - 4 / W(), r.cy - 4 / H(), 8 / W(), 8 / H(), 0x000000FF, 0.01f, "waypoint backing on the edge");
  expectRect(l[9], wx - 3 / W(), r.cy - 3 / H(), 6 / W(), 6 / H(), kYellow, 0.01f, "waypoint");
  // The rows widen downward from 2 px to 10 px, which makes a triangle pointing up.
  for (int i = 0; i <= 5; ++i) {
    const float half = (0.8f * i + 1) / W();
    expectRect(l[10 + i], r.cx - half, r.cy - 3 / H() + i / H(), 2 * half, 1 / H(), 0xFFFFFFFF, 0.01f,
               "marker row " + std::to_string(i));
  }
  // The camera looks west: the view dot 5 px left of the centre.
  expectRect(l[16], r.cx - 5 / W() - 1.5f / W(), r.cy - 1.5f / H(), 3 / W(), 3 / H(), 0xFFFFFFFF, 0.01f, "view dot");
}

TEST_F(Overlays, RadarTurnsWithTheCamera) {
  visuals::Settings& s = visuals::settings();
  s.radarRange = 0, s.radarRotate = true, s.radarPeds = true, s.radarVehicles = false, s.radarWaypoint = false;
  // The camera looks west: a ped 20 m west is ahead, one 20 m north to the right.
  const game::Entity west = spawn(entities::kPed, -20, 0), north = spawn(entities::kPed, 0, 20);
  visuals::peds() = {pedRecord(west, 0), pedRecord(north, 0)};
  const visuals::RadarRect r = visuals::radarRect();
  const DrawList l = shot([] { visuals::drawRadar(mine()); });
  // The range label is a single text here, because its shadow is drawn only with the outline on,
  // so the peds start at index 5. They keep the order of the list.
  ASSERT_EQ(l.size(), 4u + 1u + 2u + 6u) << "no view dot";
  expectRect(l[5], r.cx - 2 / W(), r.cy - 0.4f * r.h / 2 - 2 / H(), 4 / W(), 4 / H(), 0x4A90FFFF, 0.6f, "ahead: up");
  expectRect(l[6], r.cx + 0.4f * r.w / 2 - 2 / W(), r.cy - 2 / H(), 4 / W(), 4 / H(), 0x4A90FFFF, 0.6f,
             "north: right");
}

}  // namespace

// ---- info panel ----

namespace {

void heading(const game::Entity& e, float degrees) {
  entities::with({e.a, e.b}, [&](entities::State& s) { s.heading = degrees; });
}
// The reset comes first so that the lines are built from the current settings; otherwise a call
// within a tenth of a second of the last would return the kept ones.
std::vector<std::string> panel() {
  visuals::resetInfoForTests();
  return texts(shot([] { visuals::drawInfoPanel(mine(), me()); }));
}
// Takes the switch as a pointer to a member, so one helper can single out any line. With nullptr
// all seven stay off, which is the panel without content.
void onlyLine(bool visuals::Settings::*line) {
  visuals::Settings& s = visuals::settings();
  s.infoCoords = s.infoHeading = s.infoSpeed = s.infoTime = s.infoFps = s.infoWanted = s.infoCounts = false;
  if (line) s.*line = true;
}

// The game's headings turn to the left, so 90 is west and 270 east. Each point covers 45 degrees
// around it, and values outside 0 to 360 are brought back first: -28.6 becomes 331 and 405 becomes
// 45.
TEST_F(Overlays, InfoHeadingCompass) {
  onlyLine(&visuals::Settings::infoHeading);
  struct Case {
    float degrees;
    const char* line;
  } cases[] = {{0, "Heading 0° N"},     {22.4f, "Heading 22° N"}, {90, "Heading 90° W"},  {180, "Heading 180° S"},
               {270, "Heading 270° E"}, {359, "Heading 359° N"},  {-28.64789f, "Heading 331° NE"},
               {405, "Heading 45° NW"}};
  for (const Case& c : cases) {
    heading(me(), c.degrees);
    EXPECT_EQ(panel(), std::vector<std::string>{c.line}) << c.degrees;
  }
  heading(me(), 22.5f);
  const std::vector<std::string> l = panel();
  ASSERT_EQ(l.size(), 1u);
  // Only the ending is compared, which leaves open how 22.5 itself is rounded in the text.
  EXPECT_EQ(l[0].substr(l[0].size() - 3), " NW") << "22.5 is the first of NW";
}

TEST_F(Overlays, InfoSpeedOnFootAndInACar) {
  onlyLine(&visuals::Settings::infoSpeed);
  visuals::Settings& s = visuals::settings();
  // 20 m/s is 44.7 mph and 72 km/h. It stays set when the player gets into the car, so a panel
  // that still read the player would show 45 and not the car's 34.
  pedscombat::setSpeed(world::player(), 20.0f);
  s.infoUnits = 0;
  EXPECT_EQ(panel(), std::vector<std::string>{"Speed 45 mph"});
  s.infoUnits = 1;
  EXPECT_EQ(panel(), std::vector<std::string>{"Speed 72 km/h"});
  // In a car the car's speed: the stand-in's cars drift 0.5 m a frame, 15 m/s.
  car();
  set("drift", "0.5");
  s.infoUnits = 0;
  const std::vector<std::string> inCar = panel();
  set("drift", "0");
  EXPECT_EQ(inCar, std::vector<std::string>{"Speed 34 mph"});
  // Put back by hand, because a later case expects a speed of 0 and this fixture's own TearDown
  // does not touch it.
  pedscombat::setSpeed(world::player(), 0.0f);
}

// Experimental Options off: Only When Aiming and the Wanted Level line are
// left out (the crosshair shows without asking whether you aim, the panel
// has no Wanted line); on again, both are back.
TEST_F(Overlays, ExperimentalOptionsOffDrawWithoutTheExperimentalParts) {
  visuals::Settings& s = visuals::settings();
  s.chStyle = 0, s.chOutline = false, s.chAiming = true;
  set("free-aiming", "0");
  onlyLine(&visuals::Settings::infoFps);
  s.infoWanted = true;
  ui::experimentalOptions = false;
  // Both results are taken while the switch is off and compared once it is on again, so no
  // expectation runs with this global changed. The two settings stay true throughout, which shows
  // that the switch hides the parts without clearing the player's choices.
  const size_t offCross = shot([] { visuals::drawCrosshair(); }).size();
  const std::vector<std::string> offPanel = panel();
  ui::experimentalOptions = true;
  EXPECT_EQ(offCross, 1u) << "drawn as with Only When Aiming off";
  EXPECT_EQ(offPanel, std::vector<std::string>{"FPS 0"});
  EXPECT_TRUE(shot([] { visuals::drawCrosshair(); }).empty()) << "not aiming";
  EXPECT_EQ(panel(), (std::vector<std::string>{"FPS 0", "Wanted 0"}));
}

TEST_F(Overlays, InfoLinesInOrderAndThePanelsLayout) {
  visuals::Settings& s = visuals::settings();
  s.infoCoords = s.infoHeading = s.infoSpeed = s.infoTime = s.infoFps = s.infoWanted = s.infoCounts = true;
  s.infoPlace = 0, s.radar = false, s.opacity = 60, s.pedDist = 100, s.vehDist = 150;
  set("clock", "905");
  heading(me(), 90);
  place(me(), 12.3f, -3.5f, 7.0f);
  // The player stands in for every entity, since the counts go by the distances in the records.
  // With limits of 100 and 150 m, one ped of two and two vehicles of three count: 150 is still
  // inside, 151 is not.
  visuals::peds() = {pedRecord(me(), 2), pedRecord(me(), 2)};
  visuals::peds()[0].distance = 10, visuals::peds()[1].distance = 150;
  visuals::vehicles() = {{me(), 0, "", 20.0f}, {me(), 0, "", 150.0f}, {me(), 0, "", 151.0f}};
  visuals::resetInfoForTests();
  const DrawList l = shot([] { visuals::drawInfoPanel(mine(), me()); });
  const std::vector<std::string> want = {"X 12.3  Y -3.5  Z 7.0", "Heading 90° W", "Speed 0 mph", "Time 09:05",
                                         "FPS 0",                 "Wanted 0",      "Peds 1  Vehicles 2"};
  EXPECT_EQ(texts(l), want);
  ASSERT_EQ(l.size(), 2u + want.size());
  const float A = 16 / 9.0f, S = 0.0135f, L = S * 1.35f;
  // The width follows the longest line, the 21 characters of the coordinates, plus 20 px; the
  // height is seven lines plus 8 px. That is about 191 by 146 px on this window.
  const float pw = 20 / W() + 21 * S * 0.56f / A, ph = 7 * L + 8 / H();
  const float x = 1 - pw - 0.02f / A, y = 0.05f;
  expectRect(l[0], x, y, pw, ph, visuals::madeAt(0x0A0713, 0.6f * 0.78f), 0.01f, "background");
  expectRect(l[1], x, y, 2 / W(), ph, visuals::atFactor(ui::accentColor(), 0.6f), 0.01f, "accent bar");
  for (size_t i = 0; i < want.size(); ++i)
    expectText(l[2 + i], want[i], x + 10 / W(), y + 4 / H() + (i + 0.5f) * L, S, visuals::madeAt(0xFFFFFF, 0.6f), 0,
               "line " + std::to_string(i));
}

TEST_F(Overlays, InfoPlacesAndStacksWithTheRadarOnTheRight) {
  visuals::Settings& s = visuals::settings();
  onlyLine(&visuals::Settings::infoCoords);
  place(me(), 1.0f, 2.0f, 3.0f);
  const float A = 16 / 9.0f, S = 0.0135f, L = S * 1.35f;
  const float pw = 20 / W() + 19 * S * 0.56f / A, ph = L + 8 / H();  // "X 1.0  Y 2.0  Z 3.0"
  struct Case {
    int place;
    bool radar;
    int radarPlace;
    const char* what;
  } cases[] = {{0, false, 0, "top right"},           {1, false, 1, "bottom right"},
               {2, true, 0, "top centre"},           {3, true, 1, "bottom centre"},
               {0, true, 0, "under the radar"},      {1, true, 1, "over the radar"},
               {0, true, 2, "radar top left: own"},  {1, true, 0, "radar in the other corner"}};
  for (const Case& c : cases) {
    s.infoPlace = c.place, s.radar = c.radar, s.radarPlace = c.radarPlace, s.radarSize = 1;
    const visuals::RadarRect r = visuals::radarRect();
    float x = c.place >= 2 ? 0.5f - pw / 2 : 1 - pw - 0.02f / A;
    float y = c.place == 0 ? 0.05f : c.place == 1 ? 0.95f - ph : c.place == 2 ? 0.02f : 0.975f - ph;
    // The panel and the radar number their places differently from 2 on: 2 is the top centre for
    // the panel but the top left for the radar. So only 0 and 1 can share a corner, and there the
    // panel takes the radar's right edge and keeps 8 px away.
    if (c.radar && c.place == c.radarPlace && c.place <= 1) {
      x = r.x0 + r.w - pw;
      y = c.place == 0 ? r.y0 + r.h + 8 / H() : r.y0 - ph - 8 / H();
    }
    visuals::resetInfoForTests();
    const DrawList l = shot([] { visuals::drawInfoPanel(mine(), me()); });
    ASSERT_EQ(l.size(), 3u) << c.what;
    expectRect(l[0], x, y, pw, ph, visuals::madeAt(0x0A0713, 0.78f), 0.01f, c.what);
  }
}

TEST_F(Overlays, InfoRebuildsTenTimesASecondAndNothingWithoutLines) {
  visuals::Settings& s = visuals::settings();
  onlyLine(nullptr);
  EXPECT_TRUE(panel().empty()) << "every line off";
  s.infoTime = true;
  set("clock", "1230");
  EXPECT_EQ(panel(), std::vector<std::string>{"Time 12:30"});
  // A frame later (50 ms) the kept lines; within 0.1 s the new ones.
  s.infoFps = true;
  // The FPS line was switched on after the build, so the kept lines still show without it.
  EXPECT_EQ(texts(shot([] { visuals::drawInfoPanel(mine(), me()); })), std::vector<std::string>{"Time 12:30"});
  std::vector<std::string> l;
  // Stops at the first frame with two lines and allows two at most, so the case holds without
  // fixing on which of them the tenth of a second is over.
  for (int i = 0; i < 2 && l.size() != 2; ++i) l = texts(shot([] { visuals::drawInfoPanel(mine(), me()); }));
  EXPECT_EQ(l, (std::vector<std::string>{"Time 12:30", "FPS 0"}));
}

// ---- the draw step ----

TEST_F(Overlays, DrawOrderCleanRecordingAndOpacity) {
  visuals::Settings& s = visuals::settings();
  s.ped = s.veh = s.wp = s.radar = s.info = s.ch = true;
  s.chStyle = 0, s.chOutline = false, s.radarPlace = 2;
  spawn(entities::kPed, -10, 0);
  spawn(entities::kVehicle, -20, 6);
  waypointAt(mine().x - 40, mine().y, 0);
  // Here the lists are filled by the module's own tick and not by hand. The ticks have to come
  // before the draw, and the two checks after them make sure there is something to order.
  for (int i = 0; i < 215; ++i) onGame([] { visuals::tick(placesfx::now()); });
  ASSERT_FALSE(visuals::peds().empty());
  ASSERT_FALSE(visuals::vehicles().empty());
  DrawList l = shot([] { visuals::draw(); });
  ASSERT_GT(l.size(), 20u);
  const std::vector<std::string> t = texts(l);
  // The first text that starts with a prefix (the end when none does).
  auto at = [&](const std::string& prefix) {
    size_t i = 0;
    while (i < t.size() && t[i].rfind(prefix, 0) != 0) ++i;
    return i;
  };
  // A missing text comes back as the end of the list, so "less than" alone would accept a missing
  // last one. With the panel's line known to be there, the chain of comparisons also proves that
  // the waypoint and the radar label exist.
  ASSERT_LT(at("Ped  10 m"), t.size());
  ASSERT_LT(at("X "), t.size());
  EXPECT_LT(at("Ped  10 m"), at("Waypoint")) << "the ESP before the waypoint";
  EXPECT_LT(at("Waypoint"), at("100 m")) << "the waypoint before the radar";
  EXPECT_LT(at("100 m"), at("X ")) << "the radar before the panel";
  // The crosshair has no text to look up, so its place is checked as the last command, on top of
  // all the rest.
  expectRect(l.back(), 0.5f - 1.5f / W(), 0.5f - 1.5f / H(), 3 / W(), 3 / H(), kGreen, 0.01f, "the crosshair last");

  // Clean Recording with the menu closed hides everything, unless asked.
  app::cleanRecording = true;
  EXPECT_TRUE(shot([] { visuals::draw(); }).empty());
  s.showInClean = true;
  EXPECT_EQ(shot([] { visuals::draw(); }).size(), l.size());
  app::cleanRecording = false;

  s.opacity = 20;
  l = shot([] { visuals::draw(); });
  ASSERT_GT(l.size(), 20u);
  // 20 % of 255 is 51, the most any command may have: the setting has to reach every part,
  // including the backings and the panel.
  for (const DrawCommand& c : l) EXPECT_LE(c.rgba & 0xFF, 51u) << narrow(c.text);
}

}  // namespace
