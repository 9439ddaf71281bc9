// Holds the other threads of the process while code is patched.
#pragma once
#include <cstdint>

namespace freeze {

// Returns the instruction pointer a held thread should continue at.
using MoveIp = uintptr_t (*)(uintptr_t ip, void* ctx);

// Holds every other thread (threadhold: all or none) and
// passes each one's instruction pointer through `move`; false when they
// could not all be held, with every thread running. Until resumeAll()
// nothing may allocate or free: a held thread may own the heap's lock.
bool suspendOthers(MoveIp move, void* ctx);
void resumeAll();

}  // namespace freeze
