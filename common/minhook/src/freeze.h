// Suspends the other threads of the process while code is patched.
#pragma once
#include <cstdint>
#include <vector>

namespace freeze {

// Returns the instruction pointer a suspended thread should continue at.
using MoveIp = uintptr_t (*)(uintptr_t ip, void* ctx);

struct Frozen {
  std::vector<unsigned long> ids;  // the threads listed before the first is held
  std::vector<void*> threads;      // open handles of suspended threads
};

// Suspends every other thread and passes each one's instruction pointer
// through `move`. Allocates only before the first thread is suspended, and
// frees nothing until the Frozen goes, after resumeAll: a held thread may own
// the heap's lock.
void suspendOthers(Frozen& f, MoveIp move, void* ctx);
void resumeAll(Frozen& f);

}  // namespace freeze
