// Interfaces of other areas that the bodyguards and aim assist call, in
// their off or minimal state until those areas land.
#include <cctype>
#include <cstdio>
#include <vector>

#include "core/hash.h"
#include "peds/catalogue_synthetic.h"
#include "peds/models.h"
#include "peds/peds.h"

namespace models {
namespace {
const std::vector<Model>& synthetic() {
  static const std::vector<Model> list = [] {
    std::vector<Model> l;
    for (const catalogue::SyntheticPed& p : catalogue::kSyntheticPeds)
      l.push_back({util::nameHash(p.name), p.category, p.name, p.checkState});
    return l;
  }();
  return list;
}
}  // namespace
// Replaced when the model catalogue lands: a small synthetic ped catalogue.
const Model* find(int kind, uint64_t key) {
  if (kind != 1) return nullptr;
  for (const Model& m : synthetic())
    if (m.key == key) return &m;
  return nullptr;
}
// Replaced when the model catalogue lands.
std::string prettyName(const std::string& text) {
  std::string out = text;
  bool start = true;
  for (char& c : out) {
    if (c == '_') c = ' ';
    if (c == ' ') {
      start = true;
      continue;
    }
    if (start) c = (char)toupper((unsigned char)c);
    start = false;
  }
  return out;
}
}  // namespace models

namespace peds {
// Replaced when the peds area lands: the synthetic catalogue's name, else the key.
std::string modelName(uint64_t key) {
  const models::Model* m = models::find(1, key);
  if (m) return m->name;
  char text[24];
  snprintf(text, sizeof text, "%016llX", (unsigned long long)key);
  return text;
}
}  // namespace peds
