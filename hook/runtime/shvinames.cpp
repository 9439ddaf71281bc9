// ScriptHook VI native name keys: joaat hashes of native names.
#include <mutex>
#include <unordered_map>

#include "common/text/joaat.h"
#include "natives.h"
#include "shvi.h"

namespace shvi {
namespace {
std::once_flag mapOnce;
// Filled once through mapOnce and not changed afterwards, so nativeId can search it without a
// lock.
std::unordered_map<uint32_t, uint64_t>* nameMap = nullptr;

void buildMap() {
  auto* m = new std::unordered_map<uint32_t, uint64_t>;
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  for (size_t i = 0; i < count; ++i) {
    const char* n = rows[i].name;
    if (!n || (n[0] == '_' && n[1] == '0' && (n[2] == 'x' || n[2] == 'X'))) continue;
    m->emplace(joaat(n), rows[i].id);  // the first of equal hashes stays
  }
  nameMap = m;
}
}  // namespace

uint32_t joaat(const char* name) {
  uint32_t h = 0;
  if (!name) return 0;
  const char* p = name;
  // A quoted name ends at its closing quote, and a backslash counts as a slash, so "a\b" in quotes
  // and a/b give the same key.
  bool quoted = *p == '"';
  if (quoted) ++p;
  for (; *p && !(quoted && *p == '"'); ++p) {
    const uint8_t c = (uint8_t)*p;
    h = ::joaat::add(h, c == '\\' ? '/' : c);
  }
  return ::joaat::finish(h);
}

uint64_t nativeId(uint64_t id) {
  // An id without the tag in its top 16 bits passes through and does not build the map; a tagged
  // key with no match also comes back unchanged.
  if ((id >> 48) != kNameKeyTag) return id;
  std::call_once(mapOnce, buildMap);
  auto it = nameMap->find((uint32_t)id);
  return it == nameMap->end() ? id : it->second;
}
}  // namespace shvi
