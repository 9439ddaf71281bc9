// Story cash: finds the game's cheat menu object in the script heaps and runs
// the cheat program's cash function on it.
#include "cash.h"

#include "core.h"
#include "engine.h"
#include "flowmem.h"
#include "image.h"
#include "patterns.h"
#include "scriptcall.h"
#include "spawn.h"
#include "torvalen.h"

namespace flow {
namespace {
// Resolves everything the cash call needs from the calling script thread: the two programs, the
// menu's type record, then an object of that type in the heaps. A zero thread, program, record or
// object ends the run with a refusal text, so the script call is reached only with all of them
// nonzero. The exported wrapper logs a refusal and returns 0, and turns an empty text into 1.
constexpr uint32_t kCheatProgram = 0xC3607FD5u;
constexpr uint32_t kCheatMenuToken = 829;
constexpr uint32_t kCheatMenuRef = 0x248;
constexpr uint32_t kFlowTokens[2] = {422, 14017};
constexpr uint32_t kCashFunction = 0x40FF1;
}  // namespace

std::string addCash() {
  if (!gameStoryKnown()) return "cash does not know this game build's programs";
  const std::string missing =
      patterns::missingText({patterns::kScriptCall, patterns::kOldSpace, patterns::kYoungSpace});
  if (!missing.empty()) return "cash is " + missing;
  const uint64_t thread = threadContext(nullptr);
  if (!thread) return "no script thread here";
  const uint64_t cheat = moduleByHash(readU64(thread + 0x20), kCheatProgram);
  const uint64_t flowProgram = findFlowProgram(thread, true);
  if (!cheat || !flowProgram) return "the current script thread doesn't import the cheat program; try again";
  const uint64_t wanted = typeRecord(cheat, kCheatMenuToken);
  if (!wanted) return "no cheat menu object in the script heaps";
  spawn::FindRequest request{0, wanted, kCheatMenuRef, {kFlowTokens[0], kFlowTokens[1]}, flowProgram};
  const uint64_t object = spawn::findObject(request);
  if (!object) return "no cheat menu object in the script heaps";
  core::log("cash: cheat object 0x%llX", (unsigned long long)object);
  uint64_t result = 0;
  return callFunction(thread, cheat, kCashFunction, {object, 1}, &result, 1);
}
}  // namespace flow

TORVALEN_API int addStoryCash() {
  // addCash starts from the calling thread's script context, so a call from elsewhere is turned
  // away before any lookup begins.
  if (!core::onGameThread()) {
    core::log("addStoryCash: refused off the script thread");
    return 0;
  }
  const std::string why = flow::addCash();
  if (!why.empty()) {
    core::log("addStoryCash: %s", why.c_str());
    return 0;
  }
  return 1;
}
