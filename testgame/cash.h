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
}  // namespace cash
