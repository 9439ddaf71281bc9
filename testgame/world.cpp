/*
 * Keeps the player's identity and condition, the frame number and a script id for each thread.
 * change() writes the state by key and passes keys it does not know to worldinput and then to
 * custody, whose answer it returns. player() works out the current ped from what change() and
 * setPlayer() stored.
 */
#include "testgame/world.h"

#include <atomic>
#include <string>

#include "testgame/world_custody.h"
#include "testgame/world_input.h"

namespace world {

namespace {
std::atomic<int64_t> currentFrame{0};
constexpr Entity kPlayer{0x0000000100000001ull, 0x0000000000000002ull};
constexpr Entity kVehicle{0x0000000200000001ull, 0x0000000000000009ull};
std::atomic<uint64_t> playerSecond{kPlayer.b};
std::atomic<bool> dead{false};
std::atomic<bool> inVehicle{false};
std::atomic<int32_t> wanted{0};
// Whether PLAYER_PED_ID has a ped to give (--world-at N player 0|1).
std::atomic<bool> present{true};
// Each thread has its own copy, starting at 0, so reset() does not touch it.
thread_local int32_t threadScriptId = 0;
// The ped the player was handed to (zero: the story ped).
std::atomic<uint64_t> otherA{0}, otherB{0};
std::atomic<bool> gone{false};
}  // namespace

void reset() {
  currentFrame = 0;
  playerSecond = kPlayer.b;
  dead = false;
  inVehicle = false;
  wanted = 0;
  present = true;
  otherA = 0, otherB = 0;
  gone = false;
}
int64_t frame() { return currentFrame.load(std::memory_order_acquire); }
void setFrame(int64_t f) { currentFrame.store(f, std::memory_order_release); }
Entity storyPed() { return {kPlayer.a, playerSecond.load()}; }
// An absent player wins over a handed ped, and a handed ped wins over the story ped.
Entity player() {
  if (!present) return Entity{0, 0};
  const uint64_t a = otherA.load(), b = otherB.load();
  return a || b ? Entity{a, b} : storyPed();
}
// Handing back the story ped stores zeros instead of its value, so player() goes on following
// storyPed() when the "ped" key later changes its second half.
void setPlayer(const Entity& e) {
  const Entity s = storyPed();
  const bool own = e.a == s.a && e.b == s.b;
  otherA = own ? 0 : e.a;
  otherB = own ? 0 : e.b;
}
bool playerDead() { return dead; }
bool playerInVehicle() { return inVehicle; }
Entity playerVehicle() { return inVehicle ? kVehicle : Entity{0, 0}; }
int32_t wantedLevel() { return wanted; }

bool change(const char* key, int64_t value) {
  const std::string k = key;
  if (k == "dead") {
    dead = value != 0;
  } else if (k == "vehicle") {
    inVehicle = value != 0;
  } else if (k == "wanted") {
    wanted = static_cast<int32_t>(value);
  } else if (k == "ped") {
    playerSecond = static_cast<uint64_t>(value);
  } else if (k == "player") {
    present = value != 0;
  } else if (worldinput::change(k, value)) {
  } else {
    return custody::change(k, value);
  }
  return true;
}
bool storyGone() { return gone; }
void setStoryGone(bool g) { gone = g; }
int32_t scriptThreadId() { return threadScriptId; }
void setScriptThreadId(int32_t id) { threadScriptId = id; }

void dump(FILE* f) {
  Entity p = player();
  fprintf(f, "player %016llX:%016llX\n", static_cast<unsigned long long>(p.a),
          static_cast<unsigned long long>(p.b));
  fprintf(f, "player-state dead %d vehicle %d wanted %d\n", playerDead() ? 1 : 0, playerInVehicle() ? 1 : 0,
          static_cast<int>(wantedLevel()));
  fprintf(f, "world frame %lld\n", static_cast<long long>(frame()));
}

}  // namespace world
