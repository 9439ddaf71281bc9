// The Visuals: the vis_ settings block with its pages, the nearby scan that
// the overlays draw from, the classification of peds and vehicles, and the
// blips on the game's own minimap.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/native.h"

namespace visuals {

using game::Entity;

constexpr int kLookCount = 9;
constexpr int kStyleCount = 14;
constexpr int kIconCount = 18;
constexpr int kPaletteCount = 11;

struct BlipLook {
  int32_t style = 0, icon = 0;
  bool pulse = false;
};

struct Settings {
  bool ped = false, pedPolice = true, pedGangs = true, pedCivilians = true, pedAnimals = false, pedStory = true,
       pedOther = true, pedBodyguards = true, pedHostileOnly = false, pedDead = false, pedInVehicles = false,
       pedArrows = true, pedType = true, pedName = false, pedDistance = true, pedHealth = true, pedTracer = false,
       pedHead = false;
  bool veh = false, vehCars = true, vehBikes = true, vehAir = true, vehBoats = true, vehEmergency = true,
       vehTrailers = false, vehName = true, vehDistance = true, vehHealth = false, vehTracer = false;
  bool wp = false, wpDistance = true, wpArrow = true;
  bool ch = false, chOutline = true, chAiming = false;
  bool radar = false, radarRotate = true, radarPeds = true, radarVehicles = true, radarWaypoint = true;
  bool mm = false, mmPeds = true, mmVehicles = true, mmHostileOnly = false, mmDead = true, mmWrecks = true;
  bool info = false, infoCoords = true, infoHeading = true, infoSpeed = true, infoTime = true, infoFps = true,
       infoWanted = false, infoCounts = false;
  bool outline = true, fade = true, hideCapture = false, showInClean = false;

  int32_t pedDist = 100, pedMax = 15, pedBox = 2, vehDist = 150, vehMax = 10, vehBox = 2;
  int32_t chStyle = 2, chSize = 7, chThick = 2, chGap = 3;
  int32_t radarPlace = 0, radarSize = 1, radarRange = 1;
  int32_t mmRange = 1, mmMaxPeds = 20, mmMaxVehicles = 12, mmSize = 100;
  int32_t infoPlace = 0, infoUnits = 0, textSize = 1, thickness = 1, opacity = 100, tracerFrom = 0;
  int32_t colPolice = 7, colGangs = 2, colCivilians = 1, colAnimals = 5, colStory = 4, colOther = 10,
          colBodyguards = 6, colHostile = 3, colVehicles = 6, colWaypoint = 0, colCrosshair = 5, colRadar = 0;
  BlipLook looks[kLookCount] = {{0, 1, false},  {1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 2, false},
                                {12, 3, false}, {1, 3, false}, {2, 3, false}, {4, 8, false}};
};

Settings& settings();

struct LookInfo {
  const char* key;
  const char* label;
  const char* help;
  bool vehicle;
};
struct NamedHash {
  const char* label;
  const char* gameName;  // null: none
};
extern const LookInfo LOOKS[kLookCount];
extern const NamedHash BLIP_STYLES[kStyleCount];
extern const NamedHash BLIP_ICONS[kIconCount];
extern const char* const PALETTE_NAMES[kPaletteCount];
extern const int32_t RANGES[4];
// The colour of a palette index (outside 1..10: the theme accent, opaque).
uint32_t paletteColor(int32_t index);

struct BoolKey {
  const char* key;
  bool* value;
};
struct IntKey {
  const char* key;
  int32_t* value;
  int32_t min, max;
};
const std::vector<BoolKey>& boolSettings();
const std::vector<IntKey>& intSettings();

// settings.ini into the block (values clamped) and the capture choice applied.
void loadSettings();
void saveSettings();
// Every visual off, blips removed, lists emptied; saves when anything was on.
void allOff();
// allOff for the undo chain: settings.ini keeps the switches (the next copy
// loads them); true when anything was on.
bool allOffInGame();
// The undo chain's step at a reload (not at process end): every minimap blip
// this copy made removed, and the blip file written listing none.
void shutdownBlips();
// The "Turn All Visuals Off" row: allOff keeping the capture choice.
void turnAllOffRow();
int32_t registerPages();

// Value texts of the pages.
std::string lookValueText(int look);
std::string captureValueText();
std::string blipsValueText();

// The frame steps: the scan and blips every 0.25 s once the player's ped has
// been the same, alive ped for 10 s; the overlays.
void tick(double now);
void tickStep(double now, float dt);
void draw();
void drawStep(double now, float dt);
float fps();
// The clock of the scan and the draw (null: util::now).
void useClock(double (*clock)());

// Classification.
struct PedClass {
  int category = 5;
  std::string name;
};
PedClass classifyPed(uint64_t modelKey, const Entity& ped);
PedClass classifyVehicle(uint64_t modelKey);
bool isHostile(const Entity& ped, const Entity& player, double now);
const char* pedTypeLabel(int category);

// Tests: the block back to its defaults, caches and memories emptied.
void resetForTests();
size_t hostileMemorySize();

}  // namespace visuals
