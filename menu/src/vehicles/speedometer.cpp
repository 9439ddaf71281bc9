// The speedometer: the game's speed reading checked against the speed
// measured from the vehicle's positions over the last half second, the box
// on screen, its page and its three keys of settings.ini.
#include "vehicles/speedometer.h"

#include <cmath>

#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "services/settings.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/overlaywindow.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace speedometer {

namespace {
// Room for the half-second window at high frame rates: at 240 frames a second it takes about 121
// samples.
constexpr size_t kRing = 128;
constexpr uint64_t kSpeed = 0x5ACC207E04945AEFull;  // GET_ENTITY_SPEED
// option is the spelling in settings.ini and in the texts, label the one drawn in the box. factor
// converts from m/s, in which every speed here is kept.
struct Unit {
  const char* option;
  const char* label;
  float factor;
  const char* peakFormat;
};
// The order is the meaning of Settings::unit and must match the Units list in registerPage;
// peakText also relies on 2 being m/s.
const Unit kUnits[3] = {{"mph", "MPH", 2.2369363f, "%.0f"}, {"km/h", "KM/H", 3.6f, "%.0f"}, {"m/s", "M/S", 1.0f, "%.1f"}};

Settings g_settings;
Reading g_r;
Sample g_samples[kRing];
// g_head is the slot written next, and g_count says how many samples before it are valid. Setting
// g_count to 0 is therefore enough to empty the ring.
size_t g_head = 0, g_count = 0;
// g_suspectSince is 0 while the game's reading is believed, otherwise the time the doubt began.
double g_lastTick = 0, g_suspectSince = 0;
double g_checkTime = 0, g_checkGameSum = 0, g_checkMeasuredSum = 0;
std::string g_speedText, g_peakText;
// Negative means nothing has been formatted yet, which makes the next draw() format at once.
double g_formattedAt = -1;
int32_t g_page = -1;

// An index outside the table falls back to mph, so callers can use the result without a check.
const Unit& unit() { return kUnits[g_settings.unit >= 0 && g_settings.unit < 3 ? g_settings.unit : 0]; }
// The sample i places back from the newest (0 the newest).
const Sample& back(size_t i) { return g_samples[(g_head + kRing - 1 - i) % kRing]; }
// Needs at least one sample; with g_count at 0 the subtraction would wrap round.
const Sample& oldest() { return back(g_count - 1); }
float dist(const Sample& s, const game::Vector3& p) {
  const float dx = s.x - p.x, dy = s.y - p.y, dz = s.z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// Nothing measured in one vehicle may carry over to the next: old positions would give a false
// speed, and the peak and the log check are kept per vehicle. Clearing checkDone lets the check be
// logged once more.
void startOver(const game::Entity& vehicle) {
  g_r.vehicle = vehicle;
  g_count = 0;
  g_r.peakSpeed = g_r.shownSpeed = 0;
  g_r.measuredSpeed = g_r.averageGameSpeed = -1;
  g_r.fallbackLogged = g_r.usingMeasured = false;
  g_suspectSince = 0;
  g_checkTime = g_checkGameSum = g_checkMeasuredSum = 0;
  g_r.checkDone = false;
}
}  // namespace

Settings& settings() { return g_settings; }
const Reading& reading() { return g_r; }
float unitFactor(int u) { return u >= 0 && u < 3 ? kUnits[u].factor : kUnits[0].factor; }
bool isOn() { return g_settings.on; }
const std::string& speedText() { return g_speedText; }
const std::string& peakLine() { return g_peakText; }

void loadSettings() {
  util::Ini ini;
  // With no readable file the present settings stay. They also serve as the defaults for keys that
  // are absent.
  if (!util::readIni(ini, settings::iniPath())) return;
  g_settings.on = util::iniGetInt(ini, "speedo_on", g_settings.on ? 1 : 0) != 0;
  const std::string units = util::toLower(util::trim(util::iniGet(ini, "speedo_units", unit().option)));
  // An unknown unit name matches nothing and leaves the unit as it was.
  for (int i = 0; i < 3; ++i)
    if (units == kUnits[i].option) g_settings.unit = i;
  const int pos = util::iniGetInt(ini, "speedo_pos", g_settings.position);
  // Clamped to the three places: 7 becomes 2 and -1 becomes 0.
  g_settings.position = pos < 0 ? 0 : pos > 2 ? 2 : pos;
}

void saveSettings() {
  util::Ini ini;
  // Read first so the other keys already in the file are written back along with these three.
  util::readIni(ini, settings::iniPath());
  util::iniSetInt(ini, "speedo_on", g_settings.on ? 1 : 0);
  util::iniSetInt(ini, "speedo_pos", g_settings.position);
  util::iniSet(ini, "speedo_units", unit().option);
  util::saveIni(ini, settings::iniPath(), "");
}

// Adds one position to the ring and works out both averages over the same window, so they can be
// compared. A gameSpeed of -1 marks an unusable reading; the position still counts.
void sample(double now, const game::Vector3& p, float gameSpeed) {
  if (g_count > 0) {
    const double dt = now - back(0).time;
    // More than 250 m/s between two samples is taken as a jump, not driving: 100 m in 0.02 s would
    // be 5000 m/s. The window starts again from the new position.
    if (dt > 0 && dist(back(0), p) / dt > 250.0) g_count = 0;
  }
  g_samples[g_head] = Sample{now, p.x, p.y, p.z, gameSpeed};
  g_head = (g_head + 1) % kRing;
  if (g_count < kRing) ++g_count;
  while (g_count > 2 && now - back(g_count - 2).time >= 0.5) --g_count;
  // Old samples are dropped only while the second oldest is itself at least 0.5 s old, so the
  // window keeps one sample at or beyond the half second and does not shrink below it.
  g_r.samples = g_count;
  const double span = g_count ? now - oldest().time : 0;
  if (g_count >= 2 && span >= 0.3) {
    // Straight-line distance from the oldest sample to here, over the time between: 10 m in 0.5 s
    // is 20 m/s. On a bend the chord is shorter than the path, so it reads a little low.
    g_r.measuredSpeed = (float)(dist(oldest(), p) / span);
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < g_count; ++i)
      if (back(i).gameSpeed >= 0) sum += back(i).gameSpeed, ++n;
    g_r.averageGameSpeed = n ? (float)(sum / n) : -1.0f;
  } else {
    // With under 0.3 s of positions the result would be too rough, so both are marked unknown with
    // -1.
    g_r.measuredSpeed = g_r.averageGameSpeed = -1;
  }
}

// Falls back to the model key in hex when the model is not in the vehicle list.
std::string vehicleName(const game::Entity& vehicle) {
  const uint64_t model = game::entityModel(vehicle);
  if (const models::Model* m = models::find(models::kVehicles, model)) return models::vehicleTitle(*m);
  return util::format("0x%016llX", (unsigned long long)model);
}

void tick(double now) {
  // Held between 0 and 0.25 s, so a long pause or a clock that steps back cannot upset the
  // smoothing or the check. The first tick gets 0.
  const double dt = g_lastTick > 0 ? std::fmin(std::fmax(now - g_lastTick, 0.0), 0.25) : 0.0;
  g_lastTick = now;
  g_r.hasVehicle = false;
  if (!g_settings.on) return;
  const game::Entity vehicle = game::playerVehicle();
  if (vehicle.zero() || !game::entityExists(vehicle)) return;
  // Compared with the last vehicle driven, which is not cleared on getting out: stepping back into
  // the same one keeps its peak.
  if (vehicle != g_r.vehicle) startOver(vehicle);
  g_r.hasVehicle = true;
  game::begin(kSpeed);
  game::push(vehicle);
  const float raw = game::readFloat(game::call());
  const bool usable = std::isfinite(raw) && raw >= 0 && raw < 500;
  g_r.gameReading = usable ? raw : -1;
  sample(now, game::entityCoords(vehicle), g_r.gameReading);
  const float m = g_r.measuredSpeed;
  float value = 0;
  // A reading near zero while the positions show more than 3 m/s is not believed. With m at -1
  // (not measured yet) the game's value is accepted.
  if (usable && !(raw < 0.5f && m > 3)) {
    g_suspectSince = 0;
    g_r.usingMeasured = false;
    value = raw;
  } else {
    if (g_suspectSince == 0) g_suspectSince = now;
    // The doubt must last over a second before the measured speed takes over, so a brief bad
    // reading does not switch sources. One believable reading switches back.
    if (now - g_suspectSince > 1.0) g_r.usingMeasured = true;
    if (!g_r.usingMeasured) {
      value = usable ? raw : 0;
    } else {
      if (!g_r.fallbackLogged) {
        g_r.fallbackLogged = true;
        util::log("speedometer: the game's speed reads %.2f while %s moves at %.2f m/s; showing the measured speed",
                  raw, vehicleName(vehicle).c_str(), m);
      }
      value = m > 0 ? m : 0;
    }
  }
  // Eases toward the value with a time constant of 0.12 s: at 60 frames a second each tick closes
  // about 13% of the gap. With dt at 0 the value is taken directly.
  g_r.shownSpeed = dt > 0 ? g_r.shownSpeed + (value - g_r.shownSpeed) * (1.0f - (float)std::exp(-dt / 0.12)) : value;
  if (g_r.shownSpeed < 0.05f) g_r.shownSpeed = 0;
  if (g_r.shownSpeed > g_r.peakSpeed) g_r.peakSpeed = g_r.shownSpeed;
  // Gathers 3 s of driving above 8 m/s by both measures, not necessarily in one stretch, then logs
  // once. Averages of 20.4 and 20.0 m/s give a ratio of 1.020.
  if (!g_r.checkDone && !g_r.usingMeasured && g_r.measuredSpeed > 8 && g_r.averageGameSpeed > 8) {
    g_checkGameSum += g_r.averageGameSpeed * dt;
    g_checkMeasuredSum += g_r.measuredSpeed * dt;
    g_checkTime += dt;
    if (g_checkTime >= 3.0) {
      g_r.checkDone = true;
      const double ratio = g_checkMeasuredSum > 0 ? g_checkGameSum / g_checkMeasuredSum : 0;
      util::log("speedometer check (%s): game speed %.2f m/s, measured from position %.2f m/s, ratio %.3f",
                vehicleName(vehicle).c_str(), g_checkGameSum / g_checkTime, g_checkMeasuredSum / g_checkTime, ratio);
    }
  }
}

std::string checkText() {
  if (!g_settings.on) return "speedometer off";
  if (!g_r.hasVehicle) return "get in a vehicle";
  // 3 m/s is 10.8 km/h. This also catches the -1 of a speed not measured yet.
  if (g_r.measuredSpeed < 3 || g_r.averageGameSpeed < 0) return "drive above 10 km/h";
  const float f = unit().factor;
  const double percent = g_r.measuredSpeed > 0 ? g_r.averageGameSpeed * 100.0 / g_r.measuredSpeed : 0;
  return util::format("game %.1f / moved %.1f %s (%.0f%%)", g_r.averageGameSpeed * f, g_r.measuredSpeed * f,
                      i18n::tr(unit().option).c_str(), percent);
}

std::string peakText() {
  if (!g_r.hasVehicle) return "-";
  return util::format(g_settings.unit == 2 ? "%.1f" : "%.0f", g_r.peakSpeed * unit().factor) + " " +
         i18n::tr(unit().option);
}

void resetPeak() {
  g_r.peakSpeed = 0;
  util::notify("Peak speed reset");
}

void draw() {
  if (!g_settings.on || !g_r.hasVehicle || ui::hudHidden()) return;
  const float a = ui::aspect();
  // Widths are divided by the aspect ratio so the box keeps its shape on any screen: at 16:9, w is
  // about 0.096 of the width.
  const float w = 0.17f / a, h = 0.074f;
  float x = 1.0f - w - 0.03f / a, y = 0.851f;
  if (g_settings.position == 1) x = 0.5f - w * 0.5f, y = 0.866f;
  if (g_settings.position == 2) y = 0.05f;
  ui::drawRect(x, y, w, h, 0x0A0713C8);
  ui::drawRect(x, y, w, ui::pxToY(2.0f), ui::accentColor());
  const double now = g_lastTick;
  // The texts are renewed at most ten times a second so the digits stay readable, and at once if
  // the clock has gone back.
  if (g_formattedAt < 0 || now - g_formattedAt >= 0.1 || now < g_formattedAt) {
    g_formattedAt = now;
    const float f = unit().factor;
    // Adding 0.5 rounds to the nearest whole number: 20 m/s is 44.74 mph and shows 45.
    g_speedText = util::format("%d", (int)(g_r.shownSpeed * f + 0.5f));
    g_peakText = "PEAK " + util::format(unit().peakFormat, g_r.peakSpeed * f);
  }
  const float nx = x + w * 0.6f, ny = y + 0.033f;
  // The dark copy, one pixel down and right, is drawn first so the white number lies on top of it.
  ui::drawText(g_speedText, nx + ui::pxToX(1.0f), ny + ui::pxToY(1.0f), 0.044f, 0x000000B0, 2);
  ui::drawText(g_speedText, nx, ny, 0.044f, 0xFFFFFFFF, 2);
  ui::drawText(i18n::tr(unit().label), nx + 0.008f / a, y + 0.0437f, 0.0135f, ui::accent2Color(), 0);
  ui::drawText(g_peakText, x + 0.012f / a, y + 0.062f, 0.0125f, 0xA59CBDFF, 0);
}

int32_t registerPage() {
  // A second call returns the same page instead of adding its rows again.
  if (g_page >= 0) return g_page;
  g_page = ui::addPage("Speedometer", "speedometer");
  ui::Menu& m = ui::page(g_page);
  m.addToggle("Show Speedometer", &g_settings.on,
              "Your vehicle's speed on screen while you drive. Saved automatically.", [] {
                // Cleared here without waiting for the next tick, so Peak Speed goes to "-" right
                // away.
                if (!g_settings.on) g_r.hasVehicle = false;
                saveSettings();
              });
  m.addList("Units", &g_settings.unit, {"mph", "km/h", "m/s"},
            "Miles per hour, kilometres per hour or metres per second.", saveSettings);
  m.addList("Position", &g_settings.position, {"Bottom Right", "Bottom Centre", "Top Right"},
            "Where the speedometer sits on screen.", saveSettings);
  m.addInfo("Peak Speed", "The highest speed in the vehicle you're in. Starts again when you change vehicles.",
            peakText);
  m.addAction("Reset Peak Speed", "Start the peak again, e.g. before testing a top speed change.", resetPeak);
  m.addInfo("Speed Check",
            "The game's speed beside the speed measured from how far you actually moved. They match within a few "
            "percent on a straight road.",
            [] { return i18n::tr(checkText()); });
  return g_page;
}

void resetForTests() {
  g_settings = Settings{};
  g_r = Reading{};
  g_head = g_count = 0;
  g_lastTick = g_suspectSince = 0;
  g_checkTime = g_checkGameSum = g_checkMeasuredSum = 0;
  g_speedText.clear();
  g_peakText.clear();
  g_formattedAt = -1;
  // Forgetting the id makes the next registerPage() add the page anew.
  g_page = -1;
}

}  // namespace speedometer
