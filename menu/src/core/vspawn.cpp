// Creates through the game's asynchronous natives: the argument words, the
// task held and waited for frame by frame, and the creates given up on.
#include "core/vspawn.h"

#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/create.h"
#include "core/engine.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/made.h"
#include "core/vspawn_memory.h"
#include "core/world.h"

namespace vspawn {

uint64_t imageBase();
uint64_t taskPoolOfSlot();

namespace {
constexpr uint64_t kHold = 0x381A110, kRelease = 0x205D410;
constexpr uint64_t kPoolEntries = 0x1610, kPoolEntrySize = 0x161C;
constexpr uint64_t kStatus = 0x12, kRefusal = 0x20, kMade = 0x28;
constexpr uint64_t kCreateObject = 0xB5D931480F975EE7ull, kCreatePed = 0x84FAC91ED5FE7B56ull,
                   kCreateVehicle = 0xE964952958DEF7B3ull, kGiveItem = 0xF6B90B9A3B4F8493ull;
constexpr double kGiveUpSeconds = 12.0;
constexpr int kGiveUpPolls = 300;

// A task hold: the game keeps the buffer's address and rewrites the handle
// in it at every collection, so each lives in storage of its own that never
// moves (never a copy, never a fiber's stack), freed only once released.
struct Hold {
  uint8_t buffer[32];
  bool held;
  bool waited;  // a create or give is waiting on it in its fiber
  bool kept;    // the game's release faulted: never freed
  // What a create asked for, kept for the next copy when the copy goes
  // before the game has made it.
  const char* kind;
  uint64_t model;
  Vector3 at;
};
// Every hold not yet released: those of waiting creates and gives, and those
// of the creates given up on; the undo chain releases them all.
std::vector<Hold*> holds;
struct Late {
  Hold* hold;
  double since;
  const char* kind;
};
std::vector<Late> late;
bool gaveUpFlag = false;
// What the creates of this copy made (the newest 256): never taken for what
// an earlier copy's create made after all.
std::vector<Entity> ownMade;
// The creates an earlier copy left still being made, looked for from the
// first frame with a player on.
bool leftRead = false;
std::vector<made::LateCreate> left;
std::vector<Entity> playerCars;  // the vehicles the player was seen in meanwhile
double leftNext = 0;
int ownInFlight = 0;  // creates of this copy through the hook, not listed yet

bool contains(const std::vector<Entity>& list, const Entity& e) {
  for (const Entity& x : list)
    if (x == e) return true;
  return false;
}

uint64_t word(float lo, float hi) {
  uint32_t a, b;
  memcpy(&a, &lo, 4);
  memcpy(&b, &hi, 4);
  return (uint64_t)a | ((uint64_t)b << 32);
}
uint64_t floatWord(float f) {
  uint32_t a;
  memcpy(&a, &f, 4);
  return a;
}
uint32_t handleOf(const Hold& h) {
  uint32_t v;
  memcpy(&v, h.buffer, 4);
  return v;
}

// The task a held handle names, or 0.
uint64_t taskOf(const Hold& h) {
  const uint64_t pool = taskPoolOfSlot();
  if (!pool) return 0;
  uint64_t first = 0;
  uint32_t size = 0;
  if (!read(pool + kPoolEntries, &first) || !read(pool + kPoolEntrySize, &size)) return 0;
  const uint64_t entry = first + (uint64_t)size * ((handleOf(h) >> 4) & 0xFFFFFF);
  return readWord(entry) & 0x00FFFFFFFFFFFFFFull;
}

uint8_t statusOf(uint64_t task) {
  uint8_t s = 0;
  return task && readable(task, 64) && read(task + kStatus, &s) ? s : 0;
}

// The task held in a new record that a waiter owns, or null when the game
// gave no handle.
Hold* hold(uint64_t task) {
  Hold* h = new Hold{};
  const bool ran = callGame(imageBase() + kHold, (uint64_t)(uintptr_t)h->buffer, task, nullptr);
  if (!ran) util::log("spawn: the game's hold routine faulted");
  if (!handleOf(*h)) {
    if (ran) delete h;  // after a fault the game may know the buffer: never freed
    return nullptr;
  }
  h->held = h->waited = true;
  holds.push_back(h);
  return h;
}
void letGo(Hold* h) {
  if (!h->held) return;
  h->held = false;
  for (size_t i = 0; i < holds.size(); ++i)
    if (holds[i] == h) {
      holds.erase(holds.begin() + (long)i);
      break;
    }
  if (!callGame(imageBase() + kRelease, (uint64_t)(uintptr_t)h->buffer, 0, nullptr)) {
    util::log("spawn: the game's release routine faulted");
    h->kept = true;
  }
}
void dispose(Hold* h) {
  if (!h->kept) delete h;
}
void release(Hold* h) {
  letGo(h);
  dispose(h);
}

void fail(std::string* error, const std::string& text) {
  if (error) *error = text;
}

bool waitTask(uint64_t task, const char* kind, uint64_t model, const Vector3& at, Entity* out, std::string* error) {
  *out = {};
  if (!readable(task, 64)) return fail(error, "the create native returned no task"), false;
  Hold* h = hold(task);
  if (!h) return fail(error, "couldn't hold the task (pin gave no handle)"), false;
  h->kind = kind;
  h->model = model;
  h->at = at;
  const double deadline = util::now() + kGiveUpSeconds;
  for (int polls = 0;; ++polls) {
    if (!h->held) {
      // Let go by the undo chain: the menu is going, nothing is asked again.
      dispose(h);
      gaveUpFlag = true;
      return fail(error, "the menu is unloading"), false;
    }
    if (polls >= kGiveUpPolls && util::now() > deadline) break;
    const uint64_t t = taskOf(*h);
    if (statusOf(t) == 5) {
      const uint64_t refusal = readWord(t + kRefusal);
      Entity made{readWord(t + kMade), readWord(t + kMade + 8)};
      release(h);
      if (refusal) return fail(error, "the game refused it"), false;
      if (made.zero()) return fail(error, "the task finished with no entity"), false;
      ownMade.push_back(made);
      if (ownMade.size() > 256) ownMade.erase(ownMade.begin());
      *out = made;
      return true;
    }
    hookapi::scriptWait(0);
  }
  fail(error, util::format("the game hadn't made it after %.0f s", kGiveUpSeconds));
  gaveUpFlag = true;
  h->waited = false;
  late.push_back({h, util::now(), kind});
  util::log("spawn: %s still being made by the game after %.0f s: not asked for again, and what it makes is "
            "removed when it lands (%zu waiting)",
            kind, kGiveUpSeconds, late.size());
  return false;
}

// Build, image and the thread's program.
bool ready(uint64_t* program, std::string* error) {
  if (hookapi::getGameVersion() != kKnownBuild) return fail(error, "only build 1.0.2.1 is known"), false;
  if (!findGameImage()) return fail(error, "game image not found"), false;
  *program = currentProgram();
  if (!*program) return fail(error, "no script program found on any TLS slot"), false;
  return true;
}

// Lends when asked, makes the one call, restores at once.
uint64_t callCreate(uint64_t native, const std::vector<uint64_t>& words, uint64_t lender, std::string* error,
                    bool* ok) {
  LendRecord record;
  *ok = false;
  if (lender && !lendProgram(record, lender, error)) {
    restore(record);
    return 0;
  }
  hookapi::nativeInit(native);
  for (uint64_t w : words) hookapi::nativePush64(w);
  const uint64_t task = hookapi::nativeCall()[0];
  restore(record);
  *ok = true;
  return task;
}

bool create(uint64_t native, uint64_t type, const char* kind, const Vector3& at, std::vector<uint64_t> words,
            Entity* out, std::string* error) {
  gaveUpFlag = false;
  *out = {};
  uint64_t program = 0;
  if (!ready(&program, error)) return false;
  uint32_t token = 0;
  uint64_t lender = 0;
  if (!chooseProgram(program, type, kind, &token, &lender, error)) return false;
  words.push_back(token);
  bool ok = false;
  const uint64_t task = callCreate(native, words, lender, error, &ok);
  if (!ok) return false;
  return waitTask(task, kind, words[0], at, out, error);
}
}  // namespace

bool createPed(uint64_t model, const Vector3& p, float heading, Entity* out, std::string* error) {
  return create(kCreatePed, kPedType, "ped", p,
                {model, word(p.x, p.y), word(p.z, p.w), floatWord(heading), 1, 0, 1, 0, 0, 0xFF0F0403, 1, 0, 0},
                out, error);
}

bool createVehicle(uint64_t model, const Vector3& p, float heading, Entity* out, std::string* error) {
  return create(kCreateVehicle, kVehicleType, "vehicle", p,
                {model, 0, 0, 0xFFFFFFFF00000000ull, word(p.x, p.y), floatWord(p.z), floatWord(heading), 0x10100, 0,
                 0, 0xBF80000000000000ull, 0, 0},
                out, error);
}

bool createObject(uint64_t model, const Vector3& p, Entity* out, std::string* error) {
  return create(kCreateObject, kObjectType, "object", p, {model, word(p.x, p.y), word(p.z, p.w), 0, 1, 0, 0, 0, 0, 0},
                out, error);
}

bool gaveUp() { return gaveUpFlag; }
size_t lateCount() { return late.size(); }

namespace {
std::vector<Entity> pedsAndVehiclesAround();
std::vector<Entity> standingAt(const made::LateCreate& c, const std::vector<Entity>& around);
bool keptHere(const Entity& e);
}  // namespace

void shutdown() {
  // What a given-up create (or one whose waiting fiber the reload deletes)
  // has made by now has no owner after this: removed. One still being made
  // cannot be followed once let go: the next copy looks for it by its spot,
  // unless it was given up on too long ago to be watched still. An item
  // give's task holds no entity of ours.
  int removed = 0, pending = 0;
  const double now = util::now();
  // What stands by a spot now is not what a create still being made will
  // make: the next copy leaves it. A row taken over from the copy before
  // goes on with what stays as it was read: its create may have landed while
  // this copy was not judging, and stands there now. Only what this copy
  // kept from being taken for reasons the next one cannot see is added.
  std::vector<Entity> around;
  bool looked = false;
  const auto note = [&](made::LateCreate c, bool inherited) {
    if (!looked) around = pedsAndVehiclesAround(), looked = true;
    for (const Entity& e : standingAt(c, around))
      if (!contains(c.stays, e) && (!inherited || keptHere(e))) c.stays.push_back(e);
    made::noteLate(c);
  };
  if (imageBase())
    for (Hold* h : holds) {
      if (!h->kind) continue;
      const uint64_t t = taskOf(*h);
      if (statusOf(t) != 5) {
        ++pending;
        bool watched = h->waited;
        for (const Late& r : late) watched = watched || r.hold == h;
        if (watched) note({h->kind, h->model, h->at, now}, false);
        continue;
      }
      Entity made{readWord(t + kMade), readWord(t + kMade + 8)};
      if (!readWord(t + kRefusal) && !made.zero() && game::entityExists(made) && game::deleteEntity(made)) ++removed;
    }
  // What the copy before left and this one has not found yet goes on to the
  // next copy, with its own time (read first when this copy never looked).
  if (!leftRead) {
    leftRead = true;
    left = made::adoptLate(now);
  }
  for (const made::LateCreate& c : left) note(c, true);
  left.clear();
  if (removed || pending)
    util::log("spawn: at the unload %d create%s made after all removed, %d still being made let go", removed,
              removed == 1 ? "" : "s", pending);
  // A waiting create's fiber may never run again (a reload deletes it): its
  // record is let go but left to it; every other one is freed as well.
  late.clear();
  while (!holds.empty()) {
    Hold* h = holds.back();
    letGo(h);
    if (!h->waited) dispose(h);
  }
}

void beginOwnCreate() { ++ownInFlight; }
void endOwnCreate() { --ownInFlight; }
void forgetLeft() {
  leftRead = false;
  left.clear();
  playerCars.clear();
  leftNext = 0;
}

namespace {
constexpr uint64_t kIsEntityAVehicle = 0xA03313B33C26950Bull, kIsEntityAnObject = 0x5C8A0210F5D85AB9ull,
                   kPopulationType = 0x492847A4521D779Dull, kPlayersLastVehicle = 0xF4F4E615D069188Dull;
constexpr float kSpotMetres = 3.0f;  // across the ground, from the spot asked for
constexpr int32_t kObjectsProbe = 16;

// Of a late create's kind and model, standing where it was asked for.
bool atSpot(const made::LateCreate& c, const Entity& e) {
  if (e.zero() || !game::entityExists(e)) return false;
  const bool kind = !strcmp(c.kind, "ped")       ? game::isPed(e)
                    : !strcmp(c.kind, "vehicle") ? (uint32_t)game::invokeNative(kIsEntityAVehicle, e) != 0
                                                 : (uint32_t)game::invokeNative(kIsEntityAnObject, e) != 0;
  if (!kind || game::entityModel(e) != c.model) return false;
  const Vector3 p = game::entityCoords(e);
  const float dx = p.x - c.at.x, dy = p.y - c.at.y;
  return dx * dx + dy * dy <= kSpotMetres * kSpotMetres;
}

// Never taken for a late create by this copy, for what only this copy knows:
// it made it, or the player was in it.
bool keptHere(const Entity& e) { return contains(ownMade, e) || game::isMenuSpawned(e) || contains(playerCars, e); }

// Certainly what a late create made: at its spot, of no ambient population,
// and nobody else's: not what stood there when its copy went or was handed
// to the game, not made or listed by this copy, not the player nor a vehicle
// the player was in.
bool isTheLate(const made::LateCreate& c, const Entity& e) {
  if (e == game::playerPed() || contains(c.stays, e) || !atSpot(c, e)) return false;
  const int32_t population = (int32_t)(uint32_t)game::invokeNative(kPopulationType, e);
  if (population >= 1 && population <= 5) return false;
  return !keptHere(e) && !made::isListed(e);
}

// No list of the objects around: probes straight down through the spot, each
// from just under what the one before met and passing it by, top first.
std::vector<Entity> objectsAtSpot(const made::LateCreate& c) {
  std::vector<Entity> out;
  engine::Vector3 from{c.at.x, c.at.y, c.at.z + 3.0f};
  Entity ignored = game::playerPed();
  for (int i = 0; i < 4; ++i) {
    engine::Vector3 at{};
    Entity hit;
    if (engine::lineOfSight(from, {c.at.x, c.at.y, c.at.z - 3.0f}, ignored, &at, &hit, kObjectsProbe) != 2 ||
        hit.zero() || contains(out, hit))
      break;
    out.push_back(hit);
    ignored = hit;
    from = {c.at.x, c.at.y, at.z - 0.05f};
  }
  return out;
}

std::vector<Entity> pedsAndVehiclesAround() {
  std::vector<Entity> around = game::nearbyVehicles(300.0f, 128);
  const std::vector<Entity> peds = game::nearbyPeds(300.0f, 128);
  around.insert(around.end(), peds.begin(), peds.end());
  return around;
}

std::vector<Entity> standingAt(const made::LateCreate& c, const std::vector<Entity>& around) {
  std::vector<Entity> out = !strcmp(c.kind, "object") ? objectsAtSpot(c) : around;
  std::erase_if(out, [&](const Entity& e) { return e == game::playerPed() || !atSpot(c, e); });
  return out;
}

// What the copy before a reload gave up on lands with no owner: an entity
// that is certainly it is removed, whenever it came (before the first look
// too). Nothing is judged while a create of this copy is under way: what it
// makes may show before it is listed.
void tickLeft(double now) {
  if (!leftRead) {
    if (game::playerPed().zero()) return;
    leftRead = true;
    left = made::adoptLate(now);
  }
  if (left.empty() || now < leftNext) return;
  leftNext = now + 0.5;
  const Entity car = game::playerVehicle();
  if (!car.zero() && !contains(playerCars, car)) playerCars.push_back(car);
  game::begin(kPlayersLastVehicle);
  const Entity last = game::readEntity(game::call());
  if (!last.zero() && !contains(playerCars, last)) playerCars.push_back(last);
  bool busy = ownInFlight > 0;
  for (const Hold* h : holds) busy = busy || (h->waited && h->kind);
  if (!busy) {
    const std::vector<Entity> around = pedsAndVehiclesAround();
    for (size_t i = 0; i < left.size();) {
      const made::LateCreate& c = left[i];
      Entity found;
      for (const Entity& e : !strcmp(c.kind, "object") ? objectsAtSpot(c) : around)
        if (isTheLate(c, e)) {
          found = e;
          break;
        }
      if (found.zero()) {
        ++i;
        continue;
      }
      util::log("spawn: the %s the copy before the reload gave up on was made after all: %s", c.kind,
                game::deleteEntity(found) ? "removed" : "couldn't be removed");
      left.erase(left.begin() + (long)i);
    }
  }
  size_t expired = 0;
  for (size_t i = 0; i < left.size();) {
    if (now - left[i].time > made::kLateSeconds) {
      left.erase(left.begin() + (long)i);
      ++expired;
    } else {
      ++i;
    }
  }
  if (expired) util::log("spawn: %zu create(s) the copy before the reload gave up on never showed", expired);
}
}  // namespace

void tickLate(double now) {
  tickLeft(now);
  watchLate(now);
}

void watchLate(double now) {
  if (late.empty() || !imageBase()) return;
  for (size_t i = 0; i < late.size();) {
    Late& r = late[i];
    const uint64_t t = taskOf(*r.hold);
    if (statusOf(t) == 5) {
      const uint64_t refusal = readWord(t + kRefusal);
      Entity made{readWord(t + kMade), readWord(t + kMade + 8)};
      release(r.hold);
      const char* what = "nothing to remove";
      if (!refusal && !made.zero() && game::entityExists(made))
        what = game::deleteEntity(made) ? "removed" : "couldn't be removed";
      util::log("spawn: the %s given up on %.0f s ago was made after all: %s", r.kind, now - r.since, what);
      late.erase(late.begin() + i);
      continue;
    }
    if (now - r.since > 600.0) {
      // Still held (the game may still write it): the record stays with the
      // holds until the undo chain lets it go.
      late.erase(late.begin() + i);
      continue;
    }
    ++i;
  }
}

namespace {
bool give(const Entity& ped, const uint8_t* container, uint32_t item, uint64_t a, uint64_t b, uint64_t c,
          std::string* error) {
  uint64_t program = 0;
  if (!ready(&program, error)) return false;
  uint32_t token = 0;
  uint64_t lender = 0;
  if (!chooseProgram(program, kVehicleType, "item (its report)", &token, &lender, error)) return false;
  uint64_t ref[2] = {0, 0};
  if (container) memcpy(ref, container, 16);
  bool ok = false;
  const uint64_t task =
      callCreate(kGiveItem, {ped.a, ped.b, ref[0], ref[1], item, a, b, c, 0, token}, lender, error, &ok);
  if (!ok) return false;
  if (!readable(task, 64)) return fail(error, "no task came back"), false;
  Hold* h = hold(task);
  if (!h) return true;
  for (int frame = 0;; ++frame) {
    if (!h->held) {
      dispose(h);  // let go by the undo chain
      return fail(error, "the menu is unloading"), false;
    }
    const uint64_t t = taskOf(*h);
    const unsigned status = statusOf(t);
    if (frame < 2) util::log("give item %08X: frame %d status %u", item, frame, status);
    if (status >= 5) {
      release(h);
      if (status == 5) return true;
      return fail(error, util::format("status %u", status)), false;
    }
    if (frame >= 90) {
      // Taken as done; the game finishes it without the hold.
      release(h);
      return fail(error, "still running"), true;
    }
    hookapi::scriptWait(0);
  }
}
}  // namespace

bool giveItem(const Entity& ped, uint32_t item, int count, std::string* error) {
  return give(ped, nullptr, item, 0xFFFFFFFF00000000ull | (uint32_t)count, 0xE4DF46D500000000ull, 1, error);
}
bool giveItemWith(const Entity& ped, uint32_t item, uint64_t a, uint64_t b, uint64_t c, std::string* error) {
  return give(ped, nullptr, item, a, b, c, error);
}
bool giveItemTo(const Entity& ped, const uint8_t* container, uint32_t item, int count, uint64_t c,
                std::string* error) {
  const uint64_t a = ((uint64_t)(uint32_t)(count < 2 ? 1 : count) << 32) | 1;
  return give(ped, container, item, a, 0xE4DF46D500000000ull, c, error);
}

std::string statusText() {
  if (hookapi::getGameVersion() != kKnownBuild) return "only build 1.0.2.1 is known";
  if (!findGameImage()) return "game image not found";
  const uint64_t program = currentProgram();
  if (!program) return i18n::tr("Torvalen's own calls (no script program found)");
  const struct {
    const char* kind;
    uint64_t type;
  } kinds[] = {{"vehicles", kVehicleType}, {"peds", kPedType}, {"objects", kObjectType}};
  std::string out;
  for (const auto& k : kinds) {
    const char* answer = taskTypeToken(program, k.type) ? "yes" : findLender(program, k.type) ? "lent" : "NO";
    out += (out.empty() ? "" : ", ") + i18n::tr(k.kind) + " " + i18n::tr(answer);
  }
  return out;
}

}  // namespace vspawn
