/*
 * Answers the looped-effect natives from a table of effects by handle. A script asks for an asset,
 * waits some frames, makes it the current one and then starts effects, which get rising handles
 * from 1 on. Stopping or dropping marks an effect and leaves it in the table, while removing
 * erases it, which is how kept and live come to differ. The state is used under one mutex, which
 * loaded and find expect to be held already.
 */
#include "testgame/ptfx.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "testgame/callargs.h"
#include "testgame/world.h"

namespace tgptfx {
namespace {
struct Effect {
  uint32_t name, asset;
  float pos[3], scale;
  uint64_t on = 0;  // the entity's first word for an effect on an entity
  bool stopped = false, dropped = false;
};
struct State {
  int64_t frames = 3;
  std::map<uint32_t, int64_t> requested;  // asset: frame of the first request
  uint32_t current = 0;
  int32_t serial = 0;
  std::map<int32_t, Effect> effects;
};
std::mutex mutex;
State s;

// A request at frame 100 with frames at 3 counts as loaded from frame 103 on; an asset not asked
// for is not loaded.
bool loaded(uint32_t asset) {
  auto it = s.requested.find(asset);
  return it != s.requested.end() && world::frame() >= it->second + s.frames;
}
Effect* find(int32_t h) {
  auto it = s.effects.find(h);
  return it == s.effects.end() ? nullptr : &it->second;
}
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  const callargs::Call k{c};
  std::lock_guard<std::mutex> lock(mutex);
  switch (id) {
    case 0x43F2B1700D4DCAC4ull:  // REQUEST_NAMED_PTFX_ASSET
      // emplace keeps the first request's frame, so asking again each frame does not push the
      // loading back.
      s.requested.emplace((uint32_t)k.w(0), world::frame());
      return true;
    case 0x6EC70A299A448D0Dull:  // HAS_NAMED_PTFX_ASSET_LOADED
      k.putBool(loaded((uint32_t)k.w(0)));
      return true;
    case 0x3DCB22ED5EF24F80ull:  // USE_PARTICLE_FX_ASSET
      s.current = (uint32_t)k.w(0);
      return true;
    case 0x98DF1D7AC33CD18Cull: {  // a looped effect at a point
      // Handle 0 means not started; it names no effect, since the serial is raised before its
      // first use.
      if (!loaded(s.current)) return k.putInt(0), true;
      Effect e{};
      e.name = (uint32_t)k.w(0);
      e.asset = s.current;
      float p[4];
      k.v(1, p);
      memcpy(e.pos, p, 12);
      e.scale = k.f(5);
      s.effects[++s.serial] = e;
      k.putInt(s.serial);
      return true;
    }
    case 0x5841BD5608DDAE5Full: {  // a looped effect on an entity, at an offset
      if (!loaded(s.current)) return k.putInt(0), true;
      Effect e{};
      e.name = (uint32_t)k.w(0);
      e.asset = s.current;
      e.on = k.w(1);
      float p[4];
      k.v(3, p);
      memcpy(e.pos, p, 12);
      e.scale = k.f(7);
      s.effects[++s.serial] = e;
      k.putInt(s.serial);
      return true;
    }
    case 0x9E1770D5622A500Aull: {  // DOES_PARTICLE_FX_LOOPED_EXIST
      const Effect* e = find(k.i(0));
      k.putBool(e && !e->stopped && !e->dropped);
      return true;
    }
    case 0x36B017C42C5B56A0ull:  // SET_PARTICLE_FX_LOOPED_OFFSETS
      if (Effect* e = find(k.i(0))) {
        float p[4];
        k.v(1, p);
        memcpy(e->pos, p, 12);
      }
      return true;
    case 0xF774ECC4DD68F0C5ull:  // STOP_PARTICLE_FX_LOOPED
      if (Effect* e = find(k.i(0))) e->stopped = true;
      return true;
    case 0x863676D6BA6A670Aull:  // REMOVE_PARTICLE_FX
      s.effects.erase(k.i(0));
      return true;
    default:
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  if (key != "ptfx-frames" && key != "ptfx-drop") return 0;
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 0);
  if (value.empty() || *end || n < 0) return -1;
  std::lock_guard<std::mutex> lock(mutex);
  if (key == "ptfx-frames") {
    // Also moves the loading of assets already asked for, since loaded adds this number at each
    // check.
    s.frames = n;
  } else if (Effect* e = find((int32_t)n)) {
    e->dropped = true;
  } else {
    // Dropping needs an effect that is in the table now, so a handle not started yet or already
    // removed is a bad value.
    return -1;
  }
  return 1;
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  // Requests and effects go, the wait is 3 frames again and handles restart at 1.
  s = State{};
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [h, e] : s.effects)
    fprintf(f, "ptfx %d effect 0x%08X asset 0x%08X at %.2f %.2f %.2f scale %.2f %s%s\n", h, e.name, e.asset, e.pos[0],
            e.pos[1], e.pos[2], e.scale, e.dropped ? "dropped" : e.stopped ? "stopped" : "live",
            e.on ? " on an entity" : "");
}

size_t kept() {
  std::lock_guard<std::mutex> lock(mutex);
  return s.effects.size();
}
size_t live() {
  std::lock_guard<std::mutex> lock(mutex);
  size_t n = 0;
  for (const auto& [h, e] : s.effects) n += !e.stopped && !e.dropped;
  return n;
}
}  // namespace tgptfx
