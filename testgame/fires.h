// The stand-in's script fires: started at a point, put out by range.
#pragma once
#include <cstdint>
#include <cstdio>

#include "testgame/context.h"

namespace tgfires {
bool native(uint64_t id, NativeContext* ctx);
void reset();
void dump(FILE* f);
// Tests: fires burning.
size_t burning();
}  // namespace tgfires
