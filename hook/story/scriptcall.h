// Script-function calls and object creation in the game's script machine,
// behind one fault latch; the calling thread's script thread and the story's
// flow program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace flow {
constexpr uint32_t kFlowProgramHash = 0x08D17348u;

struct CallTarget {
  uint32_t function;
  uint32_t zero;
  uint64_t program;
};
static_assert(sizeof(CallTarget) == 16);

// 0 returned; 1 did not return; 2 refused by the latch; else the fault code.
uint32_t scriptCall(uint64_t thread, const CallTarget& target, uint32_t argCount, const uint64_t* args,
                    uint64_t* results, uint32_t resultCount);
// Empty on success, else why not.
std::string callFunction(uint64_t thread, uint64_t program, uint32_t function, std::vector<uint64_t> args,
                         uint64_t* result, uint32_t resultCount);
// A new script object of that type record, or 0.
uint64_t newObject(uint64_t typeRecord);
bool latched();

// The calling OS thread's script thread (0 when none); its TLS block to tls.
uint64_t threadContext(uint64_t* tls);
uint64_t findFlowProgram(uint64_t thread, bool noFallback);
}  // namespace flow
