#include "testgame/fires.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "testgame/callargs.h"

namespace tgfires {
namespace {
struct Fire {
  float pos[3];
};
std::mutex mutex;
std::map<int32_t, Fire> fires;
int32_t serial = 0;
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
    default:
      return false;
  }
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  fires.clear();
  serial = 0;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [h, fire] : fires) fprintf(f, "fire %d at %.2f %.2f %.2f\n", h, fire.pos[0], fire.pos[1], fire.pos[2]);
}

size_t burning() {
  std::lock_guard<std::mutex> lock(mutex);
  return fires.size();
}
}  // namespace tgfires
