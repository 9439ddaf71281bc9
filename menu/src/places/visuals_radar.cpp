// The menu's own square radar in a corner: the scan's peds and vehicles, the
// waypoint held on the edge, the player's marker, turning with the camera or
// north up.
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/i18n.h"
#include "core/text.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "ui/draw.h"
#include "ui/tick.h"

namespace visuals {

namespace {
// Draws the radar for one frame, in screen fractions where 1 is the full width or height.
// radarRect places the square, and drawRadar paints it from back to front: background, range text,
// vehicles, peds, waypoint, player marker. Placer turns world positions into radar units centred
// on the player, then into screen positions. Peds and vehicles beyond the edge are dropped, while
// the waypoint is pulled back to it.
constexpr float kRadarSizes[3] = {0.16f, 0.21f, 0.27f};
const char* const kRangeNames[4] = {"50 m", "100 m", "200 m", "400 m"};
// In radar units, where 1 is the frame: at the 100 m range, things more than 94 m off along either
// radar axis count as outside.
constexpr float kEdge = 0.94f;

// Filled by position in drawRadar, so the order of the members matters.
struct Placer {
  RadarRect r;
  engine::Vector3 centre;
  float range, cs, sn;
  // Radar units: 1 is the half-size.
  void toRadar(const engine::Vector3& q, float* up, float* right) const {
    // Height is ignored. With yaw 0, range 100 and a point 30 east and 40 north, up is 0.4 and
    // right is 0.3.
    const float dx = q.x - centre.x, dy = q.y - centre.y;
    *up = (dy * cs - dx * sn) / range;
    *right = (dy * sn + dx * cs) / range;
  }
  float screenX(float right) const { return r.cx + right * r.w / 2; }
  float screenY(float up) const { return r.cy - up * r.h / 2; }
};
bool outside(float up, float right) { return std::max(std::fabs(up), std::fabs(right)) > kEdge; }
}  // namespace

RadarRect radarRect() {
  const Settings& s = settings();
  const float A = ui::aspect();
  // Dividing by the aspect makes it square in pixels: 0.21 high is about 0.118 wide at 16:9.
  const float h = kRadarSizes[std::max(0, std::min(s.radarSize, 2))], w = h / A;
  const int32_t place = s.radarPlace;
  const float x0 = place == 2 || place == 3 ? 0.02f / A : 1.0f - w - 0.02f / A;
  const float y0 = place == 1 || place == 3 ? 0.95f - h : 0.05f;
  return {x0, y0, w, h, x0 + w / 2, y0 + h / 2};
}

void drawRadar(const engine::Vector3& playerPos) {
  const Settings& s = settings();
  const float op = (float)s.opacity / 100.0f, A = ui::aspect();
  const uint32_t frame = paletteColor(s.colRadar);
  const RadarRect r = radarRect();
  ui::drawRect(r.x0, r.y0, r.w, r.h, madeAt(0x0A0713, op * 0.78f));
  ui::drawRect(r.x0, r.y0, r.w, ui::pxToY(2), atFactor(frame, op));
  const uint32_t cross = madeAt(0xFFFFFF, op * 0.1f);
  ui::drawRect(r.x0, r.cy, r.w, ui::pxToY(1), cross);
  ui::drawRect(r.cx, r.y0, ui::pxToX(1), r.h, cross);

  const int32_t rangeIndex = std::max(0, std::min(s.radarRange, 3));
  const std::string name = i18n::tr(kRangeNames[rangeIndex]);
  const float size = textSize();
  // Counts characters and not bytes, so translated text isn't measured too wide.
  const float width = (float)util::utf8Length(name) * size * 0.56f / A;
  const float lx = r.x0 + r.w - width / 2 - ui::pxToX(6), ly = r.y0 + r.h - size * 0.8f;
  if (s.outline) ui::drawText(name, lx + ui::pxToX(1), ly + ui::pxToY(1), size, madeAt(0x000000, op * 0.6f * 0.75f), 1);
  ui::drawText(name, lx, ly, size, madeAt(0xFFFFFF, op * 0.6f), 1);

  const float camYaw = engine::renderedCamYaw();
  const float yaw = s.radarRotate ? camYaw : 0.0f;
  const Placer at{r, playerPos, (float)RANGES[rangeIndex], std::cos(yaw), std::sin(yaw)};
  float up, right;
  if (s.radarVehicles) {
    const uint32_t colour = atFactor(paletteColor(s.colVehicles), op * 0.8f);
    for (const VehicleRecord& v : vehicles()) {
      // The list comes from a scan, so an entity may be gone by now; its position is read afresh
      // on each draw.
      if (!engine::entityExists(v.entity)) continue;
      at.toRadar(engine::entityCoords(v.entity), &up, &right);
      if (outside(up, right)) continue;
      const float sx = at.screenX(right), sy = at.screenY(up);
      ui::drawRect(sx - ui::pxToX(4), sy - ui::pxToY(2.4f), ui::pxToX(8), ui::pxToY(4.8f), colour);
    }
  }
  if (s.radarPeds) {
    for (const PedRecord& p : peds()) {
      if (!engine::entityExists(p.entity)) continue;
      at.toRadar(engine::entityCoords(p.entity), &up, &right);
      if (outside(up, right)) continue;
      const float sx = at.screenX(right), sy = at.screenY(up);
      ui::drawRect(sx - ui::pxToX(2), sy - ui::pxToY(2), ui::pxToX(4), ui::pxToY(4), atFactor(pedColour(p), op));
    }
  }
  engine::Vector3 wp;
  if (s.radarWaypoint && engine::waypointCoords(&wp)) {
    at.toRadar(wp, &up, &right);
    const float most = std::max(std::fabs(up), std::fabs(right));
    if (most > kEdge) {
      // Both get the same factor, which keeps the direction: 1.88 and 0.47 become 0.94 and 0.235.
      up *= kEdge / most;
      right *= kEdge / most;
    }
    const float sx = at.screenX(right), sy = at.screenY(up);
    ui::drawRect(sx - ui::pxToX(4), sy - ui::pxToY(4), ui::pxToX(8), ui::pxToY(8), madeAt(0x000000, op));
    ui::drawRect(sx - ui::pxToX(3), sy - ui::pxToY(3), ui::pxToX(6), ui::pxToY(6),
                 atFactor(paletteColor(s.colWaypoint), op));
  }
  const uint32_t marker = atFactor(frame, op);
  for (int i = 0; i <= 5; ++i) {
    // Six rows widen from 2 to 10 pixels, forming an arrowhead that points up.
    const float half = ui::pxToX(0.8f * (float)i + 1.0f);
    ui::drawRect(r.cx - half, r.cy - ui::pxToY(3) + ui::pxToY((float)i), 2 * half, ui::pxToY(1), marker);
  }
  // With north up, the marker can't show where the camera looks, so a dot 5 pixels out does: yaw 0
  // puts it above, a quarter turn to the left.
  if (!s.radarRotate) {
    const float vx = r.cx - ui::pxToX(5) * std::sin(camYaw), vy = r.cy - ui::pxToY(5) * std::cos(camYaw);
    ui::drawRect(vx - ui::pxToX(1.5f), vy - ui::pxToY(1.5f), ui::pxToX(3), ui::pxToY(3), madeAt(0xFFFFFF, op));
  }
}

}  // namespace visuals
