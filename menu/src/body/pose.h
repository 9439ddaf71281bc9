// Face shape, clothes fit, bounce and standing straight on the posed
// skeleton. The script fiber builds plans; the pose hook's handler, on the
// game's threads, edits the posed skeleton by them right after the game's
// pose routine.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "body/bodyshape.h"

namespace bodyshape {

// Quaternions are x, y, z, w.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

// A skeleton object and what its checks gave.
struct Skeleton {
  uintptr_t object = 0;  // S
  uintptr_t data = 0;    // D
  int n = 0, m = 0, l = 0;
};

// One posed transform as the game lays it out (48 bytes).
struct Transform {
  float q[4];
  float t[3];
  float pad0;
  float s[3];
  float pad1;
};
static_assert(sizeof(Transform) == 48, "the game's transform");

bool readSkeleton(void* pedObject, Skeleton* out);
int boneIndex(const Skeleton& s, const char* name);
int boneSlot(const Skeleton& s, int id);
int boneParent(const Skeleton& s, int id);
bool boneWorldPosition(const Skeleton& s, int id, Vec3* out);
bool boneWorldRotation(const Skeleton& s, int id, Quat* out);
// The scale of the ped's matrix, 0 when it doesn't look right.
float readScale(void* pedObject);

constexpr int kMostFace = 40, kMostSprings = 4, kGarmentRows = 147;

struct FaceEntry {
  int slot = -1, id = -1;
  float offset[3] = {0, 0, 0};
  float factor[3] = {1, 1, 1};
  float restT[3] = {}, lastT[3] = {}, restS[3] = {}, lastS[3] = {};
  bool valid = false;
};
struct FacePlan {
  uintptr_t skeleton = 0;
  int count = 0, n = 0;
  FaceEntry e[kMostFace];
};

struct Spring {
  int slot = -1, parent = -1, kind = 0, side = 0;
  float restT[3] = {}, lastT[3] = {}, pos[3] = {}, vel[3] = {};
  bool valid = false;
};
struct BouncePlan {
  uintptr_t skeleton = 0;
  int count = 0, n = 0;
  float breast = 0, butt = 0, k = 0, c = 0;
  int64_t last = 0;
  Spring s[kMostSprings];
};

struct FitEntry {
  int slot = -1, region = 0, parent = -1, follow = -1;
  float weight = 0;
  float restT[3] = {}, lastT[3] = {};
  bool valid = false;
};
struct FitPlan {
  uintptr_t skeleton = 0;
  int count = 0, n = 0;
  float amount[8] = {};
  FitEntry e[kGarmentRows];
};

struct GarmentBone {
  const char* name;
  int region;
};
extern const GarmentBone kGarmentBones[kGarmentRows];
struct Follow {
  int slot;
  float weight;
};
Follow garmentFollowSlot(const char* name);

// The published plans (null: none).
const FacePlan* facePlan();
const BouncePlan* bouncePlan();
const FitPlan* fitPlan();
bool anyPlan();
void clearPlans();

bool prepareFace(void* pedObject, const Character& record);
bool prepareBounce(void* pedObject, const Character& record);
bool prepareFit(void* pedObject, const Character& record);

// The pose hook's handler and its steps, on a game thread.
void onPose(void* skeleton);
void applyFace(uintptr_t s);
void stepBounce(uintptr_t s);
void applyFit(uintptr_t s);

void runPose(void* pedObject, const Character& record, double now, bool rebuild);
// Forget the skeleton last seen (a new ped or character): the next frame looks again.
void forgetSkeleton();

// Standing straight when taller.
std::string prepareStand(void* pedObject, float extra);
void standStraight(uintptr_t s);
void onPoseJob(void* job);
void onCopyJob(void* job);
float standingAmount();
void clearStanding();
float lastRaise();
struct RaiseEntry {
  uintptr_t buffer;
  uint32_t value;  // bits of the float written
  float raise;
};
constexpr int kRingSize = 16, kMostRaised = 32;
void rememberRaise(uintptr_t buffer, float value, float raise);
// A raise the ring holds for the buffer with that value; false when none.
bool ringRaise(uintptr_t buffer, float value, float* raise);
Quat rotationBetween(const Vec3& a, const Vec3& b);

// The maths, for tests and the handlers.
Quat mul(const Quat& a, const Quat& b);
Quat inverse(const Quat& q);
Vec3 rotate(const Quat& q, const Vec3& v);
// The amount a face row gives for a value v in -100..100.
float faceAmount(const FaceSlider& row, float v);
// The push of a fit region 0-5 for a rest offset of r off the bone's axis.
float fitPush(float r, float amount);
// The raise wanted for rise space h, longest reach r and standing amount a.
float wantedRaise(float h, float r, float amount);

// The pose features' state for tests: a fresh load.
void resetPoseForTests();
void resetStandingForTests();
// Benchmarks: publish a face plan as given (up to 40 entries).
void publishFacePlanForTests(const FacePlan& plan);
// Tests: the performance counter read from ticks (null: the real one).
void setPoseClockForTests(const int64_t* ticks, int64_t frequency);
// Tries of the pose hook so far.
int poseHookTries();

}  // namespace bodyshape
