// The stand-in's script fires: started at a point, put out by range; entities
// set on fire and put out, and what touches what (origins within 2.5 m).
#pragma once
#include <cstdint>
#include <cstdio>

#include "testgame/context.h"
#include "testgame/world.h"

namespace tgfires {
bool native(uint64_t id, NativeContext* ctx);
void reset();
void dump(FILE* f);
// Tests: fires burning; an entity on fire.
size_t burning();
void setOnFire(const world::Entity& e, bool on);
bool isOnFire(const world::Entity& e);
}  // namespace tgfires
