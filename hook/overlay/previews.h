// Game preview pictures: "game-preview:" texture names served from the game's
// UI texture store.
#pragma once
#include <cstdint>
#include <vector>

#include "common/texstore/texstore.h"

namespace previews {
// The store's state: not asked, asked (to be opened), open, failed.
enum State : int { NotAsked = 0, Asked = 1, Open = 2, Failed = 3 };

// Decoded previews are at most this large.
constexpr int kMaxWidth = 512, kMaxHeight = 256;
// The boxed form's canvas and its colour.
constexpr int kBoxWidth = 512, kBoxHeight = 256;
constexpr uint32_t kBoxColour = 0xFF1B1C25u;

// "game-preview:" + 'i' or 'v' + "/" + 16 lower-case hex digits, not all zero.
bool parseName(const char* name, uint64_t* key, bool* icon);
// A decoded picture as a preview's pixels: boxed on the canvas (icon) or made
// opaque. False when the picture's size is outside the limits.
bool makePixels(texstore::Picture& picture, bool icon, std::vector<uint32_t>* pixels, int* width, int* height);

int state();
// createTexture's gate for a well-formed name: 0 when a texture may be made,
// -2 while the store is not open (the first call asks the painter to open
// it), -1 when opening failed or the store lacks the key.
int request(uint64_t key);
// Painter thread, every turn: opens the store when it was asked for.
void openStore();
// Decodes a preview's pixels; false (logged) on failure.
bool decode(uint64_t key, bool icon, std::vector<uint32_t>* pixels, int* width, int* height);
}  // namespace previews
