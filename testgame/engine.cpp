/*
 * Swaps one instruction inside a tgEngine routine for an equal-length encoding that does the same
 * work, so the routine's bytes change but not its behaviour. A name picks a row of a fixed table,
 * the bytes in place are checked and overwritten, and the name is kept for the dump, which also
 * prints the counters held in tgEngine.
 */
#include "testgame/engine.h"

#include <windows.h>

#include <cstring>

namespace engine {
namespace {
struct Patch {
  const wchar_t* name;
  const wchar_t* alias;
  void* fn;
  uint32_t offset;
  uint8_t from[3], to[3];
  // Bytes compared and written; with 2, as for autosave_job, the third array element is zero
  // filler and stays out of the code.
  uint32_t size;
};

// Same instruction, other encoding: mov r64,r/m64 for mov r/m64,r64, cmp
// r64,r/m64 for cmp r/m64,r64, xor r32,r/m32 for xor r/m32,r32.
const Patch kPatches[] = {
    {L"pin", nullptr, (void*)&tgEnginePin, 0x0D, {0x48, 0x89, 0xD7}, {0x48, 0x8B, 0xFA}, 3},
    {L"unpin", nullptr, (void*)&tgEngineUnpin, 0x10, {0x48, 0x89, 0xCE}, {0x48, 0x8B, 0xF1}, 3},
    {L"script_call", nullptr, (void*)&tgEngineScriptCall, 0x12, {0x48, 0x89, 0xCE}, {0x48, 0x8B, 0xF1}, 3},
    {L"newobj", nullptr, (void*)&tgEngineNewobj, 0x0C, {0x48, 0x89, 0xCE}, {0x48, 0x8B, 0xF1}, 3},
    {L"young_space", L"old_space", (void*)&tgEngineSpaceCheck, 0x19, {0x48, 0x39, 0xD8}, {0x48, 0x3B, 0xC3}, 3},
    {L"autosave_job", nullptr, (void*)&tgEngineAutosave, 0x09, {0x31, 0xC0}, {0x33, 0xC0}, 2},
};

const Patch* find(const std::wstring& name) {
  for (const Patch& p : kPatches)
    if (name == p.name || (p.alias && name == p.alias)) return &p;
  return nullptr;
}

// Holds the last name dropped; a later drop of another routine replaces it.
std::string dropped;
}  // namespace

bool known(const std::wstring& name) { return find(name) != nullptr; }

bool dropPattern(const std::wstring& name) {
  const Patch* p = find(name);
  if (!p) return false;
  uint8_t* at = (uint8_t*)p->fn + p->offset;
  // Also refuses a repeat: after young_space is dropped, old_space finds the same row, whose bytes
  // now match `to`.
  if (memcmp(at, p->from, p->size) != 0) return false;
  DWORD old = 0;
  if (!VirtualProtect(at, p->size, PAGE_EXECUTE_READWRITE, &old)) return false;
  memcpy(at, p->to, p->size);
  // The old protection must be put back with a valid output pointer, or the call fails.
  VirtualProtect(at, p->size, old, &old);
  FlushInstructionCache(GetCurrentProcess(), at, p->size);
  dropped.assign(name.begin(), name.end());
  return true;
}

void dump(FILE* f) {
  const EngineState& e = tgEngine;
  if (!dropped.empty()) fprintf(f, "engine dropped %s\n", dropped.c_str());
  fprintf(f, "engine pin calls %llu handle %u object %llX\n", (unsigned long long)e.pinCalls, e.pinHandle,
          (unsigned long long)e.pinObject);
  fprintf(f, "engine unpin calls %llu handle %u\n", (unsigned long long)e.unpinCalls, e.unpinHandle);
  fprintf(f, "engine script_call calls %llu\n", (unsigned long long)e.scriptCalls);
  fprintf(f, "engine newobj calls %llu type %llX size %llX\n", (unsigned long long)e.newobjCalls,
          (unsigned long long)e.newobjType, (unsigned long long)e.newobjSize);
}
}  // namespace engine
