// Native calls in their word forms, the game layer's basic types, and the
// build's native presence list.
#pragma once

#include <cstdint>
#include <string>

namespace engine {
// Three floats, the engine wrappers' form.
struct Vector3 {
  float x, y, z;
};
}  // namespace engine

namespace game {

// A ped, vehicle, object, group or record handle: two words; both zero is none.
struct Entity {
  uint64_t a = 0, b = 0;
  bool zero() const { return a == 0 && b == 0; }
  bool operator==(const Entity& o) const { return a == o.a && b == o.b; }
  bool operator!=(const Entity& o) const { return !(*this == o); }
};

// Four floats; w is the game's fourth float (0 for vectors the menu makes).
struct Vector3 {
  float x, y, z, w;
};
Vector3 makeVector3(float x, float y, float z);
inline Vector3 fromEngine(const engine::Vector3& v) { return {v.x, v.y, v.z, 0.0f}; }
inline engine::Vector3 toEngine(const Vector3& v) { return {v.x, v.y, v.z}; }

// One call: begin, the pushes in parameter order, call, then read the buffer
// before the next call.
void begin(uint64_t id);
void push(int32_t v);
void push(uint32_t v);
void push(bool v);
void push(float v);
void push(uint64_t key);
void push(const Entity& e);
void push(const Vector3& v);
void push(const engine::Vector3& v);
void push(const void* address);
// The result buffer (16 words, all zero on failure).
const uint64_t* call();

// Result forms.
inline bool readBool(const uint64_t* r) { return (uint32_t)r[0] != 0; }
inline bool readByteBool(const uint64_t* r) { return (uint8_t)r[0] != 0; }
inline int32_t readInt(const uint64_t* r) { return (int32_t)(uint32_t)r[0]; }
float readFloat(const uint64_t* r);
inline Entity readEntity(const uint64_t* r) { return {r[0], r[1]}; }
Vector3 readVector(const uint64_t* r);

// The generic caller: each argument by its form, the first result word whole.
inline void pushAll() {}
template <typename T, typename... Rest>
void pushAll(const T& first, const Rest&... rest) {
  push(first);
  pushAll(rest...);
}
template <typename... Args>
uint64_t invokeNative(uint64_t id, const Args&... args) {
  begin(id);
  pushAll(args...);
  return call()[0];
}

// Whether the running build has the native; the hook is asked once per id.
bool hasNative(uint64_t id);
// Tests: the hook is asked again.
void forgetNativePresence();

// Text forms: "%016llX:%016llX" in files, "%llX:%llX" in log lines.
std::string entityFileText(const Entity& e);
std::string entityLogText(const Entity& e);
// The file form: the 17th character ':', then two hex numbers. exact: the
// text must be 33 characters (else 33 or more).
bool readEntityText(const char* text, bool exact, Entity* out);

}  // namespace game
