// The Vehicle page ("vehicle_options") and its four sub-pages, rows fixed at
// setup; the Mod Shop, Saved Vehicles, Auto Drive, Vehicle Modifications and
// Speedometer pages come from their own areas.
#include "core/i18n.h"
#include "services/hotkeyrows.h"
#include "ui/menu.h"
#include "vehicles/autodrive.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/options.h"
#include "vehicles/savedveh.h"
#include "vehicles/speedometer.h"
#include "vehicles/vehicle_page.h"
#include "vehicles/vehiclemods.h"

namespace vehicles {

namespace {
// Must equal the constant of the same name in tick.cpp: the row below binds this hotkey slot and
// tick() polls it, so with different numbers the chosen key would do nothing.
constexpr int kJumpHotkey = 8;  // vehicle_jump_key
// Negative until the pages are made; afterwards it keeps registerVehiclePages() from adding them
// twice.
int32_t g_page = -1;

// A link to a page another area made; left out when that area has no page.
ui::Menu& link(ui::Menu& m, const char* label, int32_t target, const char* help) {
  if (target >= 0) m.addLink(label, target, help, nullptr);
  return m;
}

// The ten page indexes share one type, so two swapped arguments would compile and open the wrong
// pages. Keep the order in step with the call in registerVehiclePages().
void fillVehicle(ui::Menu& m, int32_t shop, int32_t wheels, int32_t saved, int32_t autoDrive, int32_t mods,
                 int32_t performance, int32_t jump, int32_t protection, int32_t fuelPage, int32_t speedo) {
  m.addAction("Instant Repair", "Fix engine, body and fuel tank, and wash it.", repairNow);
  m.addAction("Flip Upright", "Puts the vehicle back on its wheels.", flipUpright);
  // link() returns the menu, not the new row, so rows that also set a value or a version test the
  // index themselves.
  if (shop >= 0)
    m.addLink("Mod Shop", shop,
              "Every slot and part the game lists for the vehicle you're in: engine, brakes, body kit, rims, liveries, "
              "lights... Full Upgrade, Random Look and Back to Stock too.",
              nullptr)
        .since("0.11.1");
  if (wheels >= 0)
    m.addLink("Wheels & Tires", wheels,
              "Rims, tires, wheel size, width, camber, ride height, tire grip and more; Bulletproof Tires.", nullptr)
        .since("0.11.1");
  if (saved >= 0)
    m.addLink("Saved Vehicles", saved,
              "Save the vehicle you're in exactly as it is (paint, parts, wheels...) and spawn it again any time. 10 "
              "slots, up to 200.",
              nullptr)
        .value(savedveh::usedText)
        .since("0.11.1");
  if (autoDrive >= 0)
    m.addLink("Auto Drive", autoDrive,
              "Your vehicle drives itself to the waypoint, a saved spot or a named place, or cruises around.", nullptr)
        .value(autoDriveLinkText);
  link(m, "Vehicle Modifications", mods,
       "Custom paint in any color, the game's presets (police and taxi versions too), the tracker, a police siren and "
       "nitrous.");
  link(m, "Performance", performance, "Engine power, top speed, grip, Max Performance, a speed boost and a dead stop.");
  link(m, "Vehicle Jump", jump, "The vehicle you drive hops 1-10 m on a key you pick, the same height on a bike or a truck.");
  m.addLink("Protection & Repair", protection, "Indestructible, kept repaired, and fixed tyres.", nullptr)
      .value(protectionLinkText);
  link(m, "Fuel & Keys", fuelPage, "Refuel, Infinite Fuel, and starting any car without the Key Cloner.");
  if (speedo >= 0)
    m.addLink("Speedometer", speedo,
              "Your vehicle's speed on screen: units, position, peak speed and an accuracy check.", nullptr)
        .value([] { return i18n::tr(speedometer::isOn() ? "On" : "Off"); });
  m.addAction("Delete Current Vehicle", "Removes the vehicle you're in (you're put on foot first).", deleteCurrent);
}

void fillPerformance(ui::Menu& m) {
  // The rows keep the addresses of these fields and tick() reads the same ones, so the options
  // object has to stay in place as long as the pages exist.
  VehicleOptions& o = options();
  // The option stores the position in this list, not the multiplier: "x5" is stored as 4, and
  // tick() passes that to enginePowerMultiplier(). Reordering the labels means changing that
  // function too, and position 0 must stay the stock entry because tick() treats it as off.
  m.addList("Engine Power", &o.enginePower, {"x1 (stock)", "x1.5", "x2", "x3", "x5", "x10", "x25", "x50"},
            "Engine power multiplier, held every frame while you drive.", enginePowerChanged);
  // tick() writes the boost once per car, when the driver changes cars, so a new value wouldn't
  // reach the current car without this callback. At 0 it puts back the cars the boost was left on.
  m.addInt("Top Speed Boost", &o.topSpeedBoost, 0, 100, 5, "+%d%%",
           "Raises top speed by this percentage in every vehicle you drive.", topSpeedChanged);
  // No callback is needed: tick() calls holdBrakePower() on each step the player is in a vehicle.
  m.addList("Brake Power", &o.brakePower, {"Stock", "2x", "3x", "5x", "10x", "Instant"},
            "Stronger brakes for the vehicle you drive: 2x to 10x, or Instant (a dead stop). Reversing isn't "
            "affected. Not on boats, aircraft or trailers.",
            nullptr)
      .since("0.11.1");
  // The range matches the clamp in gripTick(), where 1 means no push. The push grows with the
  // square of speed up to 20: at 3x it is (3 - 1) * 9.81 = 19.62 times the step's seconds at full
  // strength, and a quarter of that at speed 10.
  m.addFloat("Grip", &o.grip, 1.0f, 5.0f, 0.5f, "%.1fx",
             "Presses the vehicle you drive onto the road for more grip and less rolling over, growing with speed. 1x "
             "is stock, 3x works well. Not on boats or aircraft.",
             nullptr)
      .since("0.11.0");
  m.addAction("Max Performance", "Engine x5, +40% top speed, indestructible, repaired.", maxPerformance);
  m.addAction("Speed Boost", "Adds 15 m/s in the direction you're facing.", speedBoost);
  m.addAction("Stop", "Brings the vehicle to a dead stop.", stopNow);
}

void fillJump(ui::Menu& m) {
  m.addAction("Vehicle Jump",
              "The vehicle you drive hops up to Vehicle Jump Height, keeping its speed. Once a second, from the "
              "ground. Set Vehicle Jump Key to use it while driving.",
              jumpNow)
      .since("0.11.0");
  m.addFloat("Vehicle Jump Height", &options().jumpHeight, 1.0f, 10.0f, 0.5f, "%.1f m",
             "How high Vehicle Jump lifts the vehicle, in metres (3 m clears a car).", nullptr)
      .since("0.11.0");
  // Capture, shown text and clearing all use the one slot, so the row shows the key that tick()
  // reacts to.
  m.addAction("Vehicle Jump Key",
              "The key that makes your vehicle hop. Press this, then a key, or hold one pad button and press another. "
              "Esc: no key. Right clears it.",
              [] { settings::startHotkeyCapture(kJumpHotkey); })
      .value([] { return settings::hotkeyText(kJumpHotkey); })
      .onRight([] { settings::clearHotkey(kJumpHotkey); }, "Clear Hotkey")
      .noRemember()
      .since("0.11.0");
}

void fillProtection(ui::Menu& m) {
  VehicleOptions& o = options();
  // While this is on, tick() sets the damage flags every half second, but it doesn't undo them
  // once it is off. A car keeps them until putBackCars() or giveBackCars() runs, so switching off
  // needs a callback.
  m.addToggle("Indestructible", &o.indestructible, "Your vehicle can't be damaged and its tyres can't burst.",
              indestructibleChanged);
  // No callback, as a repair leaves nothing held on the car. The check runs every half second and
  // acts on a burst tyre, on a lowest health below 975, or below 999 while moving: at 980 a parked
  // car is left alone and one at speed 5 is repaired.
  m.addToggle("Auto Repair", &o.autoRepair,
              "Repairs the vehicle you're in as soon as it takes damage. An undamaged car is left alone.", nullptr);
  m.addAction("Fix Tyres", "Repair every tyre.", fixTyres);
}

void fillFuel(ui::Menu& m) {
  m.addAction("Refuel", "Fills the tank of the vehicle you're in. Value: the fuel in it now, as the game counts it.",
              refuelNow)
      .value(fuelText);
  // This flag belongs to the fuel area, not to VehicleOptions, which is why turnOff() in tick.cpp
  // switches it off through fuel::turnOff().
  m.addToggle("Infinite Fuel", &fuel::option(),
              "Keeps the tank full in any vehicle you get into. Off: it burns fuel again.", nullptr);
  m.addAction("Unlock (No Key)",
              "Unlocks the car you're in and clears its immobilizer, so you can start it without the Key Cloner. Any "
              "car, any point in the story.",
              unlockNow);
}
}  // namespace

// Outside the unnamed namespace because it is handed to vehiclemods::registerPage(): that area
// makes the page, and these rows come from here.
void addModificationRows(ui::Menu& m) {
  m.addAction("Next Preset",
              "Puts the game's next preset on your car: paint and trim, or department and livery on police cars. Add "
              "Current Vehicle to List keeps the one you like.",
              [] { stepPreset(1); })
      .value(presetStepText);
  m.addAction("Previous Preset", "The one before.", [] { stepPreset(-1); });
  m.addAction("Remove Tracker",
              "Takes the tracker off the car you're in (spawned, stolen or owned) and checks it. Its look doesn't "
              "change.",
              removeTrackerNow)
      .value(trackerText);
  m.addAction("Police Siren",
              "Gives your car or bike a police siren and lights; the horn turns it on and off. The first use each "
              "session takes a few seconds. Build 1.0.2.1 only.",
              sirenNow)
      .since("0.11.0");
}

// Makes the pages first and fills them afterwards, because the links on the Vehicle page need the
// other pages' indexes. An area that returns a negative index just loses its link. Later calls
// return the first index and add nothing.
int32_t registerVehiclePages() {
  if (g_page >= 0) return g_page;
  g_page = ui::addPage("Vehicle", "vehicle_options");
  const int32_t speedo = speedometer::registerPage();
  const int32_t shop = modshop::registerPages();
  const int32_t wheels = modshop::registerWheelsPage();
  const int32_t saved = savedveh::registerPages();
  const int32_t autoDrive = autodrive::registerPage();
  const int32_t performance = ui::addPage("Performance", "vehicle_performance");
  const int32_t jump = ui::addPage("Vehicle Jump", "vehicle_jump");
  const int32_t protection = ui::addPage("Protection & Repair", "vehicle_protection");
  const int32_t fuelPage = ui::addPage("Fuel & Keys", "vehicle_fuel");
  // The group name is the id of the Vehicle page, and only the four sub-pages made here are given
  // it at this point.
  for (int32_t p : {performance, jump, protection, fuelPage}) ui::page(p).rememberGroup = "vehicle_options";
  const int32_t mods = vehiclemods::registerPage(addModificationRows);
  fillVehicle(ui::page(g_page), shop, wheels, saved, autoDrive, mods, performance, jump, protection, fuelPage, speedo);
  fillPerformance(ui::page(performance));
  fillJump(ui::page(jump));
  fillProtection(ui::page(protection));
  fillFuel(ui::page(fuelPage));
  return g_page;
}

// Forgets the index but leaves the menu's pages alone, so the next registration runs in full and
// adds its pages again.
void resetVehiclePagesForTests() { g_page = -1; }

}  // namespace vehicles
