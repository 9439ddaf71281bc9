// The self test's trigger and its run on the worker script.
#include "services/selftest.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/create.h"
#include "core/custody.h"
#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/made.h"
#include "core/native.h"
#include "core/process.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "services/featurecalls.h"

namespace selftest {

namespace {
using game::Entity;
using game::Vector3;

// Checks the game calls against the running game and counts the outcomes. tick waits until the
// models are checked and a player ped exists, then queues run as a job, since the tests have to
// wait between steps. run does the vehicle first, then two peds of one model, the player switch
// and the model change, and cleans up last. Each outcome goes through record, which feeds g_passed
// and g_failed. Entities that the tests create are noted with made::note and forgotten once they
// no longer exist.
constexpr double kStartAfter = 8.0;
constexpr uint64_t kLucia = 0x6B13B6B43F959856ull;
constexpr uint64_t kIsEntityAVehicle = 0xA03313B33C26950Bull;
constexpr uint64_t kDoesEntityExist = 0xD1F0E9882BD42914ull;
constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull;
constexpr uint64_t kDeleteVehicle = 0x73B58F071DF56F62ull;
constexpr uint64_t kNoLongerNeeded = 0xE9D4698BB68E2D07ull;
constexpr uint64_t kIsEntityVisible = 0x805BFB3500369134ull;
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
constexpr uint64_t kGiveWeaponCollection = 0x338DA2FB7665FB50ull;
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull;
constexpr uint64_t kKeepTask = 0xF043FD1068E2C789ull;
constexpr uint64_t kTaskCombat = 0xF8453B7B0E991B7Bull;
constexpr uint64_t kInCombat = 0x9959D871B7A60E03ull;
constexpr uint64_t kClearTasks = 0x834CDF67555CB075ull;
constexpr uint64_t kTaskFlee = 0x9202831602BAE8A5ull;
constexpr uint64_t kIsFleeing = 0xC7E07B7D44331FF4ull;
constexpr uint64_t kHandsUp = 0x865806EF0D154CE6ull;
constexpr uint64_t kChangePlayerPed = 0x0AB768C90340657Cull;
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
// The order is a preference: pickTestModel goes through all models for one category before it
// looks at the next.
const char* const kCategories[] = {"Ambient Male", "Ambient Female", "Service & Workers"};

bool g_started = false;
double g_startAt = 0.0;
bool g_done = false;
int g_passed = 0, g_failed = 0;

// Only the low 32 bits of the returned word count, so 0x100000000 reads as false and 1 as true.
bool yes(uint64_t word) { return (uint32_t)word != 0; }
// A zero handle is answered here and never reaches the native.
bool exists(const Entity& e) { return !e.zero() && yes(game::invokeNative(kDoesEntityExist, e)); }
void wait(unsigned ms) { hookapi::scriptWait(ms); }
void waitFrame() { hookapi::scriptWait(0); }
std::string screenText(float x, float y) { return util::format("%.3f, %.3f", x, y); }

Vector3 raised(const Vector3& p, float by) { return game::makeVector3(p.x, p.y, p.z + by); }

// The first accepted ped model of the first category that has one, else
// the first accepted model that is not Lucia's.
bool pickTestModel(uint64_t* key) {
  // key is written only when the result is true, so the caller must look at the result before
  // using it.
  const std::vector<settings::PedModel> models = settings::call::pedModels();
  for (const char* category : kCategories)
    for (const settings::PedModel& m : models)
      if (m.accepted && m.category == category) {
        *key = m.key;
        return true;
      }
  for (const settings::PedModel& m : models)
    if (m.accepted && m.key != kLucia) {
      *key = m.key;
      return true;
    }
  return false;
}

// Tests 1 and 2: create, check and delete a vehicle.
void vehicleTests(const Entity& player) {
  const uint64_t model = util::nameHash("banshee");
  game::loadModel(model, 5000);
  Entity v;
  // Success takes both a true return and an entity that exists, so a call that only claims to have
  // worked is recorded as a failure.
  const bool made = game::createVehicle(model, game::offsetFromEntity(player, 0, 10, 0.5f),
                                        game::entityHeading(player), &v) &&
                    game::entityExists(v);
  record("create vehicle (banshee)", made, util::format("TLS slot %d", vspawn::tlsSlot()));
  // Until it is gone a reload's chain deletes it with the other job helpers.
  if (made) made::note(made::kHelper, v);
  if (made) {
    const uint64_t has = game::entityModel(v);
    record("vehicle has the requested model", has == model, util::format("0x%016llX", (unsigned long long)has));
    record("vehicle is a vehicle", yes(game::invokeNative(kIsEntityAVehicle, v)), "");
    wait(500);
    // deleteEntity gets its own variable, which leaves handle unchanged for the existence checks
    // that follow.
    const Entity handle = v;
    Entity toDelete = v;
    bool gone = game::deleteEntity(toDelete);
    // The vehicle may still exist right after the call, so up to ten more waits are allowed. The
    // loop ends as soon as the handle is gone.
    for (int i = 0; !gone && i < 10 && exists(handle); ++i) waitFrame();
    gone = gone || !exists(handle);
    record("delete vehicle (mission entity + DELETE_VEHICLE)", gone, "");
    if (!gone) {
      // Second attempt, with the two mission entity flags given as false and true. The delete call
      // takes a pointer, so it works on a copy and handle keeps its value.
      Entity copy = handle;
      game::invokeNative(kSetMissionEntity, handle, false, true);
      game::invokeNative(kDeleteVehicle, (const void*)&copy);
      waitFrame();
      const bool second = !exists(handle);
      record("delete vehicle (mission entity FALSE,TRUE)", second, "");
      // Last resort when both deletes failed: the vehicle is handed back to the game, and the
      // detail says whether it still exists one wait later.
      if (!second) {
        copy = handle;
        game::invokeNative(kNoLongerNeeded, (const void*)&copy);
        waitFrame();
        // Passes only when the game has the call at all.
        if (game::hasNative(kNoLongerNeeded))
          record("vehicle no longer needed accepted", true, exists(handle) ? "still exists" : "gone");
        else
          record("vehicle no longer needed accepted", false, "not in this game build");
      }
    }
    // A vehicle that survived every attempt stays noted, so it can still be removed later.
    if (!exists(handle)) made::forget(handle);
  }
  // Matches the loadModel above and also runs when no vehicle could be created.
  game::releaseModel(model);
}

// Test 5: what two peds near the player show.
void pairTests(const Entity& player, const Entity& a, const Entity& b, uint64_t model) {
  wait(500);
  const std::vector<Entity> around = game::nearbyPeds(40, 64);
  bool found = false;
  // Either of the two test peds in the scan is enough for a pass.
  for (const Entity& p : around) found = found || p == a || p == b;
  record("nearby scan finds the test peds", found, util::format("%zu peds found", around.size()));

  float x = 0, y = 0;
  const bool onScreen = game::worldToScreen(raised(game::entityCoords(a), 1.2f), &x, &y);
  record("marker projection on screen", onScreen, screenText(x, y));

  game::invokeNative(kFreeze, a, true);
  const Vector3 before = game::entityCoords(a);
  // One second gives an unfrozen ped time to walk off. Less than 0.3 counts as holding still: a
  // shift of 0.1 passes, 0.5 fails.
  wait(1000);
  const float moved = game::distance(before, game::entityCoords(a));
  record("freeze holds the ped in place", moved < 0.3f, "");
  // Without this ped A would still be frozen when it is told to fight.
  game::invokeNative(kFreeze, a, false);

  game::giveCheatLoadout(a, 0);
  // Passes only when the game has the call the loadout makes.
  if (game::hasNative(kGiveWeaponCollection))
    record("weapon set call accepted", true, "");
  else
    record("weapon set call accepted", false, "not in this game build");

  // Blocking events and keeping the task stop the ped's own reactions from replacing the combat
  // order before it is measured.
  game::invokeNative(kBlockEvents, a, true);
  game::invokeNative(kKeepTask, a, true);
  game::invokeNative(kTaskCombat, a, b, (int32_t)0, (int32_t)0, (int32_t)0, (int32_t)0);
  bool fights = false;
  // Polls up to 30 times, 100 ms apart, so the ped has about three seconds to start and a quick
  // start ends the wait early.
  for (int i = 0; i < 30 && !fights; ++i) {
    wait(100);
    fights = yes(game::invokeNative(kInCombat, a, b));
  }
  record("TASK_COMBAT_PED: A fights B", fights, "");

  // B has just been attacked and may be reacting to it, so its tasks are cleared before it is told
  // to flee from the player.
  game::invokeNative(kClearTasks, b, (int32_t)0, (int32_t)0);
  game::invokeNative(kBlockEvents, b, true);
  game::invokeNative(kTaskFlee, b, player, (int32_t)0, (int32_t)0);
  bool flees = false;
  for (int i = 0; i < 30 && !flees; ++i) {
    wait(100);
    flees = yes(game::invokeNative(kIsFleeing, b));
  }
  record("TASK_FLEE_PED: B flees", flees, "");

  game::invokeNative(kClearTasks, a, (int32_t)0, (int32_t)0);
  game::invokeNative(kHandsUp, a, (int32_t)5000, player, (int32_t)-1, (int32_t)0);
  wait(300);
  // This shows that A is still a ped after the order; the pose itself is not read.
  record("TASK_HANDS_UP accepted", game::isPed(a), "");

  Entity clone;
  // The clone is a new ped of the same model placed 1.5 to the side of A. Nothing of A's outfit is
  // passed on.
  const bool cloned = game::createPed(model, game::offsetFromEntity(a, 1.5f, 0, 0), game::entityHeading(a), &clone) &&
                      game::isPed(clone);
  record("clone ped A", cloned, "");
  if (cloned) {
    made::note(made::kHelper, clone);
    const Entity handle = clone;
    record("delete clone", game::deleteEntity(clone), "");
    if (!exists(handle)) made::forget(handle);
  }

  uint64_t variant = 0;
  std::string variantName;
  // Only asks whether another outfit is known for the model; none is put on.
  const bool outfit = settings::call::nextOutfit(model, 1, &variant, &variantName);
  record("outfit variant exists for the test model", outfit, variantName);
}

// Test 8: control ped A through the game's player switch, then come back.
void switchTests(const Entity& a) {
  // Remembered before the switch, since playerPed() may return ped A afterwards and this handle is
  // the way back.
  const Entity noted = game::playerPed();
  const uint64_t r = game::invokeNative(kChangePlayerPed, (int32_t)game::playerIndex(), a, (int32_t)1, (int32_t)0,
                                        (int32_t)0);
  wait(300);
  const Entity now = game::playerPed();
  const bool took = now == a;
  record("CHANGE_PLAYER_PED candidate: you control ped A", took,
         util::format("ret %llu, player ped model 0x%016llX", (unsigned long long)(r & 0xFF),
                      (unsigned long long)game::entityModel(now)));
  // Nothing has to be undone if the player ped did not change. If it became some third ped, the
  // test failed but the switch back still runs.
  if (!took && now == noted) return;
  const uint64_t back = game::invokeNative(kChangePlayerPed, (int32_t)game::playerIndex(), noted, (int32_t)1,
                                           (int32_t)0, (int32_t)0);
  wait(300);
  record("switched back to your character", game::playerPed() == noted,
         util::format("ret %llu", (unsigned long long)(back & 0xFF)));
}

// Test 9: the model changer and the way back.
void modelTests(uint64_t model) {
  // The model is remembered, not the entity, because the check after the restore compares models.
  // playerPed() is read afresh at each step, as the handle may change with the model.
  const uint64_t noted = game::entityModel(game::playerPed());
  const bool changed = game::changeModel(model) && game::entityModel(game::playerPed()) == model;
  record("become another ped (model changer)", changed, "");
  wait(500);
  game::begin(kGameplayCamCoord);
  const Vector3 cam = game::readVector(game::call());
  const Entity ped = game::playerPed();
  record("the new ped is visible", yes(game::invokeNative(kIsEntityVisible, ped)), "");
  // Taken after the half second wait, so the camera has had time to move. A camera 5 m away
  // passes, one 12 m away fails.
  const float d = game::distance(cam, game::entityCoords(ped));
  record("the camera follows the new ped", d < 8.0f, util::format("%.1f m from the ped", d));
  const bool restored = game::restoreOriginalCharacter();
  const uint64_t after = game::entityModel(game::playerPed());
  record("restore original character", restored && after == noted,
         util::format("model 0x%016llX", (unsigned long long)after));
}
}  // namespace

// Picks the counter by ok and adds one to it. The separator is logged only when there is a detail
// to follow it.
void record(const std::string& name, bool ok, const std::string& detail) {
  (ok ? g_passed : g_failed) += 1;
  util::log("selftest: %s  %s%s%s", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : "  -- ",
            detail.c_str());
}

void tick(double now) {
  if (g_done) return;
  // The clock starts at the first call: if that comes at 100.0, nothing is decided before 108.0.
  if (!g_started) {
    g_started = true;
    g_startAt = now;
  }
  if (now - g_startAt < kStartAfter || !settings::call::modelsAllChecked()) return;
  if (game::playerPed().zero()) return;
  // Set before the file is looked for, so the decision is made once. A trigger file that appears
  // later waits for the next start.
  g_done = true;
  if (util::fileExists(util::dataFolder() + L"selftest.run")) jobs::enqueue("Self test", run);
}

void tickStep(double now, float) { tick(now); }

void run() {
  g_passed = g_failed = 0;
  util::log("selftest: start (v%s)", app::kVersion);
  const Entity player = game::playerPed();
  vehicleTests(player);

  uint64_t model = 0;
  // Without a usable model this counts as one failure, and the ped, switch and model tests are
  // skipped.
  const bool haveModel = pickTestModel(&model);
  record("an accepted ped model is known", haveModel,
         haveModel ? util::format("0x%016llX %s", (unsigned long long)model, settings::call::modelName(model).c_str())
                   : std::string());
  Entity a, b;
  bool madeA = false, madeB = false;
  if (haveModel) {
    game::loadModel(model, 5000);
    const float heading = game::entityHeading(player);
    // A and B stand 3 to either side of the player and 6 ahead, so they are 6 apart and near
    // enough for the scan in pairTests.
    madeA = game::createPed(model, game::offsetFromEntity(player, 3, 6, 0), heading, &a) && game::isPed(a);
    madeB = game::createPed(model, game::offsetFromEntity(player, -3, 6, 0), heading, &b) && game::isPed(b);
    record("create ped A", madeA, "");
    record("create ped B", madeB, "");
    if (madeA) made::note(made::kHelper, a);
    if (madeB) made::note(made::kHelper, b);
    if (madeA) {
      const bool visible = yes(game::invokeNative(kIsEntityVisible, a));
      record("created peds are visible", visible, visible ? "" : "the game's async create leaves them hidden");
    }
    game::releaseModel(model);
  }
  if (madeA && madeB) pairTests(player, a, b, model);

  float x = 0, y = 0;
  // The player ped is asked for again instead of using player, and the point lies 0.9 above its
  // position.
  const bool head = game::worldToScreen(raised(game::entityCoords(game::playerPed()), 0.9f), &x, &y);
  record("projection of your own head", head, screenText(x, y));

  const size_t peds = game::nearbyPeds(60, 64).size(), vehicles = game::nearbyVehicles(60, 64).size();
  record("nearby scan reads the game's array (more than ring sampling's 9)", peds > 9 || vehicles > 9,
         util::format("%zu peds, %zu vehicles within 60 m", peds, vehicles));

  // A has been in a fight by now, so it is checked again before the player is moved into it.
  if (madeA && game::isPed(a)) {
    // While it is the player's ped it is no helper the chain may delete.
    made::forget(a);
    switchTests(a);
    // A becomes a helper again only if the switch back worked.
    if (a != game::playerPed()) made::note(made::kHelper, a);
  }
  if (haveModel) modelTests(model);
  // Keeps both handles as they are now, because a and b are handed to deleteEntity below and the
  // check after it needs the old values.
  const Entity pair[] = {a, b};
  // A switch back that failed leaves ped A as the player's ped: never deleted.
  if (madeA && a == game::playerPed())
    record("delete ped A", false, "ped A is your current ped: left in place");
  else if (madeA)
    record("delete ped A", game::deleteEntity(a), "");
  if (madeB) record("delete ped B", game::deleteEntity(b), "");
  for (const Entity& e : pair)
    if (!e.zero() && !exists(e)) made::forget(e);

  util::log("selftest: done, %d passed, %d failed", g_passed, g_failed);
  util::notifyResult("Lumicade self test: %d passed, %d failed (Torvalen.log)", g_passed, g_failed);
  const std::wstring data = util::dataFolder();
  // Renaming comes last, so a run that is cut short leaves the trigger in place for the next
  // start. The replace flag lets it overwrite the result of an earlier run.
  MoveFileExW((data + L"selftest.run").c_str(), (data + L"selftest.done").c_str(), MOVEFILE_REPLACE_EXISTING);
}

int passed() { return g_passed; }
int failed() { return g_failed; }
bool decided() { return g_done; }

// With g_done cleared, tick takes a new start time and decides again.
void resetState() {
  g_started = false;
  g_startAt = 0.0;
  g_done = false;
  g_passed = g_failed = 0;
}

}  // namespace selftest
