// A native call's argument words read as the game's types, and its result
// words written, for the stand-in's handlers.
#pragma once
#include <cstdint>
#include <cstring>

#include "testgame/context.h"
#include "testgame/world.h"

namespace callargs {
// Argument word i (0 past the count), result word i, a word's low 32 bits as
// a float.
inline uint64_t arg(const NativeContext* c, uint32_t i) { return c->args && i < c->argCount ? c->args[i] : 0; }
inline void put(NativeContext* c, uint32_t i, uint64_t v) {
  if (c->results) c->results[i] = v;
}
inline float lowFloat(uint64_t w) {
  const uint32_t u = (uint32_t)w;
  float f;
  memcpy(&f, &u, 4);
  return f;
}

struct Call {
  NativeContext* c;
  uint64_t w(uint32_t i) const { return arg(c, i); }
  int32_t i(uint32_t n) const { return (int32_t)(uint32_t)w(n); }
  float f(uint32_t n) const { return lowFloat(w(n)); }
  bool b(uint32_t n) const { return (uint32_t)w(n) != 0; }
  world::Entity e(uint32_t n) const { return {w(n), w(n + 1)}; }
  // A vector argument: x, y, z (and its padding) in two words.
  void v(uint32_t n, float* p) const {
    const uint64_t a = w(n), b2 = w(n + 1);
    memcpy(p, &a, 8);
    memcpy(p + 2, &b2, 8);
  }
  void* ptr(uint32_t n) const { return (void*)(uintptr_t)w(n); }
  void put(uint32_t n, uint64_t x) const { callargs::put(c, n, x); }
  void putBool(bool x) const { put(0, x ? 1 : 0); }
  void putInt(int32_t x) const { put(0, (uint32_t)x); }
  void putFloat(float x) const {
    uint32_t u;
    memcpy(&u, &x, 4);
    put(0, u);
  }
  void putEntity(const world::Entity& x) const {
    put(0, x.a);
    put(1, x.b);
  }
  // x, y, z with a zero pad.
  void putVector(const float* p) const {
    const float q[4] = {p[0], p[1], p[2], 0};
    putVector4(q);
  }
  // Four floats as given (the game's vectors carry their fourth).
  void putVector4(const float* p) const {
    uint64_t a, b2;
    memcpy(&a, p, 8);
    memcpy(&b2, p + 2, 8);
    put(0, a);
    put(1, b2);
  }
};
}  // namespace callargs
