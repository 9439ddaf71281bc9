// The game image and build the profile features work against, exact reads of
// the own process and the compare-then-write into game memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace profilegame {

constexpr uint32_t kKnownBuild = 0x6AF783D4;

uintptr_t base();
uint32_t build();
// Tests: another image base or build (0 gives the hook's again).
void useBase(uintptr_t base);
void useBuild(uint32_t build);

// ReadProcessMemory of the own process; a short read is a failure.
bool readExact(uintptr_t address, void* out, size_t n);
// At most 12 bytes: written only when the bytes there equal expected.
bool compareThenWrite(uintptr_t address, const void* expected, const void* desired, size_t n);

}  // namespace profilegame

// The story character (1 Jason, 0 Lucia, -1 neither) and typing into the menu.
#include "core/story.h"
#include "ui/textentry.h"
