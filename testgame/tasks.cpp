/*
 * Models creation requests that a script starts and then polls. start checks the token's type,
 * makes the script object and adds an entry to a list; frame counts the pending entries down, and
 * advance writes the outcome into the object's memory, with giveItem trying the inventory first
 * for gives. One mutex guards the list, and entries stay in it after they end, so dump can print
 * them in the order they started.
 */
#include "testgame/tasks.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "testgame/arsenal.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/inventory.h"
#include "testgame/items.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"

using namespace smlayout;

namespace tasks {
namespace {
// These tables and modes are indexed by Kind, so their order must follow the enum: kVehicle is 1
// and picks "vehicle", kVehicleRecord and kVehicleKey.
constexpr const char* kNames[] = {"ped", "vehicle", "object", "give"};
constexpr uint32_t kRecords[] = {kPedRecord, kVehicleRecord, kObjectRecord, kGiveRecord};
constexpr uint64_t kKeys[] = {kPedKey, kVehicleKey, kObjectKey, kGiveKey};

struct Task {
  Kind kind;
  // A handle, not an address: advance looks the object up again each time and does nothing if the
  // lookup gives zero.
  uint32_t handle;
  int left;
  Params p;
  // Copied from modes at the start, so a later setMode leaves tasks already in the list alone.
  Mode mode;
  const char* state;
  world::Entity beside;  // the game's entity placed by the spot (setMissionBeside)
};
std::mutex mutex;
std::vector<Task> list;
Mode modes[kKinds] = {kFinish, kFinish, kFinish, kFinish};
int frames = 3;
int refuseFirst[kKinds] = {};  // the next N tasks of the kind are refused
uint8_t giveStatus = kTaskDone;
world::Entity giveLeaves{0, 0};
int32_t madePopulation = 5;
float missionBeside = 0;
uint64_t badTokens = 0;
// What a refused task's error field points at.
uint8_t errorObject[64];
// Takes no lock itself: its callers hold the mutex.
void advance(Task& t);
}  // namespace

bool kindOf(const std::string& name, Kind* out) {
  for (int k = 0; k < kKinds; ++k)
    if (name == kNames[k]) {
      *out = (Kind)k;
      return true;
    }
  return false;
}

void setMode(Kind kind, Mode mode) { modes[kind] = mode; }
void refuseNext(Kind kind, int n) { refuseFirst[kind] = n < 0 ? 0 : n; }
void setGiveStatus(uint8_t status) { giveStatus = status; }
void setGiveLeaves(const world::Entity& e) { giveLeaves = e; }
void setMadePopulation(int32_t population) { madePopulation = population; }
void setFrames(int n) { frames = n < 0 ? 0 : n; }
void setMissionBeside(float metres) { missionBeside = metres; }

uint64_t start(Kind kind, uint32_t token, const Params& p) {
  const uint64_t record = machine::recordOf(machine::callingProgram(), token);
  uint64_t key = 0;
  if (record) memcpy(&key, (const void*)(uintptr_t)(record + kRecordKey), 8);
  std::lock_guard<std::mutex> lock(mutex);
  // A give also takes a token of the vehicle type (the menu's item gives use it).
  const bool accepted = key == kKeys[kind] || (kind == kGive && key == kVehicleKey);
  // The key stays 0 when no record is found. A missing record and a wrong type both count as bad
  // tokens; a failed allocation below returns 0 uncounted.
  if (!record || !accepted) {
    ++badTokens;
    return 0;
  }
  // The type comes from the kind, not the token, so a give started with a vehicle token still gets
  // a give object.
  const uint64_t object = machine::newObject(machine::taskRecord(kRecords[kind]), kTaskSize);
  const uint32_t handle = object ? machine::newHandle(object) : 0;
  if (!handle) return 0;
  Mode mode = modes[kind];
  // After refuseNext(kPed, 2) the next two ped tasks are refused and the third follows modes
  // again. The refusal shows when the countdown ends, not here.
  if (refuseFirst[kind] > 0) --refuseFirst[kind], mode = kRefuse;
  world::Entity beside{0, 0};
  if (missionBeside > 0 && kind != kGive) {
    const float at[3] = {p.pos[0] + missionBeside, p.pos[1], p.pos[2]};
    // The cast needs entities::Kind to number ped, vehicle and object as Kind does. With x at 10
    // and missionBeside at 2 the extra entity stands at x 12, even if the task itself is refused
    // later.
    beside = entities::create((entities::Kind)kind, p.model, at, p.heading, p.pos[3]);
    entities::with(beside, [](entities::State& s) { s.population = 7; });
  }
  list.push_back({kind, handle, frames, p, mode, "pending", beside});
  // With zero frames the outcome is in the object before the caller sees it. The push comes first
  // because advance works on the list entry.
  if (frames == 0) advance(list.back());
  return object;
}

void landNever() {
  std::lock_guard<std::mutex> lock(mutex);
  for (Task& t : list)
    if (strcmp(t.state, "never") == 0) {
      // The mode has to change first, or advance would take its kNever branch again.
      t.mode = kFinish;
      advance(t);
    }
}

void frame() {
  std::lock_guard<std::mutex> lock(mutex);
  // With frames at 3 a task ends on the third call. If its object can't be found it stays pending
  // and is tried again on the next frame.
  for (Task& t : list)
    if (strcmp(t.state, "pending") == 0 && --t.left <= 0) advance(t);
}

namespace {
// A catalogue item goes into the player's inventory: under the container
// given, else under the character's own node.
bool giveItem(const Params& p) {
  if (tginventory::givePhoneCase(p.ped, p.weapon)) return true;
  // Clothing goes into the story character's wardrobe.
  if (tgclothing::isItem(p.weapon)) return tginventory::giveClothing(p.ped, p.weapon);
  bool item = false;
  for (const tgitems::GameItem& g : tgitems::kGameItems) item = item || g.hash == p.weapon;
  if (!item) return false;
  const world::Entity me = world::player();
  if (me.a != p.ped.a || me.b != p.ped.b) return false;
  const std::vector<tginventory::Owner> owners = tginventory::owners(tginventory::kPlayerInventory);
  if (owners.empty()) return false;
  // Either half being non-zero means a container was given, and then both halves are used, so {0,
  // 5} gives lo 0 and hi 5.
  const uint64_t lo = p.into[0] || p.into[1] ? p.into[0] : owners[0].lo;
  const uint64_t hi = p.into[0] || p.into[1] ? p.into[1] : owners[0].hi;
  return tginventory::addUnder(tginventory::kPlayerInventory, lo, hi, p.weapon, 0, p.count < 1 ? 1 : p.count);
}

void advance(Task& t) {
  uint8_t* o = (uint8_t*)(uintptr_t)machine::objectOf(t.handle);
  if (!o) return;
  Mode mode = t.mode;
  world::Entity made{0, 0};
  if (mode == kFinish) {
    if (t.kind == kGive) {
      // The routes are tried in order until one succeeds; if all fail, the give ends as refused.
      if (!giveItem(t.p) && !tgarsenal::give(t.p.ped, t.p.weapon, t.p.words) &&
          !entities::giveWeapon(t.p.ped, t.p.weapon))
        mode = kRefuse;
    } else {
      made = entities::create((entities::Kind)t.kind, t.p.model, t.p.pos, t.p.heading, t.p.pos[3]);
      entities::with(made, [](entities::State& s) { s.population = madePopulation; });
    }
  }
  // Returns before any write, so the object keeps the state it had.
  if (mode == kNever) {
    t.state = "never";
    return;
  }
  if (mode == kRefuse) {
    const uint64_t e = (uint64_t)(uintptr_t)errorObject;
    memcpy(o + kTaskError, &e, 8);
  }
  if (t.kind == kGive) made = giveLeaves;
  // Refused and empty creates still have a zero entity here, while a give writes giveLeaves
  // whatever its mode.
  memcpy(o + kTaskResult, &made, 16);
  // Refused and empty tasks end as done too; a refusal differs by its error field. The state is
  // written after the error and the result.
  o[kTaskState] = t.kind == kGive && mode == kFinish ? giveStatus : kTaskDone;
  t.state = mode == kRefuse ? "refused" : mode == kEmpty ? "empty" : "done";
}
}  // namespace

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  for (size_t i = 0; i < list.size(); ++i) {
    const world::Entity& b = list[i].beside;
    fprintf(f, "story task %zu %s %s", i, kNames[list[i].kind], list[i].state);
    if (b.a || b.b) fprintf(f, " beside %016llX:%016llX", (unsigned long long)b.a, (unsigned long long)b.b);
    fputc('\n', f);
  }
  fprintf(f, "story bad-tokens %llu\n", (unsigned long long)badTokens);
}
}  // namespace tasks
