// Items: the catalogue's lookups, the word search and the give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace items {

// One search hit.
struct NamedHash {
  uint32_t hash;
  std::string name;
};

std::vector<NamedHash> search(const std::string& query, size_t limit);
std::string displayName(uint32_t hash);
std::string categoryText(uint32_t hash);
bool isCatalogItem(uint32_t hash);
void give(uint32_t hash);

}  // namespace items
