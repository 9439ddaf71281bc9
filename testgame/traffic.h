// The game's own native traffic on its script threads, and its save
// requests: what the hook's native stubs and watchers see and hold.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testgame/context.h"

namespace traffic {
using Setting = std::pair<std::wstring, std::wstring>;
// Scenario "traffic KEY VALUE" lines; false with a message on a bad one.
bool configure(const std::vector<Setting>& settings, std::wstring* error);
// At the start of frame f, before the script threads run it (main thread).
void frame(int64_t f);
// Frame f of script thread id (on that thread).
void scriptFrame(int32_t id, int64_t f);
// True when the native is one of the save natives (its results are set).
bool native(uint64_t id, NativeContext* ctx);
void dump(FILE* f);
}  // namespace traffic
