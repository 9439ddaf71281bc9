#include "common/natives/shape.h"

#include <cstring>

namespace nativeshape {

namespace {

constexpr uint64_t kMinFunction = 16;
constexpr uint64_t kCompareWindow = 80;
constexpr uint64_t kBranchPositions = 12;
constexpr uint64_t kBadPathRoom = 24;
constexpr uint64_t kIdWindow = 14;

uint64_t le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

bool handlerId(ReadFn read, void* ctx, uint64_t fn, uint64_t len, Range code, uint64_t* id) {
  if (len < kMinFunction || fn < code.begin || fn >= code.end || len > code.end - fn) return false;

  // The argument-count compare within the first bytes.
  uint8_t head[kCompareWindow + kBranchPositions + 6];
  uint64_t headLen = len < kCompareWindow ? len : kCompareWindow;
  if (!read(ctx, fn, head, headLen)) return false;
  uint64_t cmp = headLen;
  for (uint64_t i = 0; i + 4 <= headLen; ++i) {
    if (head[i] == 0x83 && head[i + 1] == 0x79 && head[i + 2] == 0x10 && head[i + 3] == 0x00) {
      cmp = i;
      break;
    }
  }
  if (cmp == headLen) return false;

  // The jump-if-sign after it; its bytes may reach past the compare window.
  uint64_t first = cmp + 4;
  uint64_t need = first + kBranchPositions - 1 + 6;
  if (need > len) need = len;
  if (need > headLen && !read(ctx, fn + headLen, head + headLen, need - headLen)) return false;
  uint64_t target = 0;
  bool found = false;
  for (uint64_t p = first; p < first + kBranchPositions && p + 6 <= len; ++p) {
    if (head[p] == 0x78) {
      target = fn + p + 2 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(head[p + 1])));
      found = true;
      break;
    }
    if (head[p] == 0x0F && head[p + 1] == 0x88) {
      int32_t rel = static_cast<int32_t>(static_cast<uint32_t>(le(head + p + 2, 4)));
      target = fn + p + 6 + static_cast<uint64_t>(static_cast<int64_t>(rel));
      found = true;
      break;
    }
  }
  if (!found) return false;

  // The bad-call path stays inside the code with room for the id load.
  if (target < code.begin || target >= code.end || code.end - target < kBadPathRoom) return false;
  uint8_t path[kBadPathRoom];
  if (!read(ctx, target, path, sizeof path)) return false;
  for (uint64_t i = 0; i < kIdWindow; ++i) {
    if ((path[i] == 0x48 || path[i] == 0x49) && path[i + 1] >= 0xB8 && path[i + 1] <= 0xBF) {
      *id = le(path + i + 2, 8);
      return true;
    }
  }
  return false;
}

}  // namespace nativeshape
