// The stand-in's ped answers for the NPC Inspector, animals and acting as
// the player: mission peds of a model that refuse deletion
// ("ped-delete-refuse" with the model key in hex; 0 none), and the natives
// of test_natives.tsv's "world" rows: animal and bird, pain, animal tasks,
// damage, flight (a bird of a record is put at the point it flies to, unless
// "bird-flight-ignored" is 1), ped config flags, combat attributes, personality,
// brawling style, health config, the unarmed weapon and per-ped attribute
// ranks (for peds given a record).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "testgame/world.h"

struct NativeContext;

namespace pedsextra {
struct Ped {
  uint32_t personality = 0, brawlingStyle = 0, healthConfig = 0;
  std::set<int> flags, combat;
  // Attribute ranks of a ped with a record answer here (others as the profile does).
  std::map<int, int> ranks;
  bool bird = false;
};
bool native(uint64_t id, NativeContext* ctx);
// "story KEY VALUE" settings; 1 taken, -1 bad value, 0 not ours.
int configure(const std::string& key, const std::string& value);
// The ped's record (made when missing), under the lock.
void with(const world::Entity& ped, const std::function<void(Ped&)>& fn);
void reset();
}  // namespace pedsextra
