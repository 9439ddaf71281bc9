// A ped's skeleton through its game object, bone lookups through the game's
// routines, and the quaternion maths the pose features use.
#include <windows.h>

#include <cmath>

#include "body/gameread.h"
#include "body/pose.h"
#include "body/shapehooks.h"
#include "common/guard/guard.h"
#include "core/hash.h"
#include "weapons/ammo.h"

namespace bodyshape {
namespace {
// readSkeleton turns a ped object into a Skeleton, and the bone functions work from that. Name
// lookups and world transforms call game routines at fixed offsets from imageBase(), while slots
// and parents are read straight from the skeleton's tables. Game calls run under
// guard::callGuarded, which passes one pointer, so arguments and result travel in a small struct.
// The quaternion functions at the end touch no game memory.
constexpr uint32_t kFindBoneRva = 0x000746E0, kPositionRva = 0x04FB4F10, kRotationRva = 0x05129280;

bool inImage(uintptr_t at) {
  // Bound: the image is the known build's, of this size.
  const uintptr_t base = imageBase();
  return base && at >= base && at < base + 0x0B06D000;
}
// Committed, readable memory over n bytes, across regions.
bool readableRange(uintptr_t at, size_t n) {
  // VirtualQuery describes one region at a time, so the loop steps to each region's end until the
  // whole range is covered.
  const uintptr_t end = at + n;
  while (at < end) {
    MEMORY_BASIC_INFORMATION mbi{};
    if (!VirtualQuery((const void*)at, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT) return false;
    if (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    at = (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
  }
  return true;
}

struct GetterCall {
  uintptr_t fn, ped, result;
};
void getterThunk(void* a) {
  auto* c = (GetterCall*)a;
  c->result = ((uintptr_t(*)(uintptr_t))c->fn)(c->ped);
}
struct FindCall {
  uintptr_t fn, s;
  uint32_t hash;
  int id;
  bool found;
};
void findThunk(void* a) {
  auto* c = (FindCall*)a;
  c->found = ((bool (*)(uintptr_t, uint32_t, int*))c->fn)(c->s, c->hash, &c->id);
}
struct WorldCall {
  uintptr_t fn, s;
  float* out;
  int id;
};
void worldThunk(void* a) {
  auto* c = (WorldCall*)a;
  ((void (*)(uintptr_t, float*, int))c->fn)(c->s, c->out, c->id);
}
}  // namespace

bool readSkeleton(void* pedObject, Skeleton* out) {
  const uintptr_t ped = (uintptr_t)pedObject;
  const uintptr_t vtable = pointerAt(ped);
  if (!inImage(vtable)) return false;
  // Byte offset 0xA8 is entry 21 of the vtable, counting from 0 with 8-byte pointers. It must lie
  // in the image before it is called.
  const uintptr_t getter = pointerAt(vtable + 0xA8);
  if (!inImage(getter)) return false;
  GetterCall call{getter, ped, 0};
  if (guard::callGuarded(getterThunk, &call) != 0 || call.result <= 0x10000) return false;
  Skeleton s;
  s.object = call.result;
  s.data = pointerAt(s.object + 8);
  uint32_t n = 0, m = 0, l = 0, k = 0;
  if (!s.data || !read(s.object + 0x1D8, &n) || !read(s.object + 0x1D4, &m) || !read(s.object + 0x1D0, &l) ||
      !read(s.object + 0x14, &k))
    return false;
  // These bounds come before the size sum below, so a garbage count can't inflate it. l may equal
  // m but not pass it, because boneParent splits the ids at l.
  if (n < 1 || n > 2048 || m < 1 || m > 4096 || l > m || k < 1 || k > 48) return false;
  // Room for 2n + 1 transforms of 48 bytes and the tables after them: n = 100 and m = 200 need
  // 9600 + 800 + 48 = 10448 bytes.
  if (!readableRange(s.data, 96 * (size_t)n + 4 * (size_t)m + 48)) return false;
  s.n = (int)n, s.m = (int)m, s.l = (int)l;
  *out = s;
  return true;
}

int boneIndex(const Skeleton& s, const char* name) {
  FindCall call{imageBase() + kFindBoneRva, s.object, util::joaat(name), -1, false};
  if (guard::callGuarded(findThunk, &call) != 0 || !call.found) return -1;
  return call.id;
}

int boneSlot(const Skeleton& s, int id) {
  if (id < 0 || id >= s.m) return -1;
  int16_t slot = -1;
  // The 16-bit slot table follows the 2n + 1 transforms: with n = 100 it starts at byte 2 x 201 x
  // 24 = 9648.
  if (!read(s.data + 2 * ((2 * (uintptr_t)s.n + 1) * 24 + (uintptr_t)id), &slot)) return -1;
  // A slot outside 0 to n - 1 becomes -1, so a result of 0 or more can index the transforms.
  return slot >= 0 && slot < s.n ? slot : -1;
}

int boneParent(const Skeleton& s, int id) {
  if (id < 0) return -1;
  int16_t parent = -1;
  // Ids below l use the table behind object + 24, the rest a second one counted from l: with l =
  // 100, id 103 reads its entry 3.
  if (id < s.l) {
    const uintptr_t holder = pointerAt(s.object + 24);
    const uintptr_t p1 = holder ? pointerAt(holder + 64) : 0;
    if (!p1 || !read(p1 + 2 * (uintptr_t)id, &parent)) return -1;
  } else {
    const uintptr_t p2 = pointerAt(s.object + 408);
    if (!p2 || !read(p2 + 2 * (uintptr_t)(id - s.l), &parent)) return -1;
  }
  return parent;
}

bool boneWorldPosition(const Skeleton& s, int id, Vec3* out) {
  // Starting from NaN makes a routine that returns without writing fail the finite test below.
  float v[4] = {NAN, NAN, NAN, 0};
  WorldCall call{imageBase() + kPositionRva, s.object, v, id};
  if (id < 0 || guard::callGuarded(worldThunk, &call) != 0) return false;
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return false;
  *out = {v[0], v[1], v[2]};
  return true;
}

bool boneWorldRotation(const Skeleton& s, int id, Quat* out) {
  float v[4] = {NAN, NAN, NAN, NAN};
  WorldCall call{imageBase() + kRotationRva, s.object, v, id};
  if (id < 0 || guard::callGuarded(worldThunk, &call) != 0) return false;
  for (float f : v)
    if (!std::isfinite(f)) return false;
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

float readScale(void* pedObject) {
  float e[16];
  if (!pedObject || !ammo::guardedCopy((const uint8_t*)pedObject + 64, e, sizeof e)) return 0;
  // Both entries must hold the same offset from normal size, at most 0.3 either way: 0.05 gives a
  // scale of 1.05. A real result is thus about 0.7 to 1.3, and 0 means it couldn't be read.
  if (!std::isfinite(e[7]) || std::fabs(e[7]) > 0.3f || std::fabs(e[7] - e[11]) > 0.00001f) return 0;
  return e[7] + 1.0f;
}

// Hamilton product: the result turns by b first, then by a, so the operands can't be swapped.
Quat mul(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat inverse(const Quat& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Written as a negated test so that NaN is caught as well as zero.
  if (!(n > 0)) return {};
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}
Vec3 rotate(const Quat& q, const Vec3& v) {
  // v + 2w (u x v) + 2 u x (u x v)
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 c{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const Vec3 cc{u.y * c.z - u.z * c.y, u.z * c.x - u.x * c.z, u.x * c.y - u.y * c.x};
  // This short form holds for unit quaternions only; q isn't normalised here.
  return {v.x + 2 * (q.w * c.x + cc.x), v.y + 2 * (q.w * c.y + cc.y), v.z + 2 * (q.w * c.z + cc.z)};
}

Quat rotationBetween(const Vec3& a, const Vec3& b) {
  const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  if (!(la >= 0.00001f) || !(lb >= 0.00001f)) return {};
  const Vec3 u{a.x / la, a.y / la, a.z / la}, v{b.x / lb, b.y / lb, b.z / lb};
  const float d = u.x * v.x + u.y * v.y + u.z * v.z;
  // Nearly opposite vectors, beyond about 177 degrees, have no clear turning axis, so a default
  // Quat is returned.
  if (d < -0.999f) return {};
  // Cross product and 1 + cosine give the half-angle rotation once normalised: x to y gives (0, 0,
  // 1, 1), then (0, 0, 0.707, 0.707), a 90 degree turn.
  Quat q{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 1 + d};
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(n >= 0.000001f)) return {};
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

}  // namespace bodyshape
