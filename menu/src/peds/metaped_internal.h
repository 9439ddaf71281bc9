// What the reading and the changing halves of metaped share: the module
// state, the per-ped prelude, the guarded call and the game's addresses.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace metaped {
namespace detail {

struct State {
  uint8_t* base = nullptr;
  int core = 0, loader = 0, dressing = 0;  // 0 not checked, 1 usable, -1 refused
  bool faulted = false;
  std::string coreReason;
};
State& state();

// Runs fn() under the fault guard; false when it faulted (the fault flag is set then).
template <typename F>
bool guarded(F& fn);

// The ped's object, look id and look record; false with the prelude's reason.
struct Look {
  uint8_t* object = nullptr;
  uint32_t lookId = 0;
  uint8_t* record = nullptr;
};
bool reachLook(const game::Entity& ped, Look* out, std::string* reason);

void setReason(std::string* reason, const std::string& text);
inline uint8_t* at(uint32_t offset) { return state().base + offset; }

// Guard plumbing: a captureless thunk per call shape.
bool runGuarded(void (*thunk)(void*), void* arg);
template <typename F>
bool guarded(F& fn) {
  return runGuarded([](void* a) { (*static_cast<F*>(a))(); }, &fn);
}

}  // namespace detail
}  // namespace metaped
