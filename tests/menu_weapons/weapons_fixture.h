// What the weapons, wallet and item tests share: a header page for the
// game image seam, the stand-in's settings, the player, and log lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/native.h"

namespace weaponsfx {
// A game image's header page with this time stamp and SizeOfImage (the
// program's own SizeOfImage is another build's); the same page each call.
const uint8_t* header(uint32_t stamp, uint32_t size);
// The known build's.
const uint8_t* knownHeader();
// The page itself, as it stands (a test may close it).
void* headerPage();
// A setting of the stand-in's wallet, inventory or weapons; fails the test when refused.
void set(const char* key, const char* value);
game::Entity me();
// A log line since the mark holds the text.
bool logged(size_t from, const std::string& text);
}  // namespace weaponsfx
