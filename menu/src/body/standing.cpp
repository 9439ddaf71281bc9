// Standing straight when taller: the hips raised by a share of the extra
// height inside the pose hook's handler, the legs bent back so the feet stay
// put, and the pose buffers the game copies into hair and lashes kept in step.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "body/pose.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "common/guard/guard.h"

namespace bodyshape {
namespace {
constexpr uint32_t kRecomputeRva = 0x04DA4DB0, kPoseJobCallRva = 0x048AB43B;
constexpr int kFrames = 10;

std::atomic<float> g_amount{0};
std::atomic<uintptr_t> g_jobTarget{0}, g_indexTable{0}, g_copyTarget{0};

// The standing skeleton and its seven slots, published whole: a handler
// takes one rig per call, so a skeleton change on the script thread never
// hands it the new rig's slots for the old skeleton's transforms. Rigs are
// laid out in a ring and never freed; a rig's generation is 0 while it is
// written, and a handler that sees it change while copying skips the call.
struct Rig {
  std::atomic<uint64_t> generation{0};
  uintptr_t skeleton = 0;
  int root = -1;
  int legs[6] = {-1, -1, -1, -1, -1, -1};  // left thigh, calf, foot, right thigh, calf, foot
};
struct RigCopy {
  uint64_t generation = 0;
  uintptr_t skeleton = 0;
  int root = -1;
  int legs[6] = {-1, -1, -1, -1, -1, -1};
};
constexpr int kRigs = 16;
Rig g_rigs[kRigs];
std::atomic<Rig*> g_rig{nullptr};
uint64_t g_rigGeneration = 0;  // script thread
int g_rigNext = 0;             // script thread

void publishRig(uintptr_t skeleton, int root, const int* legs) {
  Rig& r = g_rigs[g_rigNext];
  g_rigNext = (g_rigNext + 1) % kRigs;
  r.generation.store(0, std::memory_order_release);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  r.skeleton = skeleton;
  r.root = root;
  memcpy(r.legs, legs, sizeof r.legs);
  r.generation.store(++g_rigGeneration, std::memory_order_release);
  g_rig.store(&r, std::memory_order_release);
}
void forgetRig() { g_rig.store(nullptr, std::memory_order_release); }

// The current rig, copied: false when there is none or it changed meanwhile.
bool takeRig(RigCopy* out) {
  const Rig* r = g_rig.load(std::memory_order_acquire);
  if (!r) return false;
  const uint64_t before = r->generation.load(std::memory_order_acquire);
  out->skeleton = r->skeleton;
  out->root = r->root;
  memcpy(out->legs, r->legs, sizeof out->legs);
  std::atomic_thread_fence(std::memory_order_acquire);
  out->generation = before;
  return before != 0 && r->generation.load(std::memory_order_relaxed) == before &&
         g_rig.load(std::memory_order_acquire) == r;
}
uintptr_t standingSkeleton() {
  RigCopy r;
  return takeRig(&r) ? r.skeleton : 0;
}

// Handler state: the last raise and the root translation last written, for
// the rig of that generation only.
float g_lastRaise = 0;
float g_lastRoot[3] = {};
uint64_t g_rootWrittenFor = 0;
std::atomic<uintptr_t> g_raised[kMostRaised];
std::atomic<int> g_raisedCount{0};
RaiseEntry g_ring[kRingSize];
int g_ringNext = 0;
std::atomic<uint32_t> g_lock{0};

void lock() {
  while (g_lock.exchange(1, std::memory_order_acquire)) YieldProcessor();
}
void unlock() { g_lock.store(0, std::memory_order_release); }

uint32_t bits(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}
Transform* transforms(uintptr_t s) { return *(Transform**)s; }
int countOf(uintptr_t s) { return *(const int32_t*)(s + 472); }
void recompute(uintptr_t s) { ((void (*)(uintptr_t))(imageBase() + kRecomputeRva))(s); }
Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }
Quat quat(const float* q) { return {q[0], q[1], q[2], q[3]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 mulv(const Vec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float len(const Vec3& a) { return std::sqrt(dot(a, a)); }
bool finiteQ(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
void put(float* to, const Quat& q) { to[0] = q.x, to[1] = q.y, to[2] = q.z, to[3] = q.w; }

bool isRaised(uintptr_t buffer) {
  const int n = std::min(g_raisedCount.load(std::memory_order_acquire), kMostRaised);
  for (int i = 0; i < n; ++i)
    if (g_raised[i].load(std::memory_order_relaxed) == buffer) return true;
  return false;
}
// Pose threads add at once and the script thread may empty the list
// meanwhile: each adder takes its own entry.
void addRaised(uintptr_t buffer) {
  if (g_raisedCount.load(std::memory_order_acquire) >= kMostRaised || isRaised(buffer)) return;
  const int n = g_raisedCount.fetch_add(1, std::memory_order_acq_rel);
  if (n < kMostRaised) g_raised[n].store(buffer, std::memory_order_release);
}

// The root height slot of a pose buffer: buffer + 8 + 4 x (index & 0x7FFF).
float* heightSlot(uintptr_t buffer, uint16_t index) { return (float*)(buffer + 8 + 4 * (uintptr_t)(index & 0x7FFF)); }

// The pose job's frame above the stub's, when the stack leads there: its
// pose buffer and index.
bool poseJobFrame(uintptr_t s, uintptr_t* buffer, uint16_t* index) {
  const uint8_t* page = hookRecord(kPoseHook).stub;
  if (!page) return false;
  const uintptr_t from = (uintptr_t)page + stub::kCode, to = from + 96;
  CONTEXT ctx;
  RtlCaptureContext(&ctx);
  bool inStub = false;
  for (int i = 0; i < kFrames && ctx.Rip; ++i) {
    inStub = ctx.Rip >= from && ctx.Rip < to;
    DWORD64 base = 0;
    PRUNTIME_FUNCTION fn = RtlLookupFunctionEntry(ctx.Rip, &base, nullptr);
    if (fn) {
      void* data = nullptr;
      DWORD64 frame = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ctx.Rip, fn, &ctx, &data, &frame, nullptr);
    } else {
      ctx.Rip = *(DWORD64*)ctx.Rsp;
      ctx.Rsp += 8;
    }
    if (!inStub) continue;
    if (ctx.Rip != imageBase() + kPoseJobCallRva || ctx.Rbx != s) return false;
    if ((ctx.Rsi & 15) || ctx.Rsi <= 0x10000 || ctx.Rdi <= 0x10000) return false;
    const uint16_t at = *(const uint16_t*)(uintptr_t)ctx.Rdi;
    if (at == 0xFFFF) return false;
    *buffer = (uintptr_t)ctx.Rsi;
    *index = at;
    return true;
  }
  return false;
}

// The legs bent back after the raise so each foot keeps its world place and
// rotation. World rotations compose as parent x local.
void bendLeg(uintptr_t s, const int* leg, const Vec3& oldFoot) {
  Transform* tr = transforms(s);
  const int n = countOf(s);
  Transform &tl = tr[leg[0]], &cl = tr[leg[1]], &fl = tr[leg[2]];
  const Transform &tw = tr[n + 1 + leg[0]], &cw = tr[n + 1 + leg[1]], &fw = tr[n + 1 + leg[2]];
  const Vec3 hip = vec(tw.t), knee = vec(cw.t), foot = vec(fw.t);
  const float a = len(sub(knee, hip)), b = len(sub(foot, knee));
  Vec3 toFoot = sub(oldFoot, hip);
  float d = len(toFoot);
  if (a < 0.001f || b < 0.001f || d < 0.001f) return;
  const Vec3 dir = mulv(toFoot, 1 / d);
  d = std::min(d, 0.998f * (a + b));
  Vec3 k = sub(knee, hip);
  Vec3 bend = sub(k, mulv(dir, dot(k, dir)));
  if (len(bend) < 0.0001f) {
    const Vec3 cf = sub(foot, knee);
    bend = mulv(sub(cf, mulv(dir, dot(cf, dir))), -1);
  }
  const float bl = len(bend);
  if (!(bl > 0)) return;
  bend = mulv(bend, 1 / bl);
  const float x = (a * a - b * b + d * d) / (2 * d);
  const float h = std::sqrt(std::max(a * a - x * x, 0.0f));
  const Vec3 newKnee = add(hip, add(mulv(dir, x), mulv(bend, h)));
  const Vec3 newFoot = add(hip, mulv(dir, d));
  const Quat qT = rotationBetween(sub(knee, hip), sub(newKnee, hip));
  const Vec3 calfToFoot = rotate(qT, sub(foot, knee));
  const Quat qC = rotationBetween(calfToFoot, sub(newFoot, newKnee));
  // A world turn q of a bone whose world rotation is W and local L: L' = L W^-1 q W.
  const Quat tW = quat(tw.q), cW = quat(cw.q), fW = quat(fw.q);
  const Quat thigh = mul(quat(tl.q), mul(inverse(tW), mul(qT, tW)));
  const Quat calf = mul(quat(cl.q), mul(inverse(cW), mul(inverse(qT), mul(qC, mul(qT, cW)))));
  const Quat both = mul(qC, qT);
  const Quat footQ = mul(quat(fl.q), mul(inverse(fW), mul(inverse(both), fW)));
  if (!finiteQ(thigh) || !finiteQ(calf) || !finiteQ(footQ)) return;
  put(tl.q, thigh);
  put(cl.q, calf);
  put(fl.q, footQ);
}
}  // namespace

float standingAmount() { return g_amount.load(); }
void clearStanding() { g_amount.exchange(0); }
float lastRaise() { return g_lastRaise; }

float wantedRaise(float h, float r, float amount) {
  if (!(r > 0.05f)) return NAN;
  const float t = std::min(std::max(((1 + amount) * h / r - 0.62f) / 0.14f, 0.0f), 1.0f);
  return (3 - 2 * t) * t * t * h * amount;
}

void rememberRaise(uintptr_t buffer, float value, float raise) {
  for (RaiseEntry& e : g_ring)
    if (e.buffer == buffer) {
      e.value = bits(value), e.raise = raise;
      return;
    }
  g_ring[g_ringNext] = {buffer, bits(value), raise};
  g_ringNext = (g_ringNext + 1) % kRingSize;
}

bool ringRaise(uintptr_t buffer, float value, float* raise) {
  for (const RaiseEntry& e : g_ring)
    if (e.buffer == buffer && buffer && e.value == bits(value)) {
      *raise = e.raise;
      return true;
    }
  return false;
}

std::string prepareStand(void* pedObject, float extra) {
  if (extra == 0) {
    g_amount.exchange(0);
    return "";
  }
  Skeleton sk;
  if (!readSkeleton(pedObject, &sk)) return "no skeleton";
  const int root = boneSlot(sk, boneIndex(sk, "skel_root"));
  const char* const names[6] = {"skel_l_thigh", "skel_l_calf", "skel_l_foot",
                                "skel_r_thigh", "skel_r_calf", "skel_r_foot"};
  int legs[6];
  for (int i = 0; i < 6; ++i) {
    legs[i] = boneSlot(sk, boneIndex(sk, names[i]));
    if (legs[i] < 0) return std::string("no bone ") + names[i];
  }
  if (root < 0) return "no root bone";
  const Rig* now = g_rig.load(std::memory_order_acquire);
  if (!now || sk.object != now->skeleton || root != now->root) {
    g_amount.exchange(0);
    forgetRig();
    g_jobTarget.exchange(0);
    g_indexTable.exchange(0);
    g_copyTarget.exchange(0);
    for (auto& b : g_raised) b.store(0, std::memory_order_relaxed);
    g_raisedCount.store(0, std::memory_order_release);
    publishRig(sk.object, root, legs);  // a new generation: the root written flag is clear for it
  }
  g_amount.exchange(std::min(extra, 0.45f));
  return "";
}

void standStraight(uintptr_t s) {
  const float amount = g_amount.load();
  if (amount == 0) return;
  RigCopy rig;
  if (!takeRig(&rig) || s != rig.skeleton || rig.root < 0) return;
  const int n = countOf(s);
  if (rig.root >= n) return;
  for (int leg : rig.legs)
    if (leg < 0 || leg >= n) {
      g_lastRaise = 0;
      return;
    }
  const bool rootWritten = g_rootWrittenFor == rig.generation;
  Transform* tr = transforms(s);
  Transform& root = tr[rig.root];
  float d = 0;
  uintptr_t buffer = 0;
  uint16_t index = 0;
  float* slot = nullptr;
  if (poseJobFrame(s, &buffer, &index)) {
    slot = heightSlot(buffer, index);
    addRaised(buffer);
    const float value = *slot;
    float raise = 0;
    lock();
    const bool known = ringRaise(buffer, value, &raise);
    unlock();
    if (known && std::fabs(root.t[2] - value) <= 0.0001f) {
      d = raise;
      root.t[2] -= d;
      recompute(s);
    }
  } else if (rootWritten && root.t[0] == g_lastRoot[0] && root.t[1] == g_lastRoot[1] &&
             root.t[2] == g_lastRoot[2]) {
    return;
  }
  const int* L = rig.legs;
  const Vec3 thighL = vec(tr[n + 1 + L[0]].t), calfL = vec(tr[n + 1 + L[1]].t), footL = vec(tr[n + 1 + L[2]].t);
  const Vec3 thighR = vec(tr[n + 1 + L[3]].t), calfR = vec(tr[n + 1 + L[4]].t), footR = vec(tr[n + 1 + L[5]].t);
  const float h = std::min(thighL.z, thighR.z) - std::min(footL.z, footR.z);
  float reach[2], room[2];
  const Vec3* legsAt[2][3] = {{&thighL, &calfL, &footL}, {&thighR, &calfR, &footR}};
  for (int i = 0; i < 2; ++i) {
    const Vec3 &t = *legsAt[i][0], &c = *legsAt[i][1], &f = *legsAt[i][2];
    reach[i] = (len(sub(c, t)) + len(sub(f, c))) * 0.995f;
    const float ex = t.x - f.x, ey = t.y - f.y;
    const float q = reach[i] * reach[i] - (ex * ex + ey * ey);
    room[i] = q > 0 ? std::sqrt(q) - (t.z - f.z) : 0;
  }
  const float allowed = std::min(std::min(room[0], room[1]), 1e9f);
  const float longest = std::max(std::max(reach[0], reach[1]), 0.0f);
  float u = NAN;
  const float wanted = wantedRaise(h, longest, amount);
  if (std::isfinite(wanted)) {
    u = std::min(allowed, wanted);
    if (std::isfinite(u)) u = g_lastRaise + std::min(std::max(u - g_lastRaise, -0.003f), 0.003f);
  }
  if (!std::isfinite(u) || u < 0.002f || u > 0.5f) {
    g_rootWrittenFor = 0;
    g_lastRaise = 0;
    return;
  }
  const float current = root.t[2];
  root.t[2] = current + u;
  if (slot && std::fabs(*slot - (current + d)) <= 0.0001f) {
    *slot = current + u;
    lock();
    rememberRaise(buffer, current + u, u);
    unlock();
  }
  memcpy(g_lastRoot, root.t, 12);
  g_rootWrittenFor = rig.generation;
  recompute(s);
  bendLeg(s, L, footL);
  bendLeg(s, L + 3, footR);
  recompute(s);
  g_lastRaise = u;
}

namespace {
void poseJobThunk(void* j) {
  const uintptr_t job = (uintptr_t)j;
  if (g_amount.load() == 0 || *(const uintptr_t*)(job + 48) != standingSkeleton()) return;
  g_indexTable.store(*(const uintptr_t*)(job + 56), std::memory_order_release);
  g_jobTarget.store(*(const uintptr_t*)(job + 64), std::memory_order_release);
}

void copyJobThunk(void* j) {
  const uintptr_t job = (uintptr_t)j;
  const uintptr_t target = *(const uintptr_t*)(job + 88);
  if (g_amount.load() == 0 || target <= 0xFFFF || target != g_jobTarget.load() || !*(const uintptr_t*)(job + 64))
    return;
  const uintptr_t a = *(const uintptr_t*)(job + 40), b = *(const uintptr_t*)(job + 48);
  const uint32_t size = *(const uint32_t*)(job + 80);
  const uintptr_t table = g_indexTable.load();
  if (size <= 15 || table <= 0x10000) return;
  const uint16_t index = *(const uint16_t*)table;
  if (index == 0xFFFF || a <= 0x10000 || b <= 0x10000 || (a & 3) || (b & 3)) return;
  if (size != 0 && size < 4 * (uint32_t)(index & 0x7FFF) + 12) return;
  float* sa = heightSlot(a, index);
  float* sb = heightSlot(b, index);
  // Game memory is read and written outside the lock: a fault there must not leave it held.
  const float va = *sa, vb = *sb;
  float raise = 0;
  if (isRaised(a)) {
    g_copyTarget.store(b, std::memory_order_release);
    if (bits(vb) != bits(va)) return;
    lock();
    const bool known = ringRaise(b, vb, &raise);
    unlock();
    if (known) *sa = va - raise;
  } else if (isRaised(b)) {
    const float last = g_lastRaise;
    const bool same = bits(va) == bits(vb);
    lock();
    bool take = same && ringRaise(b, vb, &raise);
    const bool add = !take && last >= 0.002f && last <= 0.5f && std::isfinite(va);
    if (add) raise = last;
    if (take || add) rememberRaise(a, add ? va + last : va, raise);
    unlock();
    if (add) *sa = va + last;
  }
}

void guardedJob(void (*fn)(void*), void* job) {
  if (guard::callGuarded(fn, job) != 0) {
    g_amount.exchange(0);
    poseFaultState().store(1);
  }
}
}  // namespace

void onPoseJob(void* job) { guardedJob(poseJobThunk, job); }

void resetStandingForTests() {
  g_amount = 0;
  forgetRig();
  g_jobTarget = 0, g_indexTable = 0, g_copyTarget = 0;
  g_lastRaise = 0;
  g_rootWrittenFor = 0;
  g_raisedCount = 0;
  memset(g_ring, 0, sizeof g_ring);
  g_ringNext = 0;
  g_lock = 0;
}
void onCopyJob(void* job) { guardedJob(copyJobThunk, job); }

}  // namespace bodyshape
