// Entity creation tasks and weapons: the create natives, then the wait for
// the pinned task.
#include <cstring>

#include "core.h"
#include "engine.h"
#include "plugmem.h"
#include "scripts.h"
#include "spawn.h"

namespace spawn {
namespace {
constexpr uint64_t kCreatePed = 0x84FAC91ED5FE7B56ull;
constexpr uint64_t kCreateVehicle = 0xE964952958DEF7B3ull;
constexpr uint64_t kCreateObject = 0xB5D931480F975EE7ull;
constexpr uint64_t kGiveItem = 0xF6B90B9A3B4F8493ull;
constexpr uint64_t kSetEntityVisible = 0x37B27ED0E86B4B03ull;
constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ull;
constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull;
constexpr uint64_t kDeletePed = 0x066C9A3A33F10EBFull;
constexpr uint64_t kDeleteVehicle = 0x73B58F071DF56F62ull;
constexpr uint64_t kDeleteEntity = 0x42E65B68B32C7387ull;

// absent is a printf format whose one %s takes the export's name; begin logs it when taskType
// finds no type for key.
struct TaskKind {
  uint64_t key;
  const char* absent;
};
constexpr TaskKind kPed{0x50C400F33D4A0D55ull, "%s: no ped task type in this script program"};
constexpr TaskKind kVehicle{0xB160382E3F59FF92ull, "%s: no vehicle task type in this script program"};
constexpr TaskKind kObject{0x5A67CA801EB43EC7ull, "%s: no object task type in this script program"};
constexpr TaskKind kGive{0x8DD851918FCDCCA4ull, "%s: no give task type in this script program"};

// The float's bit pattern, zero-extended to an argument word: 1.0f becomes 0x3F800000, not 1.
uint64_t bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
// Packs two 32-bit values into one word, low half first: pair(2, 0xFFFFFFFF) is
// 0xFFFFFFFF00000002. Upper bits of low are dropped.
uint64_t pair(uint64_t low, uint64_t high) { return (low & 0xFFFFFFFFull) | (high << 32); }

// The position's two words {x, y} and {z, w}, as they lie in memory.
void positionWords(const float* p, uint64_t* xy, uint64_t* zw) {
  memcpy(xy, p, 8);
  memcpy(zw, p + 2, 8);
}

bool emptyEntity(const Entity& e) { return e.a == 0 && e.b == 0; }

// The gate, the task type, the native call; word 0 of the result, or 0 and the
// export has failed (logged).
bool begin(const char* name, const TaskKind& kind, uint32_t* token) {
  // Comes first so that nothing is looked up when the gate refuses. token is usable only when
  // begin returns true.
  if (!ready(name)) return false;
  *token = taskType(kind.key);
  if (!*token) {
    core::log(kind.absent, name);
    return false;
  }
  return true;
}

// Pushes the words in array order and keeps only the first result word, which is enough for a task
// address or a flag.
uint64_t call(uint64_t id, const uint64_t* words, int count) {
  nativeInit(id);
  for (int i = 0; i < count; ++i) nativePush64(words[i]);
  return nativeCall()[0];
}
}  // namespace

namespace {
// waitTask reads this at each check past the frame limit, so a change also reaches waits already
// running.
uint64_t floorMs = kTaskFloorMs;
}
void setTaskFloorMs(uint64_t ms) { floorMs = ms; }

// The object is looked up from the handle each time, since the game may rewrite the record between
// frames. copy is meaningful only when this returns true.
bool taskDone(const PinRecord& pin, uint8_t* copy) {
  const uint64_t object = taskObject(pin.handle);
  return object && readGuarded(object, copy, 64) && copy[kTaskState] >= kTaskEnded;
}

// Returns 1 only for a task that ended with status 5, no error and, if out is given, a non-empty
// entity. It yields to other scripts, so anything the caller needs afterwards must survive frames
// passing.
int waitTask(uint64_t task, Entity* out, const char* name, uint64_t removeWith) {
  if (out) *out = Entity{0, 0};
  // Tests the same 64 bytes that taskDone later copies, before the address reaches the game's pin
  // function.
  PinRecord* pin = readable(task, 64) ? holdPin(task, name, removeWith) : nullptr;
  if (!pin) {
    core::log("%s: the create native gave no task it could hold", name);
    return 0;
  }
  // The record is the hook's: the game rewrites it while this script waits.
  uint8_t copy[64];
  // Both limits must pass before giving up. At 60 frames a second, 300 frames take 5 s and the 12
  // s floor decides; at 10 they take 30 s and the frame count decides.
  int waits = 0;
  const double since = core::nowMs();
  while (!taskDone(*pin, copy)) {
    scriptWait(0);
    // A fast game passes 300 frames before a model has streamed in.
    if (++waits >= kTaskFrames && core::nowMs() - since >= (double)floorMs) {
      // Not releasePin: the task may still be running, so the record stays pinned until tickPins
      // sees it end.
      abandonPin(pin);
      core::log("%s: not done after %d frames", name, waits);
      return 0;
    }
  }
  // copy already holds all that is read below, so the pin can go before the outcome is judged and
  // no return path leaks it.
  releasePin(pin);
  // taskDone also accepts statuses above 5, which mean the task ended without success.
  if (copy[kTaskState] != kTaskEnded) {
    core::log("%s: the game refused it (status %u)", name, (unsigned)copy[kTaskState]);
    return 0;
  }
  uint64_t error;
  memcpy(&error, copy + kTaskError, 8);
  if (error) {
    core::log("%s: the game refused it (error object at +0x20)", name);
    return 0;
  }
  // A give passes no out: ending without an error is its whole success.
  if (!out) return 1;
  memcpy(out, copy + kTaskResult, sizeof *out);
  return emptyEntity(*out) ? 0 : 1;
}

// Called by tickPins after the unpin, so copy is the only view of the task left here.
void removeLate(const char* name, uint64_t removeWith, const uint8_t* copy) {
  uint64_t error;
  Entity made;
  memcpy(&error, copy + kTaskError, 8);
  memcpy(&made, copy + kTaskResult, sizeof made);
  if (copy[kTaskState] != kTaskEnded || error || emptyEntity(made)) return;
  // No script is running here, so the natives get the hook's own context; the previous one is put
  // back at the end.
  scripts::Context* was = scripts::current();
  scripts::setCurrent(scripts::hookContext());
  const auto exists = [&] {
    const uint64_t words[2] = {made.a, made.b};
    return (call(kEntityExists, words, 2) & 0xFF) != 0;
  };
  if (exists()) {
    const uint64_t mission[4] = {made.a, made.b, 1, 1};
    call(kSetMissionEntity, mission, 4);
    // The delete native gets the address of a copy, because it may overwrite the entity; made must
    // stay intact for exists.
    Entity slot = made;
    const uint64_t at[1] = {(uint64_t)(uintptr_t)&slot};
    call(removeWith, at, 1);
    // The general delete is tried only if the kind's own one left the entity there, with slot
    // refilled first.
    if (exists()) {
      slot = made;
      call(kDeleteEntity, at, 1);
    }
    core::log("%s: made after its wait gave up: %s", name, exists() ? "couldn't be removed" : "removed");
  }
  scripts::setCurrent(was);
}
}  // namespace spawn

using spawn::pair;

namespace {
// The empty entity in the caller's out, before anything can refuse.
void clearOut(Entity* out) {
  const Entity empty{0, 0};
  plugmem::out(out, &empty, sizeof empty);
}
}  // namespace

TORVALEN_API int spawnPed(uint64_t modelKey, const float* position, float heading, Entity* out) {
  if (!out) return 0;
  clearOut(out);
  // The pin record keeps this pointer for a log line that may come after this call has returned; a
  // literal lasts that long.
  static const char* name = "spawnPed";
  if (!position) {
    core::log("%s: refused: no position given", name);
    return 0;
  }
  float at[4];
  // Copies all four floats, so the caller's array must have four, unlike spawnVehicle's three.
  plugmem::in(at, position, sizeof at);
  uint32_t token;
  if (!spawn::begin(name, spawn::kPed, &token)) return 0;
  uint64_t xy, zw;
  spawn::positionWords(at, &xy, &zw);
  const uint64_t words[14] = {modelKey, xy, zw, spawn::bits(heading), 1, 0, 1, 0, 0, 0xFF0F0403u, 1, 0, 0, token};
  const uint64_t task = spawn::call(spawn::kCreatePed, words, 14);
  if (!spawn::waitTask(task, out, name, spawn::kDeletePed)) return 0;
  // Uses the entity waitTask has just written to out; visibility can be set only now that the ped
  // exists.
  const uint64_t visible[3] = {out->a, out->b, 1};
  spawn::call(spawn::kSetEntityVisible, visible, 3);
  return 1;
}

TORVALEN_API int spawnVehicle(uint64_t modelKey, const float* position, float heading, Entity* out) {
  if (!out) return 0;
  clearOut(out);
  static const char* name = "spawnVehicle";
  if (!position) {
    core::log("%s: refused: no position given", name);
    return 0;
  }
  float at[3];  // the fourth float is not read
  plugmem::in(at, position, sizeof at);
  uint32_t token;
  if (!spawn::begin(name, spawn::kVehicle, &token)) return 0;
  // zw starts at 0 because only z is copied in; the upper half, where a fourth float would lie,
  // stays zero.
  uint64_t xy, zw = 0;
  memcpy(&xy, at, 8);
  memcpy(&zw, at + 2, 4);
  // pair(0, bits(-1.0f)) puts the float in the upper half: 0xBF80000000000000. The token goes
  // last, as in the other creates.
  const uint64_t words[14] = {modelKey, 0, 0, pair(0, 0xFFFFFFFFu), xy, zw, spawn::bits(heading),
                              0x10100, 0, 0, pair(0, spawn::bits(-1.0f)), 0, 0, token};
  const uint64_t task = spawn::call(spawn::kCreateVehicle, words, 14);
  return spawn::waitTask(task, out, name, spawn::kDeleteVehicle);
}

TORVALEN_API int spawnObject(uint64_t modelKey, const float* position, Entity* out) {
  if (!out) return 0;
  clearOut(out);
  static const char* name = "spawnObject";
  if (!position) {
    core::log("%s: refused: no position given", name);
    return 0;
  }
  float at[4];
  plugmem::in(at, position, sizeof at);
  uint32_t token;
  if (!spawn::begin(name, spawn::kObject, &token)) return 0;
  uint64_t xy, zw;
  spawn::positionWords(at, &xy, &zw);
  const uint64_t words[11] = {modelKey, xy, zw, 0, 1, 0, 0, 0, 0, 0, token};
  const uint64_t task = spawn::call(spawn::kCreateObject, words, 11);
  return spawn::waitTask(task, out, name, spawn::kDeleteEntity);
}

TORVALEN_API int giveWeapon(const Entity* ped, uint32_t weaponHash) {
  // A zero hash returns without a log line, before ped is looked at.
  if (!weaponHash) return 0;
  static const char* name = "giveWeapon";
  if (!ped) {
    core::log("%s: refused: no ped given", name);
    return 0;
  }
  Entity who;
  plugmem::in(&who, ped, sizeof who);
  uint32_t token;
  if (!spawn::begin(name, spawn::kGive, &token)) return 0;
  const uint64_t words[10] = {who.a, who.b, 0, 0, weaponHash, pair(2, 0xFFFFFFFFu), pair(0, 0xE4DF46D5u), 0, 0,
                              token};
  const uint64_t task = spawn::call(spawn::kGiveItem, words, 10);
  // A give makes no entity, so out is null and removeWith 0: if it ends after the give-up,
  // tickPins only unpins it.
  if (!spawn::waitTask(task, nullptr, name, 0)) return 0;
  core::log("%s: gave 0x%08X", name, weaponHash);
  return 1;
}
