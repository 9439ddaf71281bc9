// The image variant importing GameInputCreate by name.
#include "testgame/gameinput/reads.h"

extern "C" __declspec(dllimport) long __stdcall GameInputCreate(void** out);

namespace {
gireads::CreateFn resolve() { return &GameInputCreate; }
struct Bind {
  Bind() { gireads::bind(resolve); }
} bindNow;
}  // namespace
