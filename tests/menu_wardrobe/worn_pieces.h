// Pieces made up for the tables: a piece of a category, a head and n pieces
// of one category, two lists joined.
#pragma once
#include <cstdint>
#include <vector>

#include "core/hash.h"
#include "peds/metaped.h"

namespace {
[[maybe_unused]] metaped::Worn piece(uint32_t item, const char* category, uint64_t key = 0) {
  metaped::Worn w;
  w.item = item;
  w.category = util::joaat(category);
  if (key) {
    w.key = key;
    w.keyExtra = 0xFF000010;
    w.variant = 1;
    w.keySlot = 0;
  }
  return w;
}
// A head and n pieces of the category.
[[maybe_unused]] std::vector<metaped::Worn> look(const char* head, const char* body, int n, uint32_t first = 0x100) {
  std::vector<metaped::Worn> out;
  if (head) out.push_back(piece(0x50, head));
  for (int i = 0; i < n; ++i) out.push_back(piece(first + (uint32_t)i, body));
  return out;
}
[[maybe_unused]] std::vector<metaped::Worn> plus(std::vector<metaped::Worn> a, const std::vector<metaped::Worn>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace
