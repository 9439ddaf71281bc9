// The story character's game inventory, one tree behind the three inventory
// natives: a root with the wardrobe item, the cash item (the wallet), shared
// items and two character nodes with their own items below them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;

namespace tginventory {
constexpr uint32_t kPlayerInventory = 7;
bool native(uint64_t id, NativeContext* ctx);
// wallet-cash N (the cash item's amount, -1 no cash item), inv-no-wardrobe 0|1,
// inv-wide N (a bag of N items under the character's node), inv-deep N (a
// chain of N nested items under it).
int configure(const std::string& key, const std::string& value);
void reset();
void dump(FILE* f);
int64_t walletCash();
}  // namespace tginventory
