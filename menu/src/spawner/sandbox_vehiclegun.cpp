// The Vehicle Gun: its model pool, the hidden magazine, the shots and the
// jobs that load, fill and launch, and the launched vehicles' cap.
#include <cmath>
#include <cstdlib>

#include "core/aim.h"
#include "core/create.h"
#include "core/engine.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;  // SET_ENTITY_COORDS_NO_OFFSET
constexpr uint64_t kSetRotation = 0x0121BBE16337CEB2ull;     // SET_ENTITY_ROTATION
constexpr uint64_t kSetCollision = 0xF6BAC47309907DF6ull;    // SET_ENTITY_COLLISION
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ull;      // SET_ENTITY_VISIBLE
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;          // FREEZE_ENTITY_POSITION
constexpr uint64_t kFixed = 0x562E51A9867EED7Dull;           // SET_VEHICLE_FIXED
constexpr uint64_t kEngineHealth = 0x74B9AB107423A466ull;    // SET_VEHICLE_ENGINE_HEALTH
constexpr uint64_t kBodyHealth = 0x0D73985FAA33551Bull;      // SET_VEHICLE_BODY_HEALTH
constexpr uint64_t kTankHealth = 0x1C4136B3954D6E71ull;      // SET_VEHICLE_PETROL_TANK_HEALTH
// kMostModels limits how many models loadGunModels keeps in the pool. kMostWaiting limits the
// shots queued for fireLaunches, and vehicleGunShot drops a new shot while twelve are waiting.
constexpr size_t kMostModels = 8, kMostWaiting = 12;

// Gives a + b * k, so add(camera, direction, 9) is the point nine units from the camera along the
// direction.
Vector3 add(const Vector3& a, const Vector3& b, float k) {
  return game::makeVector3(a.x + b.x * k, a.y + b.y * k, a.z + b.z * k);
}
Vector3 scaled(const Vector3& v, float k) { return game::makeVector3(v.x * k, v.y * k, v.z * k); }
// The y component is dropped, so the camera's roll doesn't reach the vehicle. The 2 is the same
// rotation order vehicleGunShot reads the camera with, and the two have to match.
void turn(const Entity& v, const Vector3& rotation) {
  game::invokeNative(kSetRotation, v, game::makeVector3(rotation.x, 0, rotation.z), int32_t(2), true);
}
const char* className(int index) { return index >= 0 && index < 15 ? kVehicleClasses[index] : "?"; }

void queueGunModels() {
  // Set before the job is queued, so the next tick doesn't queue a second load. loadGunModels
  // clears it at its end, and a refused job clears it here so a later tick tries again.
  launcher.loadBusy = true;
  const int wanted = launcher.vehicleClass;
  if (!jobs::enqueue("Loading the Vehicle Gun's vehicles", [wanted] { loadGunModels(wanted); }))
    launcher.loadBusy = false;
}
}  // namespace

void setCollision(const Entity& e, bool a, bool b, bool c) { game::invokeNative(kSetCollision, e, a, b, c); }

// While the gun is on, the order is: load the pool for a new class, drop a magazine of another
// class, top it up, then look for a shot. While it is off, vehicles and models are handed back,
// each as soon as the job using them has ended.
void vehicleGunTick(double now) {
  if (launcher.on) {
    if (!launcher.loadBusy && launcher.vehicleClass != launcher.modelsClass) queueGunModels();
    // Waits for refillBusy because fillMagazine is still adding to the same list. Its loop ends
    // once the class differs, and a later tick then empties the magazine. A class of -1 means the
    // magazine belongs to none.
    if (launcher.magazineClass >= 0 && launcher.magazineClass != launcher.vehicleClass && !launcher.refillBusy)
      emptyMagazine();
    refillMagazine();
    // Shots are at least 0.05 apart on the clock of now, so holding fire doesn't launch on each
    // tick.
    if (now >= launcher.nextShot && engine::isShooting(game::playerPed())) {
      launcher.nextShot = now + 0.05;
      vehicleGunShot();
    }
    return;
  }
  if (!launcher.refillBusy && (!launcher.magazine.empty() || launcher.magazineClass >= 0)) emptyMagazine();
  if (!launcher.loadBusy && launcher.modelsClass >= 0) {
    std::vector<uint64_t> keys;
    // The swap empties the pool at once and leaves the keys to the job. With modelsClass at -1,
    // switching the gun on again starts a fresh load.
    keys.swap(launcher.models);
    launcher.modelsClass = -1;
    jobs::enqueue("Releasing the Vehicle Gun's vehicles", [keys] { releaseModels(keys); });
  }
}

void vehicleGunShot() {
  game::begin(kGameplayCamCoord);
  const Vector3 position = game::readVector(game::call());
  game::begin(kGameplayCamRot);
  game::push(int32_t(2));
  const Vector3 rotation = game::readVector(game::call());
  const Vector3 direction = game::directionFromRotation(rotation);
  // The class test keeps a shot fired just after a class change from launching a vehicle of the
  // old class. When the magazine has nothing to give, the shot goes to the slower queue below.
  if (launcher.on && launcher.magazineClass == launcher.vehicleClass &&
      fireFromMagazine(position, direction, rotation, launcher.speed)) {
    refillMagazine();
    return;
  }
  if (launcher.waiting.size() >= kMostWaiting) return;
  // The camera's pose and the speed are stored as they were at the shot, so the job launches where
  // the player aimed even if the camera has moved since.
  launcher.waiting.push_back({position, direction, rotation, launcher.speed});
  // A running fireLaunches works until the queue is empty, so it picks this request up as well. If
  // the job is refused, the request stays queued for the job of the next shot.
  if (launcher.fireBusy) return;
  launcher.fireBusy = true;
  if (!jobs::enqueue("Vehicle Gun", fireLaunches)) launcher.fireBusy = false;
}

bool fireFromMagazine(Vector3 cameraPosition, Vector3 direction, Vector3 cameraRotation, float speed) {
  Entity v;
  // Vehicles the game has removed in the meantime are skipped. v is reset for each of them, so a
  // magazine of gone vehicles ends in false and not in a dead handle.
  while (!launcher.magazine.empty()) {
    v = launcher.magazine.front();
    launcher.magazine.pop_front();
    if (game::entityExists(v)) break;
    v = {};
  }
  if (v.zero()) return false;
  // Moved and turned while still hidden and without collision, so it doesn't show or bump into
  // things at its old place. The calls after that undo what fillMagazine set and repair the
  // vehicle.
  game::invokeNative(kCoordsNoOffset, v, add(cameraPosition, direction, 9), false, false, false, -1.0f);
  turn(v, cameraRotation);
  setCollision(v, true, true, false);
  game::invokeNative(kSetVisible, v, true);
  setInvincible(v, false);
  game::invokeNative(kFixed, v);
  game::invokeNative(kEngineHealth, v, 1000.0f);
  game::invokeNative(kBodyHealth, v, 1000.0f);
  game::invokeNative(kTankHealth, v, 1000.0f);
  launch(v, scaled(direction, speed));
  keepLaunched(v);
  return true;
}

void keepLaunched(const Entity& v) {
  // New vehicles go at the back, so the list runs from oldest to newest, the order trimming relies
  // on.
  launcher.launched.push_back(v);
  if (!launcher.keepAll) trimOldest(launcher.launched, launcher.keep);
}

void emptyMagazine() {
  for (Entity v : launcher.magazine)
    if (game::entityExists(v)) game::deleteEntity(v);
  launcher.magazine.clear();
  launcher.magazineClass = -1;
}

bool inMagazine(const Entity& e) {
  for (const Entity& v : launcher.magazine)
    if (v == e) return true;
  return false;
}

void refillMagazine() {
  // Called on each tick and after each magazine shot, so it returns early when there is nothing to
  // do. The pool has to be loaded for the chosen class first.
  if (!launcher.on || launcher.refillBusy || launcher.loadBusy || launcher.modelsClass != launcher.vehicleClass ||
      launcher.models.empty() || (int)launcher.magazine.size() >= launcher.magazineSize)
    return;
  launcher.magazineClass = launcher.vehicleClass;
  launcher.refillBusy = true;
  const int wanted = launcher.vehicleClass;
  if (!jobs::enqueue("Loading the Vehicle Gun", [wanted] { fillMagazine(wanted); })) launcher.refillBusy = false;
}

void loadGunModels(int classIndex) {
  releaseModels(launcher.models);
  launcher.models.clear();
  std::vector<uint64_t> keys = vehicleClassModels(classIndex);
  shuffleKeys(keys);
  // A model that fails to load is passed over and the next key is tried, up to eight. The shuffle
  // above makes the pool a different pick on each load.
  for (size_t i = 0; i < keys.size() && launcher.models.size() < kMostModels; ++i)
    if (game::loadModel(keys[i], 3000)) launcher.models.push_back(keys[i]);
  // Set even if no model loaded, or the tick would queue the same load again and again. With an
  // empty pool, fireLaunches loads a model per shot.
  launcher.modelsClass = classIndex;
  launcher.loadBusy = false;
  util::log("sandbox: vehicle gun: %d models loaded (class %s)", (int)launcher.models.size(), className(classIndex));
  if (!launcher.on) {
    // Switched off meanwhile (after Unload no step would release them).
    releaseModels(launcher.models);
    launcher.models.clear();
    launcher.modelsClass = -1;
  }
}

void fillMagazine(int classIndex) {
  // All conditions are read again for each vehicle, since the switch, the class and the pool can
  // change while the job runs. An empty pool also ends the loop.
  while (launcher.on && classIndex == launcher.vehicleClass && classIndex == launcher.modelsClass &&
         !launcher.models.empty() && (int)launcher.magazine.size() < launcher.magazineSize) {
    const Vector3 p = game::entityCoords(game::playerPed());
    const uint64_t model = launcher.models[size_t(rand()) % launcher.models.size()];
    Entity v;
    if (!game::createVehicle(model, game::makeVector3(p.x, p.y, p.z - 25), 0, &v) || !game::entityExists(v)) {
      skipModel(model);
      continue;
    }
    game::invokeNative(kFreeze, v, true);
    game::invokeNative(kSetVisible, v, false);
    setCollision(v, false, false, false);
    setInvincible(v, true);
    // Checked again after creation: a vehicle made for a class no longer chosen, or after
    // switching off, is deleted and not stored.
    if (!launcher.on || launcher.vehicleClass != classIndex) {
      game::deleteEntity(v);
      break;
    }
    launcher.magazine.push_back(v);
  }
  launcher.refillBusy = false;
}

void fireLaunches() {
  while (!launcher.waiting.empty()) {
    const LaunchRequest r = launcher.waiting.front();
    launcher.waiting.pop_front();
    uint64_t model = 0;
    bool oneOff = false;
    // Without a usable pool, one model is picked from the whole class and loaded for this shot
    // alone. A shot whose model can't be had is dropped and the loop goes on.
    if (launcher.models.empty() || launcher.modelsClass != launcher.vehicleClass) {
      const std::vector<uint64_t> keys = vehicleClassModels(launcher.vehicleClass);
      if (keys.empty()) {
        util::notify("Vehicle Gun: no vehicle in that class");
        continue;
      }
      model = keys[size_t(rand()) % keys.size()];
      if (!game::loadModel(model, 3000)) {
        util::notify("Vehicle Gun: the model didn't load");
        continue;
      }
      oneOff = true;
    } else {
      model = launcher.models[size_t(rand()) % launcher.models.size()];
    }
    Entity v;
    const bool made = game::createVehicle(model, add(r.origin, r.direction, 9),
                                          std::atan2(-r.direction.x, r.direction.y), &v);
    // Released whether or not the vehicle was made. Pool models stay loaded for the next shots.
    if (oneOff) game::releaseModel(model);
    if (made && game::entityExists(v)) {
      turn(v, r.rotation);
      launch(v, scaled(r.direction, r.speed));
      keepLaunched(v);
    } else {
      skipModel(model);
    }
  }
  launcher.fireBusy = false;
}

void removeLaunched() { util::notify("Removed %d launched vehicles", removeAllListed(launcher.launched)); }

}  // namespace sandbox
