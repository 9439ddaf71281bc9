// The stand-in game's world: what its natives read and write.
#pragma once
#include <cstdint>
#include <cstdio>

namespace world {

struct Entity { uint64_t a, b; };

void reset();
int64_t frame();
void setFrame(int64_t f);
Entity player();

// The script thread id of the calling OS thread (0 outside script threads).
int32_t scriptThreadId();
void setScriptThreadId(int32_t id);

void dump(FILE* f);

}  // namespace world
