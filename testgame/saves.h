// The game's save machinery: the save-operation native, the free-roam
// autosave native and the autosave job they start, and a game script's
// save requests.
#pragma once
#include <cstdint>
#include <cstdio>

#include "testgame/context.h"

namespace saves {
constexpr uint64_t kQueueSave = 0x25B9A814D864F969ull;  // _QUEUE_SAVEGAME_OPERATION
constexpr uint64_t kAutosave = 0xC558FB942845F764ull;   // the free-roam autosave

struct Ask {
  int64_t frame;
  int32_t op;  // -1: the autosave
};
void ask(const Ask& a);
void setJobFrames(int64_t n);
void refuseUntil(int64_t frame);
// From frame on, the autosave job pointer points at memory that is not there.
void badJobFrom(int64_t frame);
// At the start of frame f: the autosave job's run, the requests due.
void frame(int64_t f);
// Script thread id's share of frame f: the game script that asks to save.
void scriptFrame(int32_t id, int64_t f);
bool native(uint64_t id, NativeContext* ctx);
void dump(FILE* f);
}  // namespace saves
