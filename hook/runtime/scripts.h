// Script fibers: registration, the per-frame pass, the script context.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace scripts {
// What may call natives: a running script, or a plugin callback the hook runs
// (then fiber is null). Module first, as in every context record.
struct Context {
  HMODULE module;
  void* fiber;
};

// The context running now (game thread); null outside scripts and callbacks.
extern Context* currentCtx;
inline Context* current() { return currentCtx; }
inline void setCurrent(Context* ctx) { currentCtx = ctx; }
// The hook's own context (its markers and other native-calling work).
Context* hookContext();

bool inScriptContext();
bool inScriptFiber();
void runPass();
void removeDone();
// Marks the module's running scripts done and drops its pending ones.
void stopModule(HMODULE module);
int unregisterFunction(void (*fn)());
// Tests: takes the scripts lock and keeps it (the calling thread holds it).
void holdLockForTests();
}  // namespace scripts
