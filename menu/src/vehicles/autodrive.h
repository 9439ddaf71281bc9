// Auto Drive: the game's driving AI takes the player's vehicle to the
// waypoint, a chosen spot, or around the roads, until the player steers.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace ui {
struct Menu;
}

namespace autodrive {

enum Kind : int { kCar = 0, kBoat = 1, kHelicopter = 2, kPlane = 3 };
enum Mode : int { kToWaypoint = 0, kToSpot = 1, kCruise = 2 };
enum State : int { kOff = 0, kDriving = 1, kBackingUp = 2, kStopping = 3, kLanding = 4 };

struct Drive {
  int state = kOff, kind = kCar, mode = kToWaypoint;
  int style = 0;  // the Driving Style row's index
  bool settingsLoaded = false;
  bool slowed = false;  // capped at 40 km/h near the end
  game::Entity vehicle;
  game::Vector3 target{}, driveTo{};
  double nextCheck = 0, startTime = 0, deadline = 0;
  int retries = 0;
};
struct Style {
  const char* name;
  int32_t flags;
  float aggressiveness;
  bool roadPoint;  // drives to a road point near the destination
};
constexpr int kStyleCount = 4;
extern const Style kStyles[kStyleCount];

Drive& drive();
// km/h, 30 to 200; bound to the Auto Drive Speed row.
int32_t& speed();
const std::string& destinationName();
double stillSince();

void tick(double now);
void start(int mode, const game::Vector3& destination, const std::string& name);
void driveToWaypoint();
void cruise();
void stop();
void stopWith(const std::string& message);
// Stops a running drive without a message.
void reset();
bool isActive();
void issueTask(const game::Entity& ped, const game::Entity& vehicle);
void setDestination(const game::Vector3& target, const game::Vector3& vehiclePosition);
void arrive(const game::Entity& ped, const game::Entity& vehicle, double now);
int vehicleKind(const game::Entity& vehicle);
// "Car", "Boat", "Helicopter" or "Plane" (English).
const char* kindName(int kind);
// m/s: the setting, 40 when slowed, at least 250 for planes.
float targetSpeed();
void loadSettings();
void saveSettings();
void applySettings();
bool vehicleNear(const game::Vector3& point);
bool waypoint(game::Vector3& out);

// The Auto Drive page and its two pickers; the page.
int32_t registerPage();
void buildSavedPage(ui::Menu& page);
void buildPlacesPage(ui::Menu& page);
std::string statusText();
std::string vehicleTypeText();
std::string searchText();
void askSearch();
std::string& placeSearch();

// Tests: the drive off, the settings unread, the defaults back; the pages
// made again by the next registerPage.
void resetForTests();
void resetPagesForTests();
}  // namespace autodrive
