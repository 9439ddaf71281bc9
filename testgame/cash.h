// The stand-in's story cash: the cheat program, its cheat menu object and its
// cash function, run through the engine's script_call.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace cash {
// A "story KEY VALUE" setting: 1 taken, 0 not one of these, -1 bad value.
int configure(const std::wstring& key, const std::wstring& value);
// After the script machine started.
void start();
void frame(int64_t f);
int64_t carried();
uint64_t cheatObject();
void dump(FILE* f);

// Script functions of other programs, run by the same script_call: 0 not
// one of these, 1 returned, 2 did not return (the call state stays as it was).
using ScriptFunctions = int (*)(uint64_t thread, uint32_t function, uint64_t program, uint32_t count,
                                const uint64_t* args, uint64_t* results, uint32_t resultCount);
void addScriptFunctions(ScriptFunctions functions);
}  // namespace cash
