/*
 * Fills a table from ids to function addresses by walking an image's exception entries and keeping
 * those nativeshape recognises as handlers. bindImage clears the table first, so applyIdMap and
 * setHandler entries must come after it. The table has no lock; only the published flag is atomic.
 */
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "common/natives/shape.h"
#include "natives.h"
#include "pe.h"

namespace natives {
namespace {
std::unordered_map<uint64_t, void*> handlers;
std::atomic<bool> visible{false};
constexpr size_t kChunk = 4096;  // exception entries read at a time
}  // namespace

size_t bindImage(ReadFn read, void* ctx, uint64_t base) {
  handlers.clear();
  pe::Image img;
  if (!pe::read(read, ctx, base, &img)) return 0;
  const pe::Section* text = pe::section(img, ".text");
  if (!text) return 0;
  const uint64_t codeBegin = base + text->virtualAddress;
  const uint64_t codeEnd = codeBegin + text->virtualSize;
  const nativeshape::Range code{codeBegin, codeEnd};
  std::unordered_set<uint64_t> ambiguous;
  const size_t entries = img.exception.size / 12;
  std::vector<uint32_t> chunk;
  for (size_t first = 0; first < entries; first += kChunk) {
    size_t n = entries - first < kChunk ? entries - first : kChunk;
    chunk.resize(n * 3);
    // A failed read ends the walk but keeps what earlier chunks bound.
    if (!read(ctx, base + img.exception.rva + first * 12, chunk.data(), n * 12)) break;
    for (size_t i = 0; i < n; ++i) {
      uint64_t begin = base + chunk[i * 3], end = base + chunk[i * 3 + 1];
      if (begin < codeBegin || end > codeEnd || end < begin + 16) continue;
      uint64_t id = 0;
      if (!nativeshape::handlerId(read, ctx, begin, end - begin, code, &id)) continue;
      if (ambiguous.count(id)) continue;
      auto it = handlers.find(id);
      // A second function with the same id removes the first; ambiguous then stops a third from
      // binding it.
      if (it != handlers.end()) {
        handlers.erase(it);
        ambiguous.insert(id);
        continue;
      }
      handlers[id] = (void*)(uintptr_t)begin;
    }
  }
  return handlers.size();
}

size_t applyIdMap(const uint64_t (*rows)[2], size_t count) {
  size_t added = 0;
  for (size_t i = 0; i < count; ++i) {
    // Rows are {new id, known id}, applied in order: with A bound, {B, A} then {C, B} adds both,
    // the reverse order only B.
    auto bound = handlers.find(rows[i][1]);
    if (bound == handlers.end() || handlers.count(rows[i][0])) continue;
    // Copied out because the insertion below may rehash and invalidate bound.
    void* fn = bound->second;
    handlers[rows[i][0]] = fn;
    ++added;
  }
  return added;
}

void* handler(uint64_t id) {
  auto it = handlers.find(id);
  return it == handlers.end() ? nullptr : it->second;
}

void setHandler(uint64_t id, void* fn) { handlers[id] = fn; }
void clearHandlers() { handlers.clear(); }
size_t boundCount() { return handlers.size(); }
void publish() { visible = true; }
bool published() { return visible; }
}  // namespace natives
