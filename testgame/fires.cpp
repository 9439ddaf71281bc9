/*
 * Answers script natives for fire and touch by their id, keeping two separate records: numbered
 * fires at points, and entities that burn. Positions and existence come from entities, whose lock
 * is taken inside this one, so a callback run by entities::with() must not call in here.
 */
#include "testgame/fires.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "testgame/callargs.h"
#include "testgame/entities.h"

namespace tgfires {
namespace {
struct Fire {
  float pos[3];
};
std::mutex mutex;
std::map<int32_t, Fire> fires;
// Shared by both kinds of fire, so numbers in the point fires can have gaps.
int32_t serial = 0;
// Being in the map is what counts; the value is not read.
std::map<uint64_t, bool> onFire;  // entities burning, by their first word
// False when either entity is gone. The limit is inclusive: offsets of 1.5 and 2 m give exactly
// 2.5 and still touch.
bool near(const world::Entity& a, const world::Entity& b, float reach) {
  float p[4], q[4];
  if (!entities::position(a, p) || !entities::position(b, q)) return false;
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2])) <=
         reach;
}
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  const callargs::Call k{c};
  std::lock_guard<std::mutex> lock(mutex);
  switch (id) {
    case 0xFBAFC777947C9E81ull: {  // START_SCRIPT_FIRE
      Fire f{};
      float p[4];
      k.v(0, p);
      memcpy(f.pos, p, 12);
      fires[++serial] = f;
      k.putInt(serial);
      return true;
    }
    case 0x42BDE8F724C70DB8ull: {  // STOP_FIRE_IN_RANGE
      float p[4];
      k.v(0, p);
      const float r = k.f(2);
      for (auto it = fires.begin(); it != fires.end();) {
        const float* q = it->second.pos;
        if (std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2])) <= r)
          it = fires.erase(it);
        else
          ++it;
      }
      return true;
    }
    case 0x5BB297DD3B238BE7ull:  // START_ENTITY_FIRE
      if (entities::exists(k.e(0))) onFire[k.e(0).a] = true;
      // This number is not stored among the fires, so a range stop does not put the entity out.
      k.putInt(entities::exists(k.e(0)) ? ++serial : 0);
      return true;
    case 0x3BF3E1677C6F8AE2ull:  // STOP_ENTITY_FIRE
      onFire.erase(k.e(0).a);
      return true;
    case 0x31DA83C1E4283C8Eull:  // IS_ENTITY_ON_FIRE
      // A removed entity reads as not burning though its mark stays; isOnFire() looks at the mark
      // alone.
      k.putBool(entities::exists(k.e(0)) && onFire.count(k.e(0).a));
      return true;
    case 0xB3C37BDC65DCFB59ull:  // IS_ENTITY_TOUCHING_ENTITY: origins within 2.5 m
      k.putBool(near(k.e(0), k.e(2), 2.5f));
      return true;
    default:
      return false;
  }
}

void setOnFire(const world::Entity& e, bool on) {
  std::lock_guard<std::mutex> lock(mutex);
  if (on)
    onFire[e.a] = true;
  else
    onFire.erase(e.a);
}
bool isOnFire(const world::Entity& e) {
  std::lock_guard<std::mutex> lock(mutex);
  return onFire.count(e.a) != 0;
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  fires.clear();
  onFire.clear();
  serial = 0;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [h, fire] : fires) fprintf(f, "fire %d at %.2f %.2f %.2f\n", h, fire.pos[0], fire.pos[1], fire.pos[2]);
}

// Counts fires at points, not burning entities.
size_t burning() {
  std::lock_guard<std::mutex> lock(mutex);
  return fires.size();
}
}  // namespace tgfires
