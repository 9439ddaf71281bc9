/*
 * Calls a pattern-resolved engine address with two integer arguments, packed into a struct that a
 * thunk unpacks inside core::callGuarded, whose code is returned.
 */
#include "console_enginefn.h"

#include "core.h"
#include "patterns.h"

namespace console {
namespace {
struct EngineCall {
  void* fn;
  uint64_t a, b;
};
void engineThunk(void* p) {
  EngineCall* c = (EngineCall*)p;
  ((void (*)(uint64_t, uint64_t))c->fn)(c->a, c->b);
}
}  // namespace

uint32_t callEngineFn(int32_t index, uint64_t a, uint64_t b) {
  EngineCall c{patterns::entry(index).address, a, b};
  return core::callGuarded(engineThunk, &c);
}
}  // namespace console
