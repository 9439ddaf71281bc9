// The natives' behaviour behind the generated handlers, and the record of their calls.
#pragma once
#include <cstdint>
#include <cstdio>

#include "testgame/context.h"

namespace natives {

constexpr uint64_t kPlayerPedId = 0x6471F11FF69D8A77ull;
constexpr uint64_t kGetFrameCount = 0x030EFF3E882056A7ull;
constexpr uint64_t kGetIdOfThisThread = 0x9410969FAAADA3CBull;
constexpr uint64_t kCrashNow = 0x2F379AA0F02C1306ull;  // VI_CRASH_NOW_STRING: the game crashes
constexpr uint64_t kIsPedDeadOrDying = 0x7736AFC7CCE82124ull;
constexpr uint64_t kGetVehiclePedIsUsing = 0xE5D157829F6B52FEull;
constexpr uint64_t kGetPlayerWantedLevel = 0xF6740262543ACD06ull;

// Row of the manifest for an id, or -1.
int rowOf(uint64_t id);
// The handler a game script calls for a row (read at every call: a detour may replace it).
NativeHandler handler(int row);

void dump(FILE* f);

// Leaves a native unbound for the hook: its handler's id word is changed (the
// game's own scripts still call it). False when the name is not a row.
bool drop(const char* name);

}  // namespace natives

// Called by the generated handlers.
extern "C" int tgNativeCall(NativeContext* ctx, uint32_t row);       // non-zero: fault now
extern "C" void tgNativeBadCall(NativeContext* ctx, uint64_t id);    // negative argument count
