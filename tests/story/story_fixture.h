// The hook's runtime in-process over the stand-in's script machine: this
// program is the game image (known build stamp, the engine code linked in).
#pragma once
#include <cstdint>
#include <functional>

#include "spawn.h"

namespace fixture {
// Once: the hook's folder, the game image, patterns, the script machine on this thread, the story natives.
void setUp();
// One game frame: the stand-in's frame start, then the hook's tick.
void frame();
int64_t frames();
// Runs job in a script fiber; frames until it returned (-1 when it did not within limit).
int runJob(std::function<void()> job, int limit = 400);
// Called at each frame start when set.
extern std::function<void()> onFrame;
// A page holding a PE header with this time stamp and SizeOfImage (the known
// build's by default), for image checks that must not read this program's
// own size; one page, written again at each call.
uint8_t* buildHeader(uint32_t stamp = 0x6AF783D4, uint32_t sizeOfImage = 0x0B06D000);
}  // namespace fixture
