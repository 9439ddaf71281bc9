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
// The image the routines were placed in (null: not yet).
uint8_t* placedBase();

// The type numbers T1, T2 and T3 and where they lie.
constexpr uint32_t kT1Rva = 0x0ABC3B18, kT2Rva = 0x099A9FE8, kT3Rva = 0x0A95DF30;
constexpr uint8_t kT1 = 2, kT2 = 4, kT3 = 1;
// A ped's body: its owner found by handle through the chain of extensions
// down to its control block (entries tagged as the game tags them, one of
// another tag), with these controls and values.
struct Body {
  uint8_t* block;
  float* values;
  uint32_t count;
};
Body makeBody(uint32_t handle, const uint32_t* hashes, const float* values, uint32_t count);
// The value the game holds for a control of the body (NaN when it has none).
float control(const Body& body, uint32_t hash);
// Writes of a control through the game's routine since the body was made.
int writes(const Body& body, uint32_t hash);
// Every frame (frame()), the game sets this control back to value; hash 0: none.
void fightControl(const Body& body, uint32_t hash, float value);
void frame();
// The control routine faults (1) or works (0).
void faultControls(bool on);
}  // namespace tgbody
