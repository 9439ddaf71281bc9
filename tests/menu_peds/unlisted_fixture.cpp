/*
 * Puts recording handlers in front of a set of natives, so tests can check which were called and
 * with what words. bindAll takes each id from the manifest, registers it and installs its handler;
 * a handler logs the call in g_calls and passes it on to story::native. count and lastWords read
 * that log. clear empties it and leaves the bindings, while forget drops the ids but not the
 * handlers.
 */
#include "unlisted_fixture.h"

#include <array>
#include <cstring>
#include <utility>

#include "natives.h"
#include "testgame/handlers_manifest.h"

struct NativeContext;
namespace story {
bool native(uint64_t id, NativeContext* ctx);
}

namespace unlistedfx {
namespace {
struct Call {
  int n;
  std::vector<uint64_t> words;
};
std::vector<Call> g_calls;
uint64_t g_ids[unlisted::kCount] = {};

uint64_t manifestId(const char* name) {
  for (const tgmanifest::Row& r : tgmanifest::kRows)
    if (!strcmp(r.name, name) && !strcmp(r.kind, "world")) return r.id;
  return 0;
}

// The index is a template argument because a plain function pointer can't carry it. The words, 32
// at most, are copied before story::native gets the same context and can change it.
template <size_t I>
void handler(NativeCallContext* c) {
  Call call{(int)I, {}};
  for (uint32_t i = 0; c->args && i < c->argCount && i < 32; ++i) call.words.push_back(c->args[i]);
  g_calls.push_back(std::move(call));
  story::native(g_ids[I], (NativeContext*)c);
}
template <size_t... I>
constexpr std::array<void (*)(NativeCallContext*), sizeof...(I)> makeHandlers(std::index_sequence<I...>) {
  return {&handler<I>...};
}
const auto kHandlers = makeHandlers(std::make_index_sequence<unlisted::kCount>{});
}  // namespace

uint64_t idOf(unlisted::Native n) { return manifestId(unlisted::name(n)); }

void bindAll() {
  for (int i = 0; i < unlisted::kCount; ++i) {
    const uint64_t id = g_ids[i] = idOf((unlisted::Native)i);
    unlisted::setId(unlisted::name((unlisted::Native)i), id);
    natives::setHandler(id, (void*)kHandlers[i]);
  }
}

void forget() { unlisted::clearIds(); }
void clear() { g_calls.clear(); }

int count(unlisted::Native n) {
  int k = 0;
  for (const Call& c : g_calls) k += c.n == n;
  return k;
}

std::vector<uint64_t> lastWords(unlisted::Native n) {
  // Walks from the newest call back. Testing i before lowering it keeps the unsigned index from
  // wrapping on an empty log.
  for (size_t i = g_calls.size(); i-- > 0;)
    if (g_calls[i].n == n) return g_calls[i].words;
  return {};
}
}  // namespace unlistedfx
