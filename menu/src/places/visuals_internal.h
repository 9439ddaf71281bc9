// Inside the Visuals: the scan's lists and records and the blip records,
// shared by the Visuals' own sources and their tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "places/visuals.h"

namespace visuals {

struct PedRecord {
  Entity entity;
  int category = 5;
  bool hostile = false, dead = false, inVehicle = false;
  std::string name;
  float distance = 0.0f;
};
struct VehicleRecord {
  Entity entity;
  int category = 0;
  std::string name;
  float distance = 0.0f;
};
struct Blip {
  Entity entity;
  int blipId = 0;
  uint64_t lookKey = 0;
  bool attached = false, follows = false;
};

std::vector<Entity>& nearbyPeds();
std::vector<Entity>& nearbyVehicles();
std::vector<PedRecord>& peds();
std::vector<PedRecord>& pedBlipCandidates();
std::vector<VehicleRecord>& vehicles();
std::vector<Blip>& blips();

// The four lists and the blip candidates emptied.
void clearLists();

// The scan.
void scan();
void scanRanges(float* pedRange, float* vehicleRange);
void gatherNearby(const Entity& player, const engine::Vector3& pos, float pedRange, float vehicleRange);
void pruneNearby(std::vector<Entity>& list, const engine::Vector3& pos, float range);
double settleStart();

// The minimap blips: an experimental row, held only with Experimental
// Options on.
bool minimapBlipsOn();
// Hide From Capture as the overlay is asked for it: on only with
// Experimental Options on; the tick follows a change of theirs.
void applyCaptureChoice();
void followCaptureChoice();
struct WantedBlip {
  Entity entity;
  uint32_t styleHash = 0, spriteHash = 0;
  bool pulse = false, alive = true;
  uint64_t lookKey = 0;
  int look = 0;
};
std::vector<WantedBlip>& wantedBlips();
void updateMinimapBlips(double now);
void removeAllBlips();
void removeLeftoverBlips();
void moveFollowingBlips();
int blipLookOf(const VehicleRecord& vehicle, const Entity& player, double now);
void wantBlip(const Entity& entity, int look, int vehicleCategory);
void writeBlipFile();
void backOff(const Entity& entity, double now);
void markAttachRefused(const Entity& entity);
bool& leftoverChecked();
// Tests: whether the build has the blip natives (null: the engine's check).
void useBlipNativesCheck(bool (*check)());
uint64_t lookKeyOf(uint32_t styleHash, uint32_t spriteHash, bool pulse);

// The overlays, in the order draw calls them, and their shared pieces.
void drawVehicleEsp(const engine::Vector3& playerPos);
void drawPedEsp(const engine::Vector3& playerPos);
void drawWaypoint(const engine::Vector3& playerPos);
void drawRadar(const engine::Vector3& playerPos);
void drawInfoPanel(const engine::Vector3& playerPos, const Entity& player);
void drawCrosshair();
void drawCrosshairPart(float x, float y, float w, float h);
void drawBox(float x, float y, float w, float h, uint32_t colour, float factor, bool corners);
void drawDottedLine(float x0, float y0, float x1, float y1, uint32_t colour, float factor);
void drawHealthBar(float left, float top, float height, int health, int maxHealth, float factor);
void drawLabel(const std::string& text, float x, float y, uint32_t colour, float factor);
std::string distanceText(float metres);
void drawOffscreenMarker(const engine::Vector3& target, uint32_t colour, float factor, const std::string& label);

// A colour at factor f keeps its RGB and scales its own alpha; an RGB made at
// factor f gets alpha f x 255.
uint32_t atFactor(uint32_t colour, float f);
uint32_t madeAt(uint32_t rgb, float f);
// 1, or the fade in sixteenths down to 0.45 at the limit.
float fadeAt(float metres, float limit);
// The label text size of vis_text_size.
float textSize();
// The ped colour of a record: the hostile colour wins over the category's.
uint32_t pedColour(const PedRecord& r);
struct RadarRect {
  float x0, y0, w, h, cx, cy;
};
RadarRect radarRect();
// The info panel's kept lines (rebuilt at most ten times a second).
const std::vector<std::string>& infoLines();
void resetInfoForTests();
// The Visuals' clock (util::now unless a test set one).
double clockNow();

void resetSettingsForTests();
void resetClassesForTests();
void resetScanForTests();
void resetBlipsForTests();

}  // namespace visuals
