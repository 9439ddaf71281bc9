// Interfaces of other areas that the bodyguards and aim assist call, in
// their off or minimal state until those areas land.
#include <cstdio>

#include "peds/models.h"
#include "peds/peds.h"

namespace peds {
// Replaced when the peds area lands: the catalogue's name, else the key.
std::string modelName(uint64_t key) {
  const models::Model* m = models::find(1, key);
  if (m) return m->name;
  char text[24];
  snprintf(text, sizeof text, "%016llX", (unsigned long long)key);
  return text;
}
}  // namespace peds
