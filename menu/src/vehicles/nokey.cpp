// No Key Needed: spawned vehicles unlocked three times over their first
// four seconds, and the unlock itself.
#include "vehicles/nokey.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/world.h"

namespace nokey {

namespace {
constexpr uint64_t kDoorsLocked = 0xF8A2AA2669087595ull;
constexpr uint64_t kImmobilizerA = 0xE0EF4FFB6A7C23C7ull, kImmobilizerB = 0xEF7185CF3B34C7C6ull;
// Seconds since queuing, not since the last try: the three tries come at 0, 1 and 4 s. Entries are
// indexed by attempts, so a fourth try would need a fourth delay.
constexpr double kDelays[] = {0.0, 1.0, 4.0};
bool g_option = true;
std::vector<Pending> g_queue;

template <typename... A>
void run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  game::call();
}
}  // namespace

bool& option() { return g_option; }
const std::vector<Pending>& pending() { return g_queue; }

bool available() {
  return game::hasNative(kDoorsLocked) && game::hasNative(kImmobilizerA) && game::hasNative(kImmobilizerB);
}

bool unlock(const game::Entity& vehicle) {
  if (!game::entityExists(vehicle) || !available()) return false;
  run(kDoorsLocked, vehicle, (int32_t)1);
  run(kImmobilizerA, vehicle, false);
  run(kImmobilizerB, vehicle, false);
  return true;
}

// A vehicle queued again loses its old entry and starts over with three tries. At 64 entries the
// oldest is dropped, whatever tries it had left.
void queue(const game::Entity& vehicle) {
  if (!g_option || !game::entityExists(vehicle)) return;
  std::vector<Pending> kept;
  for (const Pending& p : g_queue)
    if (p.vehicle != vehicle) kept.push_back(p);
  g_queue.swap(kept);
  if (g_queue.size() >= kMostPending) g_queue.erase(g_queue.begin());
  g_queue.push_back({vehicle, util::now(), 0});
}

// Tries each entry that is due; the index stays put after an erase, so the entry that moved up
// isn't skipped.
void tick(double now) {
  for (size_t i = 0; i < g_queue.size();) {
    Pending& p = g_queue[i];
    if (!game::entityExists(p.vehicle)) {
      g_queue.erase(g_queue.begin() + (long)i);
      continue;
    }
    if (now < p.queuedAt + kDelays[p.attempts]) {
      ++i;
      continue;
    }
    const bool unlocked = unlock(p.vehicle);
    if (p.attempts == 0)
      util::log("nokey: spawned vehicle %s",
                unlocked ? "unlocked (lock state 1, immobilizer cleared)" : "not unlocked (natives missing)");
    // The vehicle was found just above, so a failure means a missing native, and trying again is
    // pointless. The count rises only after a success and the entry goes at 3, which keeps
    // attempts within kDelays.
    if (!unlocked || ++p.attempts >= 3) {
      g_queue.erase(g_queue.begin() + (long)i);
      continue;
    }
    ++i;
  }
}

void resetForTests() {
  g_option = true;
  g_queue.clear();
}

}  // namespace nokey
