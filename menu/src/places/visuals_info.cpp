// The info panel: position, heading and compass, speed, game clock, frame
// rate, wanted level and nearby counts, rebuilt ten times a second and
// stacked with the radar when they share a right-hand corner.
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/text.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace visuals {

namespace {
// The finished lines, kept between rebuilds so that drawInfoPanel can draw every frame without
// asking the game again.
std::vector<std::string> g_lines;
double g_built = -1.0;

// Runs through west before east because the heading grows counter-clockwise: 90 is west.
const char* const kCompass[8] = {"N", "NW", "W", "SW", "S", "SE", "E", "NE"};

void rebuild(const engine::Vector3& pos, const Entity& player) {
  const Settings& s = settings();
  g_lines.clear();
  if (s.infoCoords) g_lines.push_back(util::format("X %.1f  Y %.1f  Z %.1f", pos.x, pos.y, pos.z));
  if (s.infoHeading) {
    // The game gives the heading in degrees.
    float deg = std::fmod(engine::entityHeading(player), 360.0f);
    // fmod keeps the sign of its input, so -90 stays negative until a full turn is added and it
    // becomes 270.
    if (deg < 0.0f) deg += 360.0f;
    // Adding half a sector centres each name on its direction. A heading of 350 becomes 12.5 and
    // gives N, while 30 becomes 52.5 and gives NW.
    const int sector = (int)(std::fmod(deg + 22.5f, 360.0f) / 45.0f) % 8;
    g_lines.push_back(util::format("%s %.0f° %s", i18n::tr("Heading").c_str(), deg, i18n::tr(kCompass[sector]).c_str()));
  }
  if (s.infoSpeed) {
    const Entity vehicle = engine::playerVehicle();
    // Takes the vehicle's speed while the player has one, otherwise the player's own. Speeds come
    // in metres per second: 20 shows as 72 km/h or 45 mph.
    const float mps = engine::entitySpeed(vehicle.zero() ? player : vehicle);
    const bool kmh = s.infoUnits == 1;
    g_lines.push_back(util::format("%s %.0f %s", i18n::tr("Speed").c_str(), mps * (kmh ? 3.6f : 2.2369363f),
                                   i18n::tr(kmh ? "km/h" : "mph").c_str()));
  }
  if (s.infoTime) {
    int hours = 0, minutes = 0;
    engine::clockTime(&hours, &minutes);
    g_lines.push_back(util::format("%s %02d:%02d", i18n::tr("Time").c_str(), hours, minutes));
  }
  if (s.infoFps) g_lines.push_back(util::format("%s %.0f", i18n::tr("FPS").c_str(), fps()));
  if (s.infoWanted && ui::experimentalOptions) g_lines.push_back(util::format("%s %d", i18n::tr("Wanted").c_str(), engine::wantedLevel()));
  if (s.infoCounts) {
    int pedCount = 0, vehicleCount = 0;
    // Uses the distance stored in the records, so the counts follow the ESP's distance limits but
    // not its pedMax and vehMax.
    for (const PedRecord& r : peds()) pedCount += r.distance <= (float)s.pedDist;
    for (const VehicleRecord& r : vehicles()) vehicleCount += r.distance <= (float)s.vehDist;
    g_lines.push_back(util::format("Peds %d  Vehicles %d", pedCount, vehicleCount));
  }
}
}  // namespace

const std::vector<std::string>& infoLines() { return g_lines; }

void resetInfoForTests() {
  g_lines.clear();
  g_built = -1.0;
}

void drawInfoPanel(const engine::Vector3& playerPos, const Entity& player) {
  const Settings& s = settings();
  const double now = clockNow();
  // The second test covers a clock that has moved backwards, as when a test sets one; without it
  // the old lines would stay until the clock caught up.
  if (now - g_built >= 0.1 || now < g_built) {
    g_built = now;
    rebuild(playerPos, player);
  }
  if (g_lines.empty()) return;
  const float A = ui::aspect(), S = textSize(), L = S * 1.35f, pad = ui::pxToY(8);
  size_t longest = 0;
  for (const std::string& line : g_lines) longest = std::max(longest, util::utf8Length(line));
  // The width is an estimate from the longest line, at 0.56 of the text size per character.
  // Counting characters instead of bytes keeps signs such as ° from widening it.
  const float pw = ui::pxToX(20) + (float)longest * S * 0.56f / A, ph = (float)g_lines.size() * L + pad;
  const int32_t place = s.infoPlace;
  // Places 0 and 1 are the right-hand top and bottom corners, 2 is the top centre and the rest the
  // bottom centre. The bottom places subtract the height, so the panel grows upward.
  float x = place >= 2 ? 0.5f - pw / 2 : 1.0f - pw - 0.02f / A;
  float y = place == 0 ? 0.05f : place == 1 ? 0.95f - ph : place == 2 ? 0.02f : 0.975f - ph;
  // When the radar holds the same corner, the panel lines up with its right edge and moves 8
  // pixels below it at the top, or above it at the bottom.
  if (s.radar && place <= 1 && place == s.radarPlace) {
    const RadarRect r = radarRect();
    x = r.x0 + r.w - pw;
    y = place == 0 ? r.y0 + r.h + ui::pxToY(8) : r.y0 - ph - ui::pxToY(8);
  }
  const float op = (float)s.opacity / 100.0f;
  ui::drawRect(x, y, pw, ph, madeAt(0x0A0713, op * 0.78f));
  ui::drawRect(x, y, ui::pxToX(2), ph, atFactor(ui::accentColor(), op));
  const uint32_t white = madeAt(0xFFFFFF, op);
  for (size_t i = 0; i < g_lines.size(); ++i)
    ui::drawText(g_lines[i], x + ui::pxToX(10), y + ui::pxToY(4) + ((float)i + 0.5f) * L, S, white, 0);
}

}  // namespace visuals
