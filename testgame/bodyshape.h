// The known build's body-shape, skeleton and pose routines at their fixed
// addresses: each begins with the build's bytes as whole instructions and
// then calls into the stand-in; unwind data is registered for each.
#pragma once
#include <cstdint>
#include <cstdio>

namespace tgbody {
struct Routine {
  uint32_t rva;
  const char* name;
  uint8_t length;         // how many of the first bytes the menu checks
  const uint8_t* bytes;   // those bytes
};
constexpr int kRoutines = 9;
enum : int { kBodyOwner, kSetControl, kFindBone, kRecompute, kBonePosition, kBoneRotation, kPose, kCopyJob, kPoseJob };
// The nine, in that order.
const Routine* routines();
// Where the unwind information of the placed routines lies.
constexpr uint32_t kUnwindRva = 0x0ABE8000;

// Writes the routines into the image at base (its SizeOfImage must reach
// them, their pages writable or made so); false when it does not fit.
bool place(uint8_t* base);
// Calls the routine at index with a first argument, as the game would.
uint64_t run(int index, void* arg);
// What the routine behind index returns for arg (the stand-in's work).
uint64_t resultFor(int index, void* arg);
// Calls that reached the stand-in's part of each routine.
int64_t calls(int index);
// A thread held at the routine's first byte (suspended there); released
// runs the routine to its end and ends the thread.
void* park(int index);
void release(void* parked);
void dump(FILE* f);
}  // namespace tgbody
