// Fake game handlers for in-process tests of the native stubs: each one a
// small thunk of its own (mov rax, impl; jmp rax) that MinHook can hook,
// bound to an id in the hook's handler map.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "natives.h"

namespace fakegame {
inline uint8_t* block() {
  static uint8_t* b =
      (uint8_t*)VirtualAlloc(nullptr, 0x30000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  return b;
}
// A new handler that runs impl; bound to id when id is not 0.
inline NativeHandler make(NativeHandler impl, uint64_t id = 0) {
  static size_t used = 0;
  if (!block() || used + 16 > 0x30000) return nullptr;
  uint8_t* at = block() + used;
  used += 16;
  const uint64_t fn = (uint64_t)(uintptr_t)impl;
  at[0] = 0x48, at[1] = 0xB8;
  memcpy(at + 2, &fn, 8);
  at[10] = 0xFF, at[11] = 0xE0;
  memset(at + 12, 0xCC, 4);
  FlushInstructionCache(GetCurrentProcess(), at, 16);
  if (id) natives::setHandler(id, at);
  return (NativeHandler)at;
}
// A game script's call of a handler, as the game makes it (no hook flag).
inline void gameCall(NativeHandler h, uint64_t* args, uint32_t count, uint64_t* results) {
  NativeCallContext ctx{args, results, count, 0};
  h(&ctx);
}
}  // namespace fakegame
