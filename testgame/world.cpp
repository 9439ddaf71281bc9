#include "testgame/world.h"

#include <atomic>

namespace world {

namespace {
std::atomic<int64_t> currentFrame{0};
constexpr Entity kPlayer{0x0000000100000001ull, 0x0000000000000002ull};
thread_local int32_t threadScriptId = 0;
}  // namespace

void reset() { currentFrame = 0; }
int64_t frame() { return currentFrame.load(std::memory_order_acquire); }
void setFrame(int64_t f) { currentFrame.store(f, std::memory_order_release); }
Entity player() { return kPlayer; }
int32_t scriptThreadId() { return threadScriptId; }
void setScriptThreadId(int32_t id) { threadScriptId = id; }

void dump(FILE* f) {
  Entity p = player();
  fprintf(f, "player %016llX:%016llX\n", static_cast<unsigned long long>(p.a),
          static_cast<unsigned long long>(p.b));
  fprintf(f, "world frame %lld\n", static_cast<long long>(frame()));
}

}  // namespace world
