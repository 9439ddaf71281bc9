// The Visuals' block of vis_ settings: its tables, loading and saving it in
// settings.ini, and switching every visual off.
#include <algorithm>

#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "ui/menu.h"
#include "ui/overlaywindow.h"
#include "ui/theme.h"

namespace visuals {

// Holds the one Settings object and the tables that describe it. boolSettings and intSettings pair
// each ini key with the address of its field, and integers with their limits; loadSettings and
// saveSettings walk these tables, so a field missing from them lasts only for the session. Choices
// of blip style, icon and colour are saved as positions, so those tables may grow at the end but
// not be reordered. Hide From Capture takes an extra step: it is also passed to the overlay, and
// again when Experimental Options change.
const LookInfo LOOKS[kLookCount] = {
    {"ped", "People", "Peds that aren't police, your bodyguards or fighting you.", false},
    {"police", "Police", "Police and law peds on foot that aren't fighting you.", false},
    {"hostile", "Hostile", "Peds fighting you, whatever their type.", false},
    {"guard", "Bodyguards", "The guards from the Bodyguards page.", false},
    {"dead", "Dead", "Dead peds (Dead Peds on the Game Minimap page).", false},
    {"vehicles", "Vehicles", "Vehicles with no police or hostile driver.", true},
    {"police_vehicle", "Police Vehicles", "Driven by police, or a police model.", true},
    {"hostile_vehicle", "Hostile Vehicles", "Driven by someone fighting you.", true},
    {"wreck", "Wrecked Vehicles", "Destroyed vehicles (Wrecked Vehicles on the Game Minimap page).", true},
};

// lookValueText cuts a label at its first space and bracket, so the colour note belongs in
// brackets after the name.
const NamedHash BLIP_STYLES[kStyleCount] = {
    {"Friendly (light blue)", "blip_style_friendly"},
    {"Police (dark blue)", "blip_style_cop_persistent"},
    {"Hostile (dark red)", "blip_style_heat_vehicle"},
    {"Companion (teal)", "blip_style_companion"},
    {"Dead (black)", "blip_style_dead"},
    {"Investigation (grey, faint by day)", "blip_style_investigation"},
    {"Temporary Vehicle (white)", "blip_style_temporary_vehicle"},
    {"Objective (pink)", "blip_style_objective"},
    {"Mission (pink)", "blip_style_mission"},
    {"Activity (lavender)", "blip_style_activity"},
    {"Safehouse (teal)", "blip_style_safehouse"},
    {"Store (white)", "blip_style_store"},
    {"Personal Vehicle (teal)", "blip_style_personal_vehicle"},
    {"Waypoint (teal)", "blip_style_waypoint"},
};

// Two entries have no game name, Style's Own and Car, Boat, Plane, so code that reads the name
// must expect null. Style's Own has to stay first, because lookValueText leaves position 0 out.
const NamedHash BLIP_ICONS[kIconCount] = {
    {"Style's Own", nullptr},
    {"Person", "blip_npc"},
    {"X", "blip_player_dead"},
    {"Car, Boat, Plane", nullptr},
    {"Car", "blip_car"},
    {"Van", "blip_van"},
    {"Boat", "blip_boat"},
    {"Plane", "blip_plane"},
    {"Wrecked Car", "blip_vehicle_destroyed"},
    {"Person (Large)", "blip_npc_large"},
    {"Target", "blip_npc_target"},
    {"Wanted Star", "blip_wanted_star"},
    {"Skull", "blip_emoji_skull"},
    {"Objective", "blip_objective"},
    {"Pistol", "blip_weapon_pistol"},
    {"Taxi", "blip_taxi"},
    {"Cash", "blip_cash"},
    {"Lock", "blip_lock"},
};

const char* const PALETTE_NAMES[kPaletteCount] = {"Theme Accent", "White", "Red",  "Orange", "Yellow", "Green",
                                                  "Cyan",         "Blue",  "Purple", "Pink", "Grey"};
namespace {
// Runs parallel to PALETTE_NAMES. Entry 0 is never read, since paletteColor answers Theme Accent
// from the theme.
const uint32_t kPalette[kPaletteCount] = {0,          0xFFFFFFFF, 0xFF4848FF, 0xFF9A2EFF, 0xFFE14AFF, 0x4CE06AFF,
                                          0x3EE0F0FF, 0x4A90FFFF, 0xA66BFFFF, 0xFF6BC8FF, 0xA0A0A8FF};
// Menu rows and both key tables keep addresses inside this object, so it is changed in place and
// never replaced by another.
Settings g_settings;
const char kHeader[] = "# Lumicade settings (written by the menu; safe to edit while the game is closed)\n";

std::wstring settingsPath() { return util::dataFolder() + L"settings.ini"; }

// The composed look keys, built once and kept for the process.
struct LookKeys {
  std::string pulse[kLookCount], style[kLookCount], icon[kLookCount];
};
// The strings are built at the first call and don't move afterwards. That matters because the
// tables take c_str() of them, and a short string's characters can sit inside the string object
// itself, so a moved string would leave the old pointer behind.
const LookKeys& lookKeys() {
  static const LookKeys keys = [] {
    LookKeys k;
    for (int i = 0; i < kLookCount; ++i) {
      // The key police_vehicle gives vis_mm_police_vehicle_pulse, and the same with _style and
      // _icon. Renaming a key in LOOKS would lose the choices saved under the old name.
      const std::string base = std::string("vis_mm_") + LOOKS[i].key;
      k.pulse[i] = base + "_pulse";
      k.style[i] = base + "_style";
      k.icon[i] = base + "_icon";
    }
    return k;
  }();
  return keys;
}
}  // namespace

const int32_t RANGES[4] = {50, 100, 200, 400};

Settings& settings() { return g_settings; }

uint32_t paletteColor(int32_t index) {
  // Entry 0 and anything out of range, such as -1, take the theme's accent, with the low byte set
  // to FF as in the fixed entries.
  if (index >= 1 && index < kPaletteCount) return kPalette[index];
  return ui::accentColor() | 0xFFu;
}

const std::vector<BoolKey>& boolSettings() {
  static const std::vector<BoolKey> keys = [] {
    Settings& s = g_settings;
    std::vector<BoolKey> k = {
        {"vis_ped", &s.ped},
        {"vis_ped_hostile_only", &s.pedHostileOnly},
        {"vis_ped_dead", &s.pedDead},
        {"vis_ped_in_vehicles", &s.pedInVehicles},
        {"vis_ped_arrows", &s.pedArrows},
        {"vis_ped_type", &s.pedType},
        {"vis_ped_name", &s.pedName},
        {"vis_ped_distance", &s.pedDistance},
        {"vis_ped_health", &s.pedHealth},
        {"vis_ped_tracer", &s.pedTracer},
        {"vis_ped_head", &s.pedHead},
        {"vis_veh", &s.veh},
        {"vis_veh_name", &s.vehName},
        {"vis_veh_distance", &s.vehDistance},
        {"vis_veh_health", &s.vehHealth},
        {"vis_veh_tracer", &s.vehTracer},
        {"vis_wp", &s.wp},
        {"vis_wp_distance", &s.wpDistance},
        {"vis_wp_arrow", &s.wpArrow},
        {"vis_ch", &s.ch},
        {"vis_ch_outline", &s.chOutline},
        {"vis_ch_aiming", &s.chAiming},
        {"vis_radar", &s.radar},
        {"vis_radar_rotate", &s.radarRotate},
        {"vis_radar_peds", &s.radarPeds},
        {"vis_radar_vehicles", &s.radarVehicles},
        {"vis_radar_waypoint", &s.radarWaypoint},
        {"vis_mm", &s.mm},
        {"vis_mm_peds", &s.mmPeds},
        {"vis_mm_vehicles", &s.mmVehicles},
        {"vis_mm_hostile_only", &s.mmHostileOnly},
        {"vis_mm_dead", &s.mmDead},
        {"vis_mm_wrecks", &s.mmWrecks},
        {"vis_info", &s.info},
        {"vis_info_coords", &s.infoCoords},
        {"vis_info_heading", &s.infoHeading},
        {"vis_info_speed", &s.infoSpeed},
        {"vis_info_time", &s.infoTime},
        {"vis_info_fps", &s.infoFps},
        {"vis_info_wanted", &s.infoWanted},
        {"vis_info_counts", &s.infoCounts},
        {"vis_outline", &s.outline},
        {"vis_fade", &s.fade},
        {"vis_hide_capture", &s.hideCapture},
        {"vis_show_in_clean", &s.showInClean},
        {"vis_ped_police", &s.pedPolice},
        {"vis_ped_gangs", &s.pedGangs},
        {"vis_ped_civilians", &s.pedCivilians},
        {"vis_ped_animals", &s.pedAnimals},
        {"vis_ped_story", &s.pedStory},
        {"vis_ped_other", &s.pedOther},
        {"vis_ped_bodyguards", &s.pedBodyguards},
        {"vis_veh_cars", &s.vehCars},
        {"vis_veh_bikes", &s.vehBikes},
        {"vis_veh_air", &s.vehAir},
        {"vis_veh_boats", &s.vehBoats},
        {"vis_veh_emergency", &s.vehEmergency},
        {"vis_veh_trailers", &s.vehTrailers},
    };
    // Added in a loop, so a new entry in LOOKS gets its key without a change to the list above.
    for (int i = 0; i < kLookCount; ++i) k.push_back({lookKeys().pulse[i].c_str(), &s.looks[i].pulse});
    return k;
  }();
  return keys;
}

// Limits are inclusive and are applied on loading. They have to agree with the rows' own limits,
// or a value the menu allows would be cut at the next start.
const std::vector<IntKey>& intSettings() {
  static const std::vector<IntKey> keys = [] {
    Settings& s = g_settings;
    std::vector<IntKey> k = {
        {"vis_ped_dist", &s.pedDist, 10, 500},
        {"vis_ped_max", &s.pedMax, 1, 64},
        {"vis_ped_box", &s.pedBox, 0, 2},
        {"vis_veh_dist", &s.vehDist, 10, 500},
        {"vis_veh_max", &s.vehMax, 1, 48},
        {"vis_veh_box", &s.vehBox, 0, 2},
        {"vis_ch_style", &s.chStyle, 0, 4},
        {"vis_ch_size", &s.chSize, 1, 30},
        {"vis_ch_thick", &s.chThick, 1, 6},
        {"vis_ch_gap", &s.chGap, 0, 16},
        {"vis_radar_place", &s.radarPlace, 0, 3},
        {"vis_radar_size", &s.radarSize, 0, 2},
        {"vis_radar_range", &s.radarRange, 0, 3},
        {"vis_mm_range", &s.mmRange, 0, 3},
        {"vis_mm_max_peds", &s.mmMaxPeds, 1, 40},
        {"vis_mm_max_vehicles", &s.mmMaxVehicles, 1, 30},
        {"vis_mm_size", &s.mmSize, 50, 200},
        {"vis_info_place", &s.infoPlace, 0, 3},
        {"vis_info_units", &s.infoUnits, 0, 1},
        {"vis_text_size", &s.textSize, 0, 2},
        {"vis_thickness", &s.thickness, 1, 4},
        {"vis_opacity", &s.opacity, 20, 100},
        {"vis_tracer_from", &s.tracerFrom, 0, 2},
        {"vis_col_hostile", &s.colHostile, 0, 10},
        {"vis_col_vehicles", &s.colVehicles, 0, 10},
        {"vis_col_waypoint", &s.colWaypoint, 0, 10},
        {"vis_col_crosshair", &s.colCrosshair, 0, 10},
        {"vis_col_radar", &s.colRadar, 0, 10},
        {"vis_col_police", &s.colPolice, 0, 10},
        {"vis_col_gangs", &s.colGangs, 0, 10},
        {"vis_col_civilians", &s.colCivilians, 0, 10},
        {"vis_col_animals", &s.colAnimals, 0, 10},
        {"vis_col_story", &s.colStory, 0, 10},
        {"vis_col_other", &s.colOther, 0, 10},
        {"vis_col_bodyguards", &s.colBodyguards, 0, 10},
    };
    for (int i = 0; i < kLookCount; ++i) {
      // The upper limits follow the table sizes, so added styles and icons can be loaded without a
      // change here.
      k.push_back({lookKeys().style[i].c_str(), &s.looks[i].style, 0, kStyleCount - 1});
      k.push_back({lookKeys().icon[i].c_str(), &s.looks[i].icon, 0, kIconCount - 1});
    }
    return k;
  }();
  return keys;
}

bool minimapBlipsOn() { return g_settings.mm && ui::experimentalOptions; }

// Hide From Capture is an experimental row: the overlay is hidden only while
// Experimental Options are on; the tick follows their changes.
namespace {
int g_captureHidden = -1;  // as last asked of the overlay; -1 not yet
}
void applyCaptureChoice() {
  const bool hide = g_settings.hideCapture && ui::experimentalOptions;
  // Noted before the overlay is asked, so followCaptureChoice sees no difference and doesn't
  // repeat the request on its next call.
  g_captureHidden = hide ? 1 : 0;
  ui::setHideOverlayFromCapture(hide);
}
// Asks the overlay only when the wanted state differs from the last one asked for. -1 equals
// neither 0 nor 1, so the first call asks even if loading applied nothing.
void followCaptureChoice() {
  if (g_captureHidden != (g_settings.hideCapture && ui::experimentalOptions ? 1 : 0)) applyCaptureChoice();
}

void loadSettings() {
  util::Ini ini;
  if (util::readIni(ini, settingsPath())) {
    // The current value is the fallback, so a key missing from the file keeps its default; any
    // number but 0 reads as on.
    for (const BoolKey& b : boolSettings()) *b.value = util::iniGetInt(ini, b.key, *b.value ? 1 : 0) != 0;
    // 900 for vis_ped_dist becomes 500 and 3 becomes 10, so a hand-edited file can't put a field
    // outside its limits.
    for (const IntKey& i : intSettings())
      *i.value = std::max(i.min, std::min(util::iniGetInt(ini, i.key, *i.value), i.max));
  }
  if (g_settings.hideCapture) applyCaptureChoice();
}

void saveSettings() {
  util::Ini ini;
  const std::wstring path = settingsPath();
  // Reads the file first so that keys outside these tables survive the rewrite.
  util::readIni(ini, path);
  for (const BoolKey& b : boolSettings()) util::iniSetInt(ini, b.key, *b.value ? 1 : 0);
  for (const IntKey& i : intSettings()) util::iniSetInt(ini, i.key, *i.value);
  util::saveIni(ini, path, kHeader);
}

bool allOffInGame() {
  Settings& s = g_settings;
  // Taken before the flags are cleared, as afterwards it would always be false. It tells allOff
  // whether there is a change to save.
  const bool anything = s.ped || s.veh || s.wp || s.ch || s.radar || s.info || s.mm || s.hideCapture;
  // Only the main switches go; sizes, filters and colours stay for when a visual is turned on
  // again.
  s.mm = s.info = s.radar = s.ch = s.wp = s.veh = s.ped = false;
  removeAllBlips();
  if (s.hideCapture) {
    s.hideCapture = false;
    applyCaptureChoice();
  }
  clearLists();
  return anything;
}

void allOff() {
  if (allOffInGame()) saveSettings();
}

void turnAllOffRow() {
  // Remembered because allOff switches Hide From Capture off as well. It is then set, applied and
  // saved again, so this row leaves the player's choice as it was, both in the overlay request and
  // on disk.
  const bool hiding = g_settings.hideCapture;
  allOff();
  if (hiding) {
    g_settings.hideCapture = true;
    applyCaptureChoice();
    saveSettings();
  }
  util::notify("Visuals off");
}

void resetSettingsForTests() {
  // Assigning defaults into the same object keeps the stored addresses valid.
  g_settings = Settings();
  g_captureHidden = -1;
}

void resetForTests() {
  resetSettingsForTests();
  resetClassesForTests();
  resetScanForTests();
  resetBlipsForTests();
  useClock(nullptr);
}

}  // namespace visuals
