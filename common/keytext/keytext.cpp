#include "common/keytext/keytext.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace keytext {
namespace {
std::atomic<ToUnicodeFn> g_toUnicode{nullptr};
std::atomic<ToCharFn> g_toChar{nullptr};

int units(unsigned vk, const uint8_t* state, wchar_t* out, unsigned flags) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  ToUnicodeFn fn = g_toUnicode.load();
  return fn ? fn(vk, scan, state, out, 8, flags) : ToUnicode(vk, scan, state, out, 8, flags);
}

// The layout marks the key as a dead key (whatever the modifiers).
bool markKey(unsigned vk) {
  ToCharFn fn = g_toChar.load();
  return ((fn ? fn(vk) : MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR)) & 0x80000000u) != 0;
}

std::string utf8(const wchar_t* w, int n) {
  char text[32];
  const int len = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, w, n, text, 31, nullptr, nullptr) : 0;
  if (len <= 0 || (unsigned char)text[0] < 32) return std::string();
  return std::string(text, (size_t)len);
}

// The dead key and the key after it as the layout puts them together: the
// pair given in turn to the calling thread's dead-key state, which is left
// as it was found. Empty when the layout gives nothing.
std::string compose(unsigned markVk, const uint8_t* markState, unsigned vk, const uint8_t* state) {
  wchar_t w[8];
  int r = units(markVk, markState, w, 0);
  // The thread held a dead key of its own: that one is spent now.
  if (r >= 0) r = units(markVk, markState, w, 0);
  if (r >= 0) return std::string();
  r = units(vk, state, w, 0);
  if (r < 0) {
    units(vk, state, w, 0);  // a chained mark: spent, nothing typed
    return std::string();
  }
  return utf8(w, r);
}
}  // namespace

void setLayout(ToUnicodeFn unicode, ToCharFn character) {
  g_toUnicode.store(unicode);
  g_toChar.store(character);
}

void keyState(bool (*down)(unsigned vk), bool caps, uint8_t state[256]) {
  memset(state, 0, 256);
  for (unsigned k : {0x10u, 0x11u, 0x12u, 0xA0u, 0xA1u, 0xA2u, 0xA3u, 0xA4u, 0xA5u})
    if (down(k)) state[k] = 0x80;
  if (caps) state[VK_CAPITAL] = 0x01;
}

std::string plainText(unsigned vk, const uint8_t state[256], bool* dead) {
  if (dead) *dead = false;
  if (vk >= 256) return std::string();
  wchar_t w[8];
  // Flags 4: the thread's keyboard state, dead keys included, stays as it is.
  const int n = units(vk, state, w, 4);
  // A dead key reads as one (-1); while the thread holds a mark of its own
  // (its window translated this very key already) as that mark and its own.
  const bool ctrlAlt = ((state[0x11] | state[0x12]) & 0x80) != 0;
  if (n < 0 || (n == 2 && !ctrlAlt && markKey(vk))) {
    if (dead) *dead = true;
    return std::string();
  }
  return utf8(w, n);
}

bool isModifier(unsigned vk) {
  return (vk >= 0x10 && vk <= 0x12) || (vk >= 0xA0 && vk <= 0xA5) || vk == VK_CAPITAL || vk == VK_NUMLOCK ||
         vk == VK_SCROLL;
}

std::string Typing::type(unsigned vk, const uint8_t state[256], const std::string& plain, bool dead) {
  if (dead && !waiting_) {
    waiting_ = true;
    vk_ = vk;
    memcpy(state_, state, sizeof state_);
    return std::string();
  }
  if (!waiting_) return plain;
  if (!dead && plain.empty()) {
    if (!isModifier(vk)) waiting_ = false;
    return std::string();
  }
  waiting_ = false;
  const std::string both = compose(vk_, state_, vk, state);
  return both.empty() ? plain : both;
}

}  // namespace keytext
