#include "world_natives.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <utility>

#include "natives.h"

struct NativeContext;
namespace story {
bool native(uint64_t id, NativeContext* ctx);
}

namespace worldfx {
namespace {
constexpr size_t kMax = 512;
uint64_t g_ids[kMax];
size_t g_count = 0;
std::vector<Call> g_calls;

// The words are copied before the native runs, so the log holds the arguments as the caller passed
// them. At most 32 are kept.
void record(size_t row, NativeCallContext* c) {
  Call call{g_ids[row], {}};
  for (uint32_t i = 0; c->args && i < c->argCount && i < 32; ++i) call.words.push_back(c->args[i]);
  g_calls.push_back(std::move(call));
  story::native(g_ids[row], (NativeContext*)c);
}

template <size_t I>
void handler(NativeCallContext* c) {
  record(I, c);
}

template <size_t... I>
constexpr std::array<void (*)(NativeCallContext*), sizeof...(I)> makeHandlers(std::index_sequence<I...>) {
  return {&handler<I>...};
}
const auto kHandlers = makeHandlers(std::make_index_sequence<kMax>{});

void* handlerFor(uint64_t id) {
  for (size_t i = 0; i < g_count; ++i)
    if (g_ids[i] == id) return (void*)kHandlers[i];
  return nullptr;
}
}  // namespace

void bind() {
  size_t n = 0;
  const NativeInfo* table = natives::table(&n);
  for (size_t i = 0; i < n && g_count < kMax; ++i) {
    const uint64_t id = table[i].id;
    // The frame counter and thread id are the tick's own.
    if (id == natives::kGetFrameCount || id == natives::kGetIdOfThisThread) continue;
    g_ids[g_count] = id;
    natives::setHandler(id, (void*)kHandlers[g_count]);
    ++g_count;
  }
}

void drop(uint64_t id) { natives::setHandler(id, nullptr); }
// An id that bind() skipped has no row, so restoring it sets a null handler.
void restore(uint64_t id) { natives::setHandler(id, handlerFor(id)); }
void clear() { g_calls.clear(); }
const std::vector<Call>& calls() { return g_calls; }

int count(uint64_t id) {
  int n = 0;
  for (const Call& c : g_calls) n += c.id == id;
  return n;
}

std::vector<uint64_t> lastWords(uint64_t id) {
  for (size_t i = g_calls.size(); i-- > 0;)
    if (g_calls[i].id == id) return g_calls[i].words;
  return {};
}

std::vector<uint64_t> order() {
  std::vector<uint64_t> ids;
  for (const Call& c : g_calls) ids.push_back(c.id);
  return ids;
}

// The float's bits fill the low half and the high half is zero: 1.0f gives 0x3F800000.
uint64_t floatWord(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
}  // namespace worldfx
