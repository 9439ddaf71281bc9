// What a native handler receives, and the generated handlers themselves.
#pragma once
#include <cstdint>

struct NativeContext {
  uint64_t* args;
  uint64_t* results;
  uint32_t argCount;  // read as signed: negative takes the handler's bad-call path
  uint32_t extra;
};

using NativeHandler = void (*)(NativeContext*);

// One entry per manifest row: the handler the game's own scripts call.
extern "C" void* tgHandlerAddrs[];
