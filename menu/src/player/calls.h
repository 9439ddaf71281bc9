// Native calls of the player features in their result forms.
#pragma once

#include <cstring>

#include "core/native.h"

namespace pcall {

// Invokes a native by its id and converts the raw result to the type the caller wants.
template <typename... A>
uint64_t word(uint64_t id, const A&... a) {
  return game::invokeNative(id, a...);
}
template <typename... A>
bool yes(uint64_t id, const A&... a) {
  // Only the low 32 bits decide; anything above them is ignored.
  return (uint32_t)game::invokeNative(id, a...) != 0;
}
template <typename... A>
int32_t integer(uint64_t id, const A&... a) {
  return (int32_t)(uint32_t)game::invokeNative(id, a...);
}
template <typename... A>
float real(uint64_t id, const A&... a) {
  // The float's bits sit in the low half, so they are copied, not converted as a number.
  const uint32_t u = (uint32_t)game::invokeNative(id, a...);
  float f;
  memcpy(&f, &u, 4);
  return f;
}
template <typename... A>
game::Vector3 vector(uint64_t id, const A&... a) {
  game::begin(id);
  game::pushAll(a...);
  return game::readVector(game::call());
}
template <typename... A>
game::Entity entity(uint64_t id, const A&... a) {
  game::begin(id);
  game::pushAll(a...);
  return game::readEntity(game::call());
}

}  // namespace pcall
