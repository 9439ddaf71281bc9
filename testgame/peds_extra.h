// The stand-in's ped answers for the NPC Inspector, animals and acting as
// the player: mission peds of a model that refuse deletion
// ("ped-delete-refuse" with the model key in hex; 0 none).
#pragma once
#include <cstdint>
#include <string>

struct NativeContext;

namespace pedsextra {
bool native(uint64_t id, NativeContext* ctx);
// "story KEY VALUE" settings; 1 taken, -1 bad value, 0 not ours.
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace pedsextra
