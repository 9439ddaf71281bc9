// The Ped and Vehicle ESP: boxes, labels, health bars, tracers and head dots
// over the nearest peds and vehicles of the last scan, edge markers toward
// hostile peds off screen, and the drawing pieces the other overlays share.
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/format.h"
#include "core/i18n.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "ui/draw.h"
#include "ui/tick.h"

namespace visuals {

namespace {
// Text heights as fractions of the screen height, picked by the text size setting through
// textSize.
constexpr float kTextSizes[3] = {0.0115f, 0.0135f, 0.016f};

struct Box {
  float length, width, height;
};
// Rough sizes in metres, as length, width and height, indexed by the category that
// vehicleCategoryOf gives: 0 for the plain car up to 5 for trailers and trains.
constexpr Box kVehicleBoxes[6] = {{4.6f, 2.0f, 1.5f}, {2.2f, 0.8f, 1.3f}, {12.0f, 11.0f, 4.0f},
                                  {7.0f, 2.6f, 2.2f}, {5.4f, 2.2f, 2.2f}, {9.0f, 2.6f, 3.6f}};

// Clamps the factor to 0..1 before scaling, so a factor outside that range can't overflow the
// alpha byte and spill into the colour. A factor of 0.45 on 255 gives 115.
uint32_t alphaOf(float f, uint32_t alpha) {
  const float c = std::max(0.0f, std::min(f, 1.0f));
  return (uint32_t)std::lround(c * (float)alpha);
}

float distance3(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Joins the opacity setting, in percent, with the distance fade. At opacity 80 and half the limit
// the fade is 0.75, so the factor is 0.6.
float factorAt(float metres, float limit) { return (float)settings().opacity / 100.0f * fadeAt(metres, limit); }

// Screen heights run from 0 at the top to 1 at the bottom: 1 starts tracers in the middle, 2 at
// the top, and any other value at the bottom.
float tracerOriginY() {
  const int32_t from = settings().tracerFrom;
  return from == 1 ? 0.5f : from == 2 ? 0.0f : 1.0f;
}

// The four bars of a full box, or the eight arms of the corners.
void drawShape(float x, float y, float w, float h, float tx, float ty, uint32_t colour, bool corners) {
  if (!corners) {
    ui::drawRect(x, y, w, ty, colour);
    ui::drawRect(x, y + h - ty, w, ty, colour);
    ui::drawRect(x, y, tx, h, colour);
    ui::drawRect(x + w - tx, y, tx, h, colour);
    return;
  }
  // Each corner arm spans 28% of the width or 22% of the height, which leaves the middle of every
  // side open.
  const float aw = w * 0.28f, ah = h * 0.22f;
  ui::drawRect(x, y, aw, ty, colour);
  ui::drawRect(x, y, tx, ah, colour);
  ui::drawRect(x + w - aw, y, aw, ty, colour);
  ui::drawRect(x + w - tx, y, tx, ah, colour);
  ui::drawRect(x, y + h - ty, aw, ty, colour);
  ui::drawRect(x, y + h - ah, tx, ah, colour);
  ui::drawRect(x + w - aw, y + h - ty, aw, ty, colour);
  ui::drawRect(x + w - tx, y + h - ah, tx, ah, colour);
}
}  // namespace

// Colours here hold their alpha in the lowest byte. This one scales the alpha the colour already
// has, while madeAt shifts a bare RGB up by eight bits and adds a fresh alpha.
uint32_t atFactor(uint32_t colour, float f) { return ui::withAlpha(colour, alphaOf(f, colour & 0xFFu)); }
uint32_t madeAt(uint32_t rgb, float f) { return (rgb << 8) | alphaOf(f, 255); }

// With a limit of 100 m, 50 m gives 0.725, rounded to 12/16 = 0.75, and 100 m gives 7/16. Rounding
// to steps means small movements mostly leave the alpha unchanged. A limit of zero or less turns
// the fade off and avoids the division.
float fadeAt(float metres, float limit) {
  if (!settings().fade || limit <= 0.0f) return 1.0f;
  return std::round((1.0f - metres * 0.55f / limit) * 16.0f) / 16.0f;
}

float textSize() { return kTextSizes[std::max(0, std::min(settings().textSize, 2))]; }

// The keys stand in category order, the same order as the labels in pedTypeLabel; a new category
// has to be added to both, along with the range checks.
uint32_t pedColour(const PedRecord& r) {
  const Settings& s = settings();
  if (r.hostile) return paletteColor(s.colHostile);
  const int32_t keys[7] = {s.colPolice, s.colGangs,  s.colCivilians, s.colAnimals,
                           s.colStory,  s.colOther, s.colBodyguards};
  return paletteColor(r.category >= 0 && r.category <= 6 ? keys[r.category] : s.colOther);
}

void drawBox(float x, float y, float w, float h, uint32_t colour, float factor, bool corners) {
  const float tx = ui::pxToX((float)settings().thickness), ty = ui::pxToY((float)settings().thickness);
  // The dark shape goes first, since the coloured one is painted over it. It starts one pixel
  // further out and its bars are two pixels thicker, so a full box shows a dark pixel on both
  // sides of every bar.
  if (settings().outline)
    drawShape(x - ui::pxToX(1), y - ui::pxToY(1), w + ui::pxToX(2), h + ui::pxToY(2), tx + ui::pxToX(2),
              ty + ui::pxToY(2), madeAt(0x000000, factor * 0.6f), corners);
  drawShape(x, y, w, h, tx, ty, atFactor(colour, factor), corners);
}

void drawDottedLine(float x0, float y0, float x1, float y1, uint32_t colour, float factor) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The length is measured in pixels, because a step in x and a step in y cover different
  // fractions of the screen.
  const float px = dx / ui::pxToX(1), py = dy / ui::pxToY(1);
  const float length = std::sqrt(px * px + py * py);
  // Aims at one step per 16 pixels, held between 2 and 24 steps. A 200 pixel line gets 12 steps
  // and so 13 dots, both ends included; past 384 pixels the dots spread out instead of growing in
  // number.
  const int n = std::max(2, std::min((int)(length * 0.0625f), 24));
  const float size = (float)settings().thickness + 1.0f;
  const float w = ui::pxToX(size), h = ui::pxToY(size);
  const uint32_t c = atFactor(colour, factor);
  for (int i = 0; i <= n; ++i)
    ui::drawRect(x0 + dx * (float)i / (float)n - w / 2, y0 + dy * (float)i / (float)n - h / 2, w, h, c);
}

// Draws a dark backing 5 pixels wide, left of the box, and a 3 pixel fill inside it. A maximum
// below 1 draws nothing, which also keeps the division valid.
void drawHealthBar(float left, float top, float height, int health, int maxHealth, float factor) {
  if (maxHealth < 1) return;
  const float ratio = std::max(0.0f, std::min((float)health / (float)maxHealth, 1.0f));
  ui::drawRect(left - ui::pxToX(8), top - ui::pxToY(1), ui::pxToX(5), height + ui::pxToY(2),
               madeAt(0x000000, factor * 0.7f));
  // Green above 60%, yellow above 30%, red from there down: 100 of 200 is 0.5 and shows yellow.
  const uint32_t rgb = ratio > 0.6f ? 0x4CE06A : ratio > 0.3f ? 0xFFE14A : 0xFF4848;
  // The fill stands on the bottom edge and shrinks downward. At a ratio of 0.25 it begins three
  // quarters of the way down and covers the last quarter.
  ui::drawRect(left - ui::pxToX(7), top + (1.0f - ratio) * height, ui::pxToX(3), ratio * height, madeAt(rgb, factor));
}

void drawLabel(const std::string& text, float x, float y, uint32_t colour, float factor) {
  if (text.empty()) return;
  const float size = textSize();
  if (settings().outline)
    ui::drawText(text, x + ui::pxToX(1), y + ui::pxToY(1), size, madeAt(0x000000, factor * 0.75f), 1);
  ui::drawText(text, x, y, size, atFactor(colour, factor), 1);
}

std::string distanceText(float metres) {
  if (metres < 1000.0f) return util::format("%.0f m", metres);
  return util::format("%.1f km", metres / 1000.0f);
}

// Places a square on an ellipse around the screen centre, in the target's direction as seen from
// the camera. Height plays no part, only the flat bearing.
void drawOffscreenMarker(const engine::Vector3& target, uint32_t colour, float factor, const std::string& label) {
  const engine::Vector3 cam = engine::renderedCamCoord();
  const float yaw = engine::renderedCamYaw();
  const float dx = target.x - cam.x, dy = target.y - cam.y;
  // Turns the flat offset into the camera's own axes, with yaw in radians. At yaw 0, +y is ahead
  // and +x is right.
  const float right = std::sin(yaw) * dy + std::cos(yaw) * dx;
  const float ahead = std::cos(yaw) * dy - std::sin(yaw) * dx;
  const float angle = std::atan2(right, ahead);
  // Straight ahead lands at the top and behind at the bottom. A target directly to the right has
  // an angle of a quarter turn, giving x 0.94 and y 0.5.
  const float mx = 0.5f + std::sin(angle) * 0.44f, my = 0.5f - std::cos(angle) * 0.4f;
  ui::drawRect(mx - ui::pxToX(5.5f), my - ui::pxToY(5.5f), ui::pxToX(11), ui::pxToY(11),
               madeAt(0x000000, factor * 0.7f));
  ui::drawRect(mx - ui::pxToX(4.5f), my - ui::pxToY(4.5f), ui::pxToX(9), ui::pxToY(9), atFactor(colour, factor));
  if (!label.empty()) drawLabel(label, mx, my + ui::pxToY(9) + textSize() * 0.6f, colour, factor);
}

void drawPedEsp(const engine::Vector3& playerPos) {
  const Settings& s = settings();
  const float limit = (float)s.pedDist, size = textSize();
  int drawn = 0;
  for (const PedRecord& r : peds()) {
    // The limit counts peds within range, including those that turn out to be off screen, and the
    // walk follows the order of the list.
    if (drawn >= s.pedMax) break;
    if (!engine::entityExists(r.entity)) continue;
    const engine::Vector3 p = engine::entityCoords(r.entity);
    const float d = distance3(playerPos, p);
    if (d > limit) continue;
    ++drawn;
    const uint32_t colour = pedColour(r);
    const float f = factorAt(d, limit);
    float hx, hy, fx, fy;
    // Head and feet are taken at fixed offsets from the ped's position, 0.85 m above and 1 m
    // below. Both must project, because the box height is the gap between them.
    const bool head = engine::worldToScreen({p.x, p.y, p.z + 0.85f}, &hx, &hy);
    const bool feet = engine::worldToScreen({p.x, p.y, p.z - 1.0f}, &fx, &fy);
    if (!head || !feet) {
      if (s.pedArrows && r.hostile) drawOffscreenMarker(p, colour, f, distanceText(d));
      continue;
    }
    // At least six pixels, so a far ped, or one seen from straight above, still gets a visible box
    // with a positive height.
    const float h = std::max(fy - hy, ui::pxToY(6));
    // Dividing by the aspect turns a fraction of the height into one of the width. At 1920x1080 a
    // box 0.2 high is 216 pixels, and its width comes to about 91, which is 0.42 of that.
    const float w = h * 0.42f / ui::aspect();
    const float cx = (hx + fx) / 2, left = cx - w / 2, top = hy;
    if (s.pedBox != 0) drawBox(left, top, w, h, colour, f, s.pedBox == 2);
    if (s.pedHealth)
      drawHealthBar(left, top, h, engine::entityHealth(r.entity), engine::entityMaxHealth(r.entity), f);
    if (s.pedHead)
      ui::drawRect(hx - ui::pxToX(2), hy + h * 0.06f - ui::pxToY(2), ui::pxToX(4), ui::pxToY(4), atFactor(colour, f));
    // A tracer from the top of the screen ends at the head and the others end at the feet, so the
    // line doesn't cross the body.
    if (s.pedTracer) drawDottedLine(0.5f, tracerOriginY(), cx, s.tracerFrom == 2 ? hy : fy, colour, f * 0.8f);
    const float line = size * 1.15f;
    // The type and distance line sits just above the box. The name goes one row higher, or takes
    // this row when that line is empty.
    float y = top - 0.6f * line;
    std::string text;
    if (s.pedType) {
      const std::string type = i18n::tr(pedTypeLabel(r.category));
      text = r.hostile ? util::format("%s (hostile)", type.c_str()) : type;
    }
    if (s.pedDistance) {
      if (!text.empty()) text += "  ";
      text += distanceText(d);
    }
    if (!text.empty()) {
      drawLabel(text, left + w / 2, y, colour, f);
      y -= line;
    }
    if (s.pedName && !r.name.empty()) drawLabel(r.name, left + w / 2, y, colour, f);
  }
}

void drawVehicleEsp(const engine::Vector3& playerPos) {
  const Settings& s = settings();
  const uint32_t colour = paletteColor(s.colVehicles);
  const float limit = (float)s.vehDist;
  int drawn = 0;
  for (const VehicleRecord& r : vehicles()) {
    if (drawn >= s.vehMax) break;
    if (!engine::entityExists(r.entity)) continue;
    const engine::Vector3 p = engine::entityCoords(r.entity);
    const float d = distance3(playerPos, p);
    if (d > limit) continue;
    ++drawn;
    const float f = factorAt(d, limit);
    // The game gives the heading in degrees.
    const float heading = engine::entityHeading(r.entity) * 0.017453292f;
    const float sn = std::sin(heading), cs = std::cos(heading);
    const Box& box = kVehicleBoxes[r.category >= 0 && r.category <= 5 ? r.category : 0];
    // The bounds start inverted, with each minimum above its maximum, so the projected corners
    // pull them in to the real extent.
    float minX = 2, minY = 2, maxX = -1, maxY = -1;
    int onScreen = 0;
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i choose the end, side and height, which yields all eight corners.
      // The box reaches 0.6 m below the vehicle's position and the rest of its height above it.
      const float a = (i & 1 ? 0.5f : -0.5f) * box.length, b = (i & 2 ? 0.5f : -0.5f) * box.width;
      const float z = i & 4 ? box.height - 0.6f : -0.6f;
      float sx, sy;
      // Turns the corner by the heading: at 0 the length runs along +y, and at 90 degrees along
      // -x. A corner that doesn't project is left out of the bounds.
      if (!engine::worldToScreen({p.x - a * sn + b * cs, p.y + a * cs + b * sn, p.z + z}, &sx, &sy)) continue;
      ++onScreen;
      minX = std::min(minX, sx), maxX = std::max(maxX, sx);
      minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    }
    // With fewer than four corners the rectangle would tell little about the vehicle, so nothing
    // is drawn. It has already been counted toward vehMax.
    if (onScreen < 4) continue;
    if (s.vehBox != 0) drawBox(minX, minY, maxX - minX, maxY - minY, colour, f, s.vehBox == 2);
    if (s.vehHealth)
      drawHealthBar(minX, minY, maxY - minY, engine::entityHealth(r.entity), engine::entityMaxHealth(r.entity), f);
    if (s.vehTracer)
      drawDottedLine(0.5f, tracerOriginY(), (minX + maxX) / 2, s.tracerFrom == 2 ? minY : maxY, colour, f * 0.8f);
    std::string text = s.vehName ? r.name : std::string();
    if (s.vehDistance) {
      if (!text.empty()) text += "  ";
      text += distanceText(d);
    }
    if (!text.empty()) drawLabel(text, (minX + maxX) / 2, minY - textSize() * 0.7f, colour, f);
  }
}

}  // namespace visuals
