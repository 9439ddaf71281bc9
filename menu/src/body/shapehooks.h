// Body Shape's binding to the game image and its three game hooks. A hook's
// stub page outlives the menu copy that built it: a reloaded copy finds it
// through an environment variable and only puts its own handler in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bodyshape {

struct Signature {
  uint32_t rva;
  size_t length;
  uint8_t bytes[19];
};

// Two body-shape routines, four skeleton routines, then the three hooked ones.
constexpr int kSignatureCount = 9;
extern const Signature kSignatures[kSignatureCount];
enum : int {
  kSigBodyOwner,
  kSigSetControl,
  kSigFindBone,
  kSigRecompute,
  kSigBonePosition,
  kSigBoneRotation,
  kSigPose,
  kSigCopyJob,
  kSigPoseJob
};

// The stub page's shared layout (fixed across copies of the menu).
namespace stub {
constexpr size_t kSize = 4096, kTag = 0, kRoutine = 8, kHandler = 16, kInFlight = 24, kPatched = 28, kFirstBytes = 32,
                 kTrampolinePtr = 56, kUnwindEntry = 64, kUnwindInfo = 76, kCode = 88, kCodeEnd = 147,
                 kTrampoline = 184, kRead = 248;
// Past what a later copy compares: the gate the handler field leads to. It
// counts the calls inside the copy's handler and holds a reference to the
// handler's module for them after an unload, which the last call out gives
// back. Tag, handler, count inside, FreeLibrary, four holds, unwind entry and
// information, code.
constexpr size_t kGate = 1024, kGateHandler = kGate + 8, kGateInside = kGate + 16, kGateFree = kGate + 24,
                 kGateHolds = kGate + 32, kGateHoldCount = 4, kGateUnwindEntry = kGate + 64,
                 kGateUnwindInfo = kGate + 76, kGateCode = kGate + 88, kGateEnd = kGate + 512;
}

struct HookRecord {
  const char* name;
  const char* variable;
  char tag[8];
  const Signature* routine;
  uint8_t* stub;
};
constexpr int kHookCount = 3;
enum : int { kPoseHook, kCopyHook, kPoseJobHook };
HookRecord& hookRecord(int index);

bool bind();
bool isBound();
const std::string& lockReason();
const std::string& poseReason();
void setPoseReason(const std::string& reason);
bool checkSignature(const Signature& signature);
std::string installHook(int index);
void releaseHooks(bool wait);
// Puts a handler into a placed hook's stub (through its gate when the page
// has one or can take one); null clears it.
void setHandler(int index, void (*handler)(void*));
// The calls inside the hook's handler now (through the gate), and whether a
// module reference is held for them.
int64_t callsInside(int index);
bool moduleHeld(int index);
void shutdown(bool processEnding);
// The image the hooks and routines are at (the hook's game base, or the test's).
uintptr_t imageBase();

uint8_t* findPublishedStub(const HookRecord& record);
void buildStub(uint8_t* page, uintptr_t routine, size_t length, const char* tag);
// Through the hook's writer (one lock with the hook's own code hooks): 0 or
// more: threads held for the write; -1 no thread list, -2 a thread inside
// the bytes, -3 the code can't be changed, -4 a thread could not be held
// (nothing written), -5 refused, -6 the hook has no writer.
int writeCodeSuspended(uint8_t* address, const uint8_t* bytes, size_t length);

// Tests: the state of a fresh load of the menu (stubs forgotten, not bound).
void resetHooksForTests();

}  // namespace bodyshape
