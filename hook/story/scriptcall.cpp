// Script-function calls and object creation through the engine functions
// "script_call" and "newobj", behind one fault latch.
#include "scriptcall.h"

#include <cstdio>

#include "core.h"
#include "flowmem.h"
#include "patterns.h"
#include "spawn.h"

namespace flow {
namespace {
// Offset in the script thread of the state byte that callThunk sets to 1 before a call. scriptCall
// accepts only a 2 there as a finished call.
constexpr uint64_t kCallState = 0x10;
constexpr uint64_t kRoot = 0x20;
// Tried only when the range table has no match, and returned only if the hash there is the flow
// program's.
constexpr uint64_t kFallbackProgram = 0x550000000ull;

// Nothing here clears it, so after one fault scriptCall answers 2 from then on.
bool latch = false;

using ScriptCallFn = uint64_t (*)(uint64_t thread, const CallTarget* target, uint32_t argCount, const uint64_t* args,
                                  uint64_t* results, uint32_t resultCount);
using NewobjFn = uint64_t (*)(uint64_t* out, uint64_t type);

// Bundled because core::callGuarded passes a single pointer. taken tells the fault path whether
// saved holds a real state byte.
struct Call {
  ScriptCallFn fn;
  uint64_t thread;
  const CallTarget* target;
  uint32_t argCount;
  const uint64_t* args;
  uint64_t* results;
  uint32_t resultCount;
  bool taken;
  uint8_t saved, after;
};
void callThunk(void* p) {
  Call& c = *(Call*)p;
  uint8_t* state = (uint8_t*)(uintptr_t)(c.thread + kCallState);
  c.saved = *state;
  // Set only after the read above succeeded; had that faulted, saved would still be 0 and must not
  // be written back.
  c.taken = true;
  *state = 1;
  c.fn(c.thread, c.target, c.argCount, c.args, c.results, c.resultCount);
  // Read before the restore, which overwrites the only sign of how the call ended; fn's own return
  // value is not used.
  c.after = *state;
  *state = c.saved;
}

struct Make {
  NewobjFn fn;
  uint64_t type, out;
};
void makeThunk(void* p) {
  Make& m = *(Make*)p;
  m.fn(&m.out, m.type);
}
}  // namespace

bool latched() { return latch; }

uint32_t scriptCall(uint64_t thread, const CallTarget& target, uint32_t argCount, const uint64_t* args,
                    uint64_t* results, uint32_t resultCount) {
  if (latch) return 2;
  // Gives the engine a valid results pointer when the caller passes none; the count passed is then
  // 0.
  uint64_t local[4] = {};
  Call c{(ScriptCallFn)patterns::entry(patterns::kScriptCall).address,
         thread, &target, argCount, args, results ? results : local, results ? resultCount : 0, false, 0, 0};
  // An entry without an address is reported as an access violation and latches like a real fault.
  const uint32_t code = c.fn ? core::callGuarded(callThunk, &c) : 0xC0000005u;
  if (code) {
    // The fault skipped callThunk's own restore. The write is guarded because the thread's memory
    // may be what faulted.
    if (c.taken) writeGuarded(thread + kCallState, &c.saved, 1);
    latch = true;
    core::log("flow: script_call faulted 0x%08X: the script thread is suspect, every later flow call is refused", code);
    return code;
  }
  // A byte still at 1, as callThunk left it, ends in the latch and a return of 1.
  if (c.after == 2) return 0;
  latch = true;
  core::log("flow: script_call did not return (state %u): the script thread is suspect, every later flow call is "
            "refused",
            c.after);
  return 1;
}

std::string callFunction(uint64_t thread, uint64_t program, uint32_t function, std::vector<uint64_t> args,
                         uint64_t* result, uint32_t resultCount) {
  core::log("flow: calling 0x%X in %08X, %zu args", function, readU32(program + spawn::kProgramHash), args.size());
  const uint32_t r = scriptCall(thread, {function, 0, program}, (uint32_t)args.size(), args.data(), result, resultCount);
  // A non-null result is read here even after a failure, so its first word must exist and be
  // initialised.
  core::log("flow: 0x%X -> %s, result 0x%llX", function, r == 0 ? "ok" : "failed",
            (unsigned long long)(result ? result[0] : 0));
  if (r == 0) return {};
  if (r == 2) return "refused: an earlier script call faulted, the script thread is suspect (reload the game)";
  char text[160];
  if (r == 1)
    snprintf(text, sizeof text, "script function 0x%llX did not return: the script thread is suspect (reload the game)",
             (unsigned long long)function);
  else
    snprintf(text, sizeof text, "script function 0x%llX faulted 0x%llX", (unsigned long long)function,
             (unsigned long long)r);
  return text;
}

uint64_t newObject(uint64_t typeRecord) {
  Make m{(NewobjFn)patterns::entry(patterns::kNewobj).address, typeRecord, 0};
  const uint32_t code = m.fn ? core::callGuarded(makeThunk, &m) : 0xC0000005u;
  // A 0 from newobj without a fault is passed on and does not set the latch.
  if (!code) return m.out;
  latch = true;
  core::log("flow: newobj faulted 0x%08X: the script thread is suspect, every later flow call is refused", code);
  return 0;
}

uint64_t threadContext(uint64_t* tls) {
  const uint64_t block = spawn::tlsBlock();
  if (!block) return 0;
  const uint64_t thread = readU64(block + spawn::kTlsThread);
  uint64_t root = 0;
  // The root is read only to prove that the thread's memory is reachable; tls stays untouched on
  // failure.
  if (!thread || !spawn::readGuarded(thread + kRoot, &root, 8)) return 0;
  if (tls) *tls = block;
  return thread;
}

uint64_t findFlowProgram(uint64_t thread, bool noFallback) {
  const uint64_t root = readU64(thread + kRoot);
  const uint64_t ranges = readU64(root + spawn::kProgramRanges);
  const uint32_t count = readU32(root + spawn::kProgramRangeCount);
  // The cap of 512 bounds the walk if the count is garbage, and an unreadable entry is skipped
  // without ending the search.
  for (uint32_t i = 0; ranges && i < count && i < 512; ++i) {
    spawn::TypeRange r{};
    if (!spawn::readGuarded(ranges + i * spawn::kRangeSize, &r, spawn::kRangeSize)) continue;
    if (r.hash == kFlowProgramHash) return r.module;
  }
  if (noFallback) return 0;
  return readU32(kFallbackProgram + spawn::kProgramHash) == kFlowProgramHash ? kFallbackProgram : 0;
}
}  // namespace flow
