#include "freeze.h"

#include "threadhold.h"

namespace freeze {
namespace {
// Moves every held thread through move; when one can't be moved, those moved
// before go back and false is returned.
bool moveAll(MoveIp move, void* ctx) {
  const int n = threadhold::heldCount();
  for (int i = 0; i < n; ++i) {
    uintptr_t ip = 0;
    if (!threadhold::where(i, &ip)) continue;
    const uintptr_t to = move(ip, ctx);
    if (to == ip || threadhold::moveTo(i, to)) continue;
    for (int j = 0; j < i; ++j)
      if (threadhold::where(j, &ip) && move(ip, ctx) != ip) threadhold::moveTo(j, ip);
    return false;
  }
  return true;
}
}  // namespace

bool suspendOthers(MoveIp move, void* ctx) {
  if (threadhold::hold() >= 0 && moveAll(move, ctx)) return true;
  threadhold::release();
  return false;
}

void resumeAll() { threadhold::release(); }

}  // namespace freeze
