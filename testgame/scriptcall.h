// The stand-in's script_call engine function: runs the script function its
// target names through the handlers the story pieces add.
#pragma once
#include <cstdint>

namespace scriptcall {
// A piece's script functions: 0 not one of these, 1 returned, 2 did not
// return (the call state stays as it was).
using Functions = int (*)(uint64_t thread, uint32_t function, uint64_t program, uint32_t count,
                          const uint64_t* args, uint64_t* results, uint32_t resultCount);
void add(Functions functions);
// Puts the dispatcher behind the engine's script_call (start-up).
void install();
// Calls no piece took.
uint64_t unknownCalls();
}  // namespace scriptcall
