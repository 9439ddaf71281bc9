// Peds with skeletons laid out as build 1.0.2.1 lays them out: the ped
// object's vtable with the skeleton getter, bone ids and slots, parents, 48-byte
// local and world transforms, a pose buffer per skeleton, and the game's
// per-frame work on a render thread: the animation fills the body's pose
// buffer, the copy job copies it into the hair's, the pose job poses the body
// (bending the knees as the scale grows so the feet stay on the ground) and
// the hair from its copy.
#pragma once
#include <cstdint>
#include <cstdio>

namespace tgbody {

// The ped object's vtable (entry 0xA8: the skeleton getter) and the getter.
constexpr uint32_t kPedVtableRva = 0x0ABE9000, kSkeletonGetterRva = 0x0ABE9100;
// Where the getter finds the skeleton object in the ped object.
constexpr uint32_t kSkeletonField = 0x200;

struct Vec {
  float x, y, z;
};
struct PosedPed;

// A ped object of the game with a body and a hair skeleton; its matrix holds
// scale minus 1 in entries 7 and 11, its position in 12 to 14.
PosedPed* makePosedPed(uint32_t handle, float scaleMinusOne);
uint8_t* pedObject(PosedPed* p);
uint8_t* bodySkeleton(PosedPed* p);
uint8_t* hairSkeleton(PosedPed* p);
void setScale(PosedPed* p, float scaleMinusOne);
// The hip height the animation asks for (metres above the ped's position).
void setHipHeight(PosedPed* p, float height);

// One frame of the game's work on the ped: the animation, the copy job into
// the hair's buffer, the pose jobs of the body and of the hair.
void renderFrame(PosedPed* p);
// The same each frame on a thread of its own, allocating as it goes.
void startRender(PosedPed* p);
void stopRender();
int64_t renderFrames();

// Bones by name (false: no such bone).
bool boneWorld(const uint8_t* skeleton, const char* name, Vec* position, float rotation[4]);
bool boneLocal(const uint8_t* skeleton, const char* name, Vec* translation, float rotation[4], Vec* scale);
// Where the game's own pose put the body's feet in the last frame, before any hook.
Vec gameFoot(PosedPed* p, int side);
int boneCount();
const char* boneName(int slot);
// A bone id that isn't the slot, as the game's tables map them.
int idOfSlot(int slot);

void dumpSkeletons(FILE* f);

// Used by the routines of bodyshape.cpp.
bool findBone(const uint8_t* skeleton, uint32_t hash, int* id);
void boneWorldOut(const uint8_t* skeleton, float* out, int id, bool rotation);
void recomputeWorld(const uint8_t* skeleton);
void pose(const uint8_t* skeleton);
void animate(const uint8_t* job);
void copyJob(const uint8_t* job);

}  // namespace tgbody
