#include "testgame/outfits.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "testgame/callargs.h"
#include "testgame/clothing.h"

namespace tgoutfits {
namespace {
using callargs::Call;
constexpr uint32_t kJason = 0x072B3FF4, kLucia = 0xD058819F;

struct Set {
  uint32_t character, hash;
  std::vector<uint32_t> items;
};
struct State {
  uint32_t held[2] = {};  // Jason's, Lucia's
  uint32_t current = 0x0F7F0001;
  bool storeFaults = false;
  std::vector<Set> sets;
  std::vector<Set> storyOutfits;  // character 0: anyone's
};
std::recursive_mutex mutex;
State s;

const struct {
  uint64_t id;
  void (*run)(const Call&);
} kNatives[] = {
    {0x8213FCAC2369AA2Bull,  // _GET_PERSCHAR_OUTFIT
     [](const Call& k) { k.putInt((int32_t)held((uint32_t)k.w(0))); }},
    {0x12E2F421D207632Dull,  // _SET_PERSCHAR_OUTFIT
     [](const Call& k) {
       const uint32_t who = (uint32_t)k.w(0);
       if (who == kJason || who == kLucia) s.held[who == kLucia] = (uint32_t)k.w(1);
     }},
    {0x191BF9A5317725A0ull,  // the character's current outfit
     [](const Call& k) {
       const uint32_t who = (uint32_t)k.w(0);
       k.putInt((int32_t)(who == kJason || who == kLucia ? s.current : 0));
     }},
    {0xFE3B247C095DE5E5ull,  // stores a set for a character under a hash
     [](const Call& k) {
       std::vector<uint32_t> items;
       if (!tgclothing::collectionItems((uint32_t)k.w(1), &items)) return k.putBool(false);
       const uint32_t who = (uint32_t)k.w(0), hash = (uint32_t)k.w(2);
       for (Set& set : s.sets)
         if (set.character == who && set.hash == hash) return set.items = items, k.putBool(true);
       s.sets.push_back({who, hash, items});
       k.putBool(true);
     }},
};
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  // The fault comes before the lock: nothing unwinds the frames it skips.
  if (id == 0xFE3B247C095DE5E5ull && s.storeFaults) {
    volatile uintptr_t bad = 0x18;
    *(volatile int*)bad = 1;
  }
  for (const auto& n : kNatives)
    if (n.id == id) {
      std::lock_guard<std::recursive_mutex> lock(mutex);
      n.run(Call{c});
      return true;
    }
  return false;
}

int configure(const std::string& key, const std::string& value) {
  if (key == "outfit-pieces") {
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return -1;
    Set set{0, (uint32_t)strtoul(value.substr(0, colon).c_str(), nullptr, 16), {}};
    for (size_t at = colon + 1; at < value.size();) {
      const size_t comma = std::min(value.find(',', at), value.size());
      const uint32_t item = (uint32_t)strtoul(value.substr(at, comma - at).c_str(), nullptr, 16);
      if (!item) return -1;
      set.items.push_back(item);
      at = comma + 1;
    }
    if (!set.hash || set.items.empty()) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    s.storyOutfits.push_back(set);
    return 1;
  }
  if (key != "outfit-held" && key != "outfit-current" && key != "outfit-store-fault") return 0;
  char* end = nullptr;
  const unsigned long long n = strtoull(value.c_str(), &end, 16);
  if (value.empty() || *end || n > 0xFFFFFFFFull) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (key == "outfit-held") s.held[0] = (uint32_t)n;
  if (key == "outfit-current") s.current = (uint32_t)n;
  if (key == "outfit-store-fault") s.storeFaults = n != 0;
  return 1;
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  s = State{};
}

uint32_t held(uint32_t character) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return character == kJason ? s.held[0] : character == kLucia ? s.held[1] : 0;
}

bool stored(uint32_t character, uint32_t hash, std::vector<uint32_t>* items) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const Set& set : s.sets)
    if (set.character == character && set.hash == hash) return *items = set.items, true;
  return false;
}

bool heldPieces(uint32_t character, std::vector<uint32_t>* items) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const uint32_t hash = character == kJason ? s.held[0] : character == kLucia ? s.held[1] : 0;
  for (const Set& set : s.storyOutfits)
    if (hash && set.hash == hash) return *items = set.items, true;
  return false;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  fprintf(f, "outfit held %08X %08X\n", (unsigned)s.held[0], (unsigned)s.held[1]);
  for (const Set& set : s.sets) {
    fprintf(f, "outfit set %08X %08X items %zu", (unsigned)set.character, (unsigned)set.hash, set.items.size());
    for (uint32_t item : set.items) fprintf(f, " %08X", (unsigned)item);
    fprintf(f, "\n");
  }
}
}  // namespace tgoutfits
