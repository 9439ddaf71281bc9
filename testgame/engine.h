// The stand-in's engine functions and globals (engine_code.S), found by the
// hook through byte patterns, and the start-up switch that leaves one out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Call records of the engine functions (layout fixed by engine_code.S).
struct EngineState {
  uint32_t pinHandle;  // the last handle pin gave out
  uint32_t pad0;
  uint64_t pinCalls;
  uint64_t pinObject;  // the last object pinned
  uint64_t unpinCalls;
  uint32_t unpinHandle;  // the last handle unpinned
  uint32_t pad1;
  uint64_t scriptCalls;
  uint64_t scriptArg;  // the last second argument
  uint32_t scriptWord;  // the last word read from the context's program
  uint32_t pad2;
  uint64_t newobjCalls;
  uint64_t newobjType;
  uint64_t newobjSize;
  uint64_t object[5];  // what newobj hands out
};
static_assert(sizeof(EngineState) == 0x80);

extern "C" {
extern EngineState tgEngine;
extern uint64_t tgEngineYoungSpace;  // the young-space global
extern uint64_t tgEngineOldSpace;    // the old-space global
extern uint64_t tgEngineAutosaveJob;  // points at the job record
extern uint8_t tgEngineAutosaveFlag;
struct EngineJob {
  uint64_t head;
  uint32_t state;  // 1: an autosave runs
  uint32_t pad;
};
extern EngineJob tgEngineAutosaveRecord;

void tgEnginePin(void* record, uint64_t object);
void tgEngineUnpin(void* record, uint64_t zero);
uint64_t tgEngineScriptCall(void* context, uint64_t a, uint32_t b, uint64_t c);
void* tgEngineNewobj(uint64_t type, uint64_t size);
int tgEngineSpaceCheck(uint64_t* out, uint64_t address);
int tgEngineAutosave();
}

namespace engine {
// The pattern names the stand-in places ("young_space" and "old_space" share
// their bytes).
bool known(const std::wstring& name);
// Rewrites one instruction of the named pattern into an equivalent encoding,
// so the pattern no longer occurs while the code does the same. Start-up
// only (before any library loads). False for an unknown name or bytes that
// are not the expected ones.
bool dropPattern(const std::wstring& name);
// "engine ..." lines of the state dump.
void dump(FILE* f);
}  // namespace engine
