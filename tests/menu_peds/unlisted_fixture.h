// The made-up ids of the natives the game's list lacks: the menu's table gets
// the stand-in's ids, each bound to the stand-in's world with its calls
// recorded here.
#pragma once
#include <cstdint>
#include <vector>

#include "peds/unlisted.h"

namespace unlistedfx {
// Binds every one; the menu's table learns the ids.
void bindAll();
// The menu's table back to no ids (the natives stay bound).
void forget();
uint64_t idOf(unlisted::Native n);
void clear();
int count(unlisted::Native n);
// The words of the last call (empty when none).
std::vector<uint64_t> lastWords(unlisted::Native n);
}  // namespace unlistedfx
