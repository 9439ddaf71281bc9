#include "testgame/peds_extra.h"

#include <cstdlib>
#include <mutex>

#include "testgame/callargs.h"
#include "testgame/context.h"
#include "testgame/entities.h"

namespace pedsextra {
namespace {
using callargs::arg;

std::mutex mutex;
uint64_t keptModel = 0;  // DELETE_* leave mission peds of this model in the world

bool keptPed(const world::Entity& e, uint64_t model) {
  bool kept = false;
  entities::with(e, [&](entities::State& s) { kept = s.kind == entities::kPed && s.mission && s.model == model; });
  return kept;
}
}  // namespace

bool native(uint64_t id, NativeContext* ctx) {
  if (id == 0x066C9A3A33F10EBFull || id == 0x42E65B68B32C7387ull) {  // DELETE_PED, DELETE_ENTITY
    const auto* e = (const world::Entity*)(uintptr_t)arg(ctx, 0);
    uint64_t model = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      model = keptModel;
    }
    return model && e && !entities::isPlayer(*e) && keptPed(*e, model);
  }
  return false;
}

int configure(const std::string& key, const std::string& value) {
  if (key != "ped-delete-refuse") return 0;
  char* end = nullptr;
  const uint64_t model = strtoull(value.c_str(), &end, 16);
  if (value.empty() || *end) return -1;
  std::lock_guard<std::mutex> lock(mutex);
  keptModel = model;
  return 1;
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  keptModel = 0;
}
}  // namespace pedsextra
