// The waypoint marker in the world (or at the screen edge) and the menu's own
// crosshair in the middle of the screen.
#include <cmath>
#include <cstdlib>

#include "core/engine.h"
#include "core/i18n.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "ui/draw.h"
#include "ui/menu.h"

namespace visuals {

// Draws the marker at the waypoint's place in the world when that projects, and otherwise an edge
// marker if wpArrow allows it. Without a waypoint it draws nothing.
void drawWaypoint(const engine::Vector3& playerPos) {
  const Settings& s = settings();
  engine::Vector3 wp;
  if (!engine::waypointCoords(&wp)) return;
  // A height of exactly 0 is taken as unknown and replaced by the player's, so the marker appears
  // at about the player's level.
  if (wp.z == 0.0f) wp.z = playerPos.z;
  const float dx = wp.x - playerPos.x, dy = wp.y - playerPos.y;
  // Flat distance only, so a difference in height, known or filled in, doesn't change the number
  // shown.
  const float d = std::sqrt(dx * dx + dy * dy);
  const uint32_t colour = paletteColor(s.colWaypoint);
  const float f = (float)s.opacity / 100.0f;
  float sx, sy;
  if (engine::worldToScreen({wp.x, wp.y, wp.z + 2.0f}, &sx, &sy)) {
    const uint32_t fill = atFactor(colour, f), edge = madeAt(0x000000, f);
    // Builds a diamond from 15 rows one pixel high. The half width is 8 minus the row's distance
    // from the middle: 1 pixel at the tips and 8 at the centre. Only the two tip rows take the
    // dark edge colour.
    for (int i = -7; i <= 7; ++i) {
      const float half = ui::pxToX((float)(8 - std::abs(i)));
      ui::drawRect(sx - half, sy + ui::pxToY((float)i), 2 * half, ui::pxToY(1), i == -7 || i == 7 ? edge : fill);
    }
    drawLabel(i18n::tr("Waypoint"), sx, sy - ui::pxToY(16), colour, f);
    if (s.wpDistance) drawLabel(distanceText(d), sx, sy + ui::pxToY(18), colour, f);
    return;
  }
  if (!s.wpArrow) return;
  std::string label = i18n::tr("Waypoint");
  if (s.wpDistance) label += " " + distanceText(d);
  drawOffscreenMarker(wp, colour, f, label);
}

namespace {
// Set by drawCrosshair before it draws any part and read by drawCrosshairPart, which therefore
// depends on that order.
uint32_t g_partColour = 0, g_outlineColour = 0;
bool g_partOutline = false;
}  // namespace

// Takes pixel offsets from the screen centre, negative being left or up. The outline is a
// rectangle one pixel larger on each side, drawn first so that the part covers its middle.
void drawCrosshairPart(float x, float y, float w, float h) {
  const float cx = 0.5f, cy = 0.5f;
  if (g_partOutline)
    ui::drawRect(cx + ui::pxToX(x - 1), cy + ui::pxToY(y - 1), ui::pxToX(w + 2), ui::pxToY(h + 2), g_outlineColour);
  ui::drawRect(cx + ui::pxToX(x), cy + ui::pxToY(y), ui::pxToX(w), ui::pxToY(h), g_partColour);
}

void drawCrosshair() {
  const Settings& s = settings();
  // Only When Aiming is experimental: with Experimental Options off the
  // crosshair shows without asking.
  if (s.chAiming && ui::experimentalOptions && !engine::playerIsFreeAiming()) return;
  const float op = (float)s.opacity / 100.0f;
  g_partColour = atFactor(paletteColor(s.colCrosshair), op);
  g_outlineColour = madeAt(0x000000, op * 0.75f);
  g_partOutline = s.chOutline;
  const float T = (float)s.chThick, S = (float)s.chSize, G = (float)s.chGap;
  const int32_t style = s.chStyle;
  // Styles 1 to 3 have arms that begin G pixels from the centre and run S pixels outward. With a
  // gap of 4 and a size of 6 the left arm spans -10 to -4 and the right one 4 to 10.
  if (style >= 1 && style <= 3) {
    drawCrosshairPart(-G - S, -T / 2, S, T);
    drawCrosshairPart(G, -T / 2, S, T);
    drawCrosshairPart(-T / 2, G, T, S);
    // Style 3 leaves out the upper arm, which makes a T shape.
    if (style != 3) drawCrosshairPart(-T / 2, -G - S, T, S);
  }
  // Style 0 is the dot alone and 2 adds it to the arms. Its side is T + 1, so a thickness of 2
  // gives 3 pixels, from -1.5 to 1.5.
  if (style == 0 || style == 2) drawCrosshairPart(-T / 2 - 0.5f, -T / 2 - 0.5f, T + 1, T + 1);
  if (style == 4) {
    // Style 4 is a hollow square whose outer edge lies where the arms would end; its bars grow
    // inward from there.
    const float R = G + S;
    drawCrosshairPart(-R, -R, 2 * R, T);
    drawCrosshairPart(-R, R - T, 2 * R, T);
    drawCrosshairPart(-R, -R, T, 2 * R);
    drawCrosshairPart(R - T, -R, T, 2 * R);
  }
}

}  // namespace visuals
