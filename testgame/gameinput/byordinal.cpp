// The image variant importing GameInputCreate by ordinal 1.
#include "testgame/gameinput/reads.h"

extern "C" __declspec(dllimport) long __stdcall tgGameInputCreateOrdinal1(void** out);

namespace {
gireads::CreateFn resolve() { return &tgGameInputCreateOrdinal1; }
struct Bind {
  Bind() { gireads::bind(resolve); }
} bindNow;
}  // namespace
