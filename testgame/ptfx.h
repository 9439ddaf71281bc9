// The stand-in's looped particle effects: the named asset, loaded some frames
// after it is requested, effects started at a point, moved, stopped and
// removed, and the game dropping one by itself.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/context.h"

namespace tgptfx {
bool native(uint64_t id, NativeContext* ctx);
// ptfx-frames N (frames from the request until the asset is loaded, 3 by
// default), ptfx-drop H (the game ends effect H).
int configure(const std::string& key, const std::string& value);
void reset();
void dump(FILE* f);
// Tests: effects started and not removed; live ones (not stopped, not dropped).
size_t kept();
size_t live();
}  // namespace tgptfx
