/*
 * Turns typed values into the 64-bit words that hookapi passes to a native, and turns the result
 * words back into typed values. The push overloads add to the call that begin opened, and call
 * returns the words that the read functions decode. Beside this it remembers which natives the
 * hook said exist, and converts two-word entity handles to and from text.
 */
#include "core/native.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/hookapi.h"

namespace game {

namespace {
struct Presence {
  uint64_t id;
  bool present;
};
// Both answers are kept, so an absent native is not asked about again either.
std::vector<Presence> g_presence;

uint64_t bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
// lo takes the low half, so pair(1.0f, 2.0f) is 0x400000003F800000, the layout readVector copies
// back.
uint64_t pair(float lo, float hi) { return bits(lo) | (bits(hi) << 32); }

// Stops at n, the end of the text or the first non-hex character: "1F:" gives 31, no digits give
// 0.
uint64_t hexPrefix(const char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n && p[i]; ++i) {
    const char c = p[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * 16 + (uint64_t)d;
  }
  return v;
}
}  // namespace

Vector3 makeVector3(float x, float y, float z) { return {x, y, z, 0.0f}; }

void begin(uint64_t id) { hookapi::nativeInit(id); }
// The cast through uint32_t keeps the upper half zero: -1 goes out as 0x00000000FFFFFFFF.
void push(int32_t v) { hookapi::nativePush64((uint32_t)v); }
void push(uint32_t v) { hookapi::nativePush64(v); }
void push(bool v) { hookapi::nativePush64(v ? 1 : 0); }
void push(float v) { hookapi::nativePush64(bits(v)); }
void push(uint64_t key) { hookapi::nativePush64(key); }
void push(const Entity& e) {
  hookapi::nativePush64(e.a);
  hookapi::nativePush64(e.b);
}
void push(const Vector3& v) {
  hookapi::nativePush64(pair(v.x, v.y));
  hookapi::nativePush64(pair(v.z, v.w));
}
void push(const engine::Vector3& v) { push(fromEngine(v)); }
void push(const void* address) { hookapi::nativePush64((uint64_t)(uintptr_t)address); }

// Never returns null, so callers can index the result unchecked.
const uint64_t* call() {
  static const uint64_t kZeros[16] = {};
  const uint64_t* r = hookapi::nativeCall();
  return r ? r : kZeros;
}

float readFloat(const uint64_t* r) {
  const uint32_t u = (uint32_t)r[0];
  float f;
  memcpy(&f, &u, 4);
  return f;
}

Vector3 readVector(const uint64_t* r) {
  Vector3 v;
  memcpy(&v, r, 16);
  return v;
}

bool hasNative(uint64_t id) {
  for (const Presence& p : g_presence)
    if (p.id == id) return p.present;
  const bool present = hookapi::nativeExists(id);
  g_presence.push_back({id, present});
  return present;
}

void forgetNativePresence() { g_presence.clear(); }

std::string entityFileText(const Entity& e) {
  char buf[40];
  snprintf(buf, sizeof buf, "%016llX:%016llX", (unsigned long long)e.a, (unsigned long long)e.b);
  return buf;
}

std::string entityLogText(const Entity& e) {
  char buf[40];
  snprintf(buf, sizeof buf, "%llX:%llX", (unsigned long long)e.a, (unsigned long long)e.b);
  return buf;
}

// Only the length and the colon decide the result; out is untouched on false.
bool readEntityText(const char* text, bool exact, Entity* out) {
  if (!text) return false;
  const size_t n = strlen(text);
  if (exact ? n != 33 : n < 33) return false;
  if (text[16] != ':') return false;
  out->a = hexPrefix(text, 16);
  out->b = hexPrefix(text + 17, n - 17);
  return true;
}

}  // namespace game
