// The story characters' outfits as the game holds them: the held outfit
// (the override a mission sets), the current outfit hash, and the outfit
// sets stored for a character under a hash (filled from a ped by the
// clothing system's set natives).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct NativeContext;

namespace tgoutfits {
bool native(uint64_t id, NativeContext* ctx);
// outfit-held HEX (Jason's held outfit), outfit-current HEX (both
// characters' current outfit; 0: none), outfit-store-fault 0|1 (storing a
// set faults), outfit-pieces HASH:ITEM,ITEM... (a story outfit the game
// dresses a character in while it is their held outfit). 1 taken, -1 bad,
// 0 not ours.
int configure(const std::string& key, const std::string& value);
void reset();
void dump(FILE* f);
uint32_t held(uint32_t character);
// The items stored for the character under the hash; false when none were.
bool stored(uint32_t character, uint32_t hash, std::vector<uint32_t>* items);
// The pieces of the story outfit held for the character; false when none is
// held or the held hash is no story outfit.
bool heldPieces(uint32_t character, std::vector<uint32_t>* items);
}  // namespace tgoutfits
