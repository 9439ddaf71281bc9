// Face shape, clothes fit and bounce: plans built on the script fiber and
// published by one pointer each, and the pose hook's handler that applies
// them to the posed skeleton on the game's threads.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "body/pose.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "common/guard/guard.h"
#include "core/i18n.h"
#include "core/log.h"

namespace bodyshape {

// The region indexes FitPlan::amount: bones of regions 0 to 5 are pushed away from the bone's
// axis, those of 6 and 7 (the arms) are lengthened. kGarmentRows sizes both this table and
// FitPlan::e, so keep it equal to the rows here: a row without initializers has a null name, which
// garmentFollowSlot would turn into a std::string.
const GarmentBone kGarmentBones[kGarmentRows] = {
    {"gm_bra_c_spine4_c", 5},
    {"gm_bra_l_breast01_c", 5},
    {"gm_bra_l_breast02_c", 5},
    {"gm_bra_l_breast02_i", 5},
    {"gm_bra_l_breast02_o", 5},
    {"gm_bra_l_breast03_c", 5},
    {"gm_bra_l_breast03_i", 5},
    {"gm_bra_l_breast03_o", 5},
    {"gm_bra_l_breast04_c", 5},
    {"gm_bra_l_breast04_i", 5},
    {"gm_bra_l_strap01_c", 5},
    {"gm_bra_r_breast01_c", 5},
    {"gm_bra_r_breast02_c", 5},
    {"gm_bra_r_breast02_i", 5},
    {"gm_bra_r_breast02_o", 5},
    {"gm_bra_r_breast03_c", 5},
    {"gm_bra_r_breast03_i", 5},
    {"gm_bra_r_breast03_o", 5},
    {"gm_bra_r_breast04_c", 5},
    {"gm_bra_r_breast04_i", 5},
    {"gm_bra_r_strap01_c", 5},
    {"gm_l01_c_pelvis_cb", 2},
    {"gm_l01_c_pelvis_cf", 2},
    {"gm_l01_c_pelvis_cm", 2},
    {"gm_l01_c_pelvis_l", 2},
    {"gm_l01_c_pelvis_lb", 2},
    {"gm_l01_c_pelvis_lf", 2},
    {"gm_l01_c_pelvis_r", 2},
    {"gm_l01_c_pelvis_rb", 2},
    {"gm_l01_c_pelvis_rf", 2},
    {"gm_l01_c_spine0_cb", 1},
    {"gm_l01_c_spine0_cf", 1},
    {"gm_l01_c_spine0_l", 1},
    {"gm_l01_c_spine0_lb", 1},
    {"gm_l01_c_spine0_lf", 1},
    {"gm_l01_c_spine0_r", 1},
    {"gm_l01_c_spine0_rb", 1},
    {"gm_l01_c_spine0_rf", 1},
    {"gm_l01_c_spine1_cb", 1},
    {"gm_l01_c_spine1_cf", 1},
    {"gm_l01_c_spine1_l", 1},
    {"gm_l01_c_spine1_lb", 1},
    {"gm_l01_c_spine1_lf", 1},
    {"gm_l01_c_spine1_r", 1},
    {"gm_l01_c_spine1_rb", 1},
    {"gm_l01_c_spine1_rf", 1},
    {"gm_l01_l_knee_cb", 3},
    {"gm_l01_l_knee_cf", 3},
    {"gm_l01_l_knee_i", 3},
    {"gm_l01_l_knee_o", 3},
    {"gm_l01_l_thigh01_cb", 3},
    {"gm_l01_l_thigh01_cf", 3},
    {"gm_l01_l_thigh01_i", 3},
    {"gm_l01_l_thigh01_o", 3},
    {"gm_l01_l_thigh02_cb", 3},
    {"gm_l01_l_thigh02_cf", 3},
    {"gm_l01_l_thigh02_i", 3},
    {"gm_l01_l_thigh02_o", 3},
    {"gm_l01_l_thighbutt_cb", 2},
    {"gm_l01_r_knee_cb", 3},
    {"gm_l01_r_knee_cf", 3},
    {"gm_l01_r_knee_i", 3},
    {"gm_l01_r_knee_o", 3},
    {"gm_l01_r_thigh01_cb", 3},
    {"gm_l01_r_thigh01_cf", 3},
    {"gm_l01_r_thigh01_i", 3},
    {"gm_l01_r_thigh01_o", 3},
    {"gm_l01_r_thigh02_cb", 3},
    {"gm_l01_r_thigh02_cf", 3},
    {"gm_l01_r_thigh02_i", 3},
    {"gm_l01_r_thigh02_o", 3},
    {"gm_l01_r_thighbutt_cb", 2},
    {"gm_u01_c_neck1_cb", 4},
    {"gm_u01_c_neck1_cf", 4},
    {"gm_u01_c_neck1_lb", 4},
    {"gm_u01_c_neck1_lf", 4},
    {"gm_u01_c_neck1_rb", 4},
    {"gm_u01_c_neck1_rf", 4},
    {"gm_u01_c_pelvis_cb", 2},
    {"gm_u01_c_pelvis_cf", 2},
    {"gm_u01_c_pelvis_l", 2},
    {"gm_u01_c_pelvis_lb", 2},
    {"gm_u01_c_pelvis_lf", 2},
    {"gm_u01_c_pelvis_r", 2},
    {"gm_u01_c_pelvis_rb", 2},
    {"gm_u01_c_pelvis_rf", 2},
    {"gm_u01_c_spine0_cb", 1},
    {"gm_u01_c_spine0_cf", 1},
    {"gm_u01_c_spine0_l", 1},
    {"gm_u01_c_spine0_lb", 1},
    {"gm_u01_c_spine0_lf", 1},
    {"gm_u01_c_spine0_r", 1},
    {"gm_u01_c_spine0_rb", 1},
    {"gm_u01_c_spine0_rf", 1},
    {"gm_u01_c_spine1_cb", 1},
    {"gm_u01_c_spine1_cf", 1},
    {"gm_u01_c_spine1_l", 1},
    {"gm_u01_c_spine1_lb", 1},
    {"gm_u01_c_spine1_lf", 1},
    {"gm_u01_c_spine1_r", 1},
    {"gm_u01_c_spine1_rb", 1},
    {"gm_u01_c_spine1_rf", 1},
    {"gm_u01_c_spine3_cb", 0},
    {"gm_u01_c_spine3_cf", 0},
    {"gm_u01_c_spine3_l", 0},
    {"gm_u01_c_spine3_lb", 0},
    {"gm_u01_c_spine3_lf", 0},
    {"gm_u01_c_spine3_r", 0},
    {"gm_u01_c_spine3_rb", 0},
    {"gm_u01_c_spine3_rf", 0},
    {"gm_u01_c_spine4_cb", 0},
    {"gm_u01_c_spine4_cf", 0},
    {"gm_u01_c_spine4_lb", 0},
    {"gm_u01_c_spine4_lf", 0},
    {"gm_u01_c_spine4_rb", 0},
    {"gm_u01_c_spine4_rf", 0},
    {"gm_u01_c_spine5_cb", 0},
    {"gm_u01_c_spine5_cf", 0},
    {"gm_u01_c_spine5_lb", 0},
    {"gm_u01_c_spine5_lf", 0},
    {"gm_u01_c_spine5_rb", 0},
    {"gm_u01_c_spine5_rf", 0},
    {"gm_u01_c_thigh01_cb", 3},
    {"gm_u01_c_thigh01_cf", 3},
    {"gm_u01_c_trap", 4},
    {"gm_u01_l_armpit", 0},
    {"gm_u01_l_delt_b", 4},
    {"gm_u01_l_delt_f", 4},
    {"gm_u01_l_delt_o", 4},
    {"gm_u01_l_thigh01_cb", 3},
    {"gm_u01_l_thigh01_cf", 3},
    {"gm_u01_l_thigh01_o", 3},
    {"gm_u01_l_trap", 4},
    {"gm_u01_r_armpit", 0},
    {"gm_u01_r_delt_b", 4},
    {"gm_u01_r_delt_f", 4},
    {"gm_u01_r_delt_o", 4},
    {"gm_u01_r_thigh01_cb", 3},
    {"gm_u01_r_thigh01_cf", 3},
    {"gm_u01_r_thigh01_o", 3},
    {"gm_u01_r_trap", 4},
    {"skel_l_upperarm", 6},
    {"skel_r_upperarm", 6},
    {"skel_l_forearm", 7},
    {"skel_r_forearm", 7},
    {"skel_l_hand", 7},
    {"skel_r_hand", 7},
};

namespace {
// Counted from the game's image base, so it holds only for a build that has the routine at this
// place.
constexpr uint32_t kRecomputeRva = 0x04DA4DB0;
// The order carries meaning: index / 2 is the kind (0 breast, 1 butt) and index % 2 the side (0
// left, 1 right). The follow slots 0 to 3 use the same order.
const char* const kBounceBones[4] = {"sec_l_full_breast", "sec_r_full_breast", "bm_l_butt", "bm_r_butt"};

// Hands plans from the script fiber to the pose handlers without a lock. The builder fills a
// buffer that isn't live, then publishes its pointer. With buffer 0 live, the next builds use 1, 2
// and then 0 again, so a handler must be done with a replaced plan before the second build after
// its replacement clears it.
template <class Plan>
struct Published {
  Plan buffers[3];
  int last = 2;
  std::atomic<Plan*> live{nullptr};
  Plan* next() {
    // Starting from 2, the first build gets buffer 0. The buffer is reset to defaults, so nothing
    // of an older plan stays in it unless the builder copies it over.
    last = (last + 1) % 3;
    buffers[last] = Plan{};
    return &buffers[last];
  }
};
Published<FacePlan> g_face;
Published<BouncePlan> g_bounce;
Published<FitPlan> g_fit;

// Bounce to clothes fit: one world offset per follow slot.
float g_follow[4][3];
// The skeleton g_follow was filled for, 0 when none. applyFit compares it, so one body's bounce
// never moves another body's clothes.
std::atomic<uintptr_t> g_lastBounced{0};
// 0 means not asked yet; stepBounce then asks the system.
int64_t g_frequency = 0;
const int64_t* g_testTicks = nullptr;

int64_t counterNow() {
  if (g_testTicks) return *g_testTicks;
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

// The posed skeleton as the handlers see it.
Transform* transforms(uintptr_t s) { return *(Transform**)s; }
// Handlers compare this with the plan's n at each pose. After a change of the bone count the
// plan's slots may mean other bones, so the plan is left unapplied until it is rebuilt.
int countOf(uintptr_t s) { return *(const int32_t*)(s + 472); }
// Calls the game's own routine, which brings the world transforms in line with the local ones.
// Needed after writing local transforms and before reading world ones.
void recompute(uintptr_t s) { ((void (*)(uintptr_t))(imageBase() + kRecomputeRva))(s); }

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
// Exact on purpose: the question is whether a bone still holds the very floats written last time.
// With a tolerance, a small movement by the game would pass for our own value.
bool same3(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }
Quat quat(const float* q) { return {q[0], q[1], q[2], q[3]}; }

// The rest translation of a bone: the game's own, unless it still holds what we wrote.
void restOf(const Transform& local, bool valid, float* rest, const float* last) {
  // Example: rest 0.10 and offset 0.02 write 0.12. If the bone still reads 0.12 at the next pose,
  // the rest stays 0.10; taking 0.12 as the rest would give 0.14, then 0.16, growing with each
  // pose. If the game has written 0.11 meanwhile, that becomes the new rest.
  if (!valid || !same3(local.t, last)) memcpy(rest, local.t, 12);
}

// An offset in the world turned into the parent's space.
Vec3 intoParent(const Transform& parentWorld, const Vec3& world) {
  // Undoes the parent's rotation, then its scale: with no rotation and a scale of 2, a world
  // offset of 0.04 becomes 0.02. An axis scaled to nearly 0 gives 0 instead of a huge quotient.
  Vec3 v = rotate(inverse(quat(parentWorld.q)), world);
  float* p[3] = {&v.x, &v.y, &v.z};
  for (int i = 0; i < 3; ++i) *p[i] = std::fabs(parentWorld.s[i]) > 0.001f ? *p[i] / parentWorld.s[i] : 0;
  return v;
}

bool faceWanted(const Character& r) {
  for (float v : r.face)
    if (v != 0) return true;
  return false;
}
bool fitWanted(const Character& r) {
  for (float v : r.fit)
    if (v != 0) return true;
  return false;
}
// Only the two strengths count. Rows 2 and 3 tune the spring and stand at 50 by default, so
// testing them would switch bounce on for an untouched record.
bool bounceWanted(const Character& r) { return r.bounce[0] > 0 || r.bounce[1] > 0; }

// What runPose remembers between frames. The times are in the seconds passed to it as now; -1e9
// lets the first check and the first rebuild through at once.
struct Run {
  bool hookPlaced = false;
  int tries = 0;
  double retryAt = 0;
  bool jobHooksTried = false;
  double lastRebuild = -1e9;
  double lastCheck = -1e9;
  uintptr_t seenObject = 0;
  int seenN = 0;
  bool noSkeletonLogged = false;
};
Run g_run;

// stepBounce has to come before applyFit, which reads the offsets it left in g_follow during this
// same pose. The face comes earlier, so the bounce works from a skeleton that already has its
// changes.
void poseThunk(void* s) {
  const uintptr_t at = (uintptr_t)s;
  standStraight(at);
  applyFace(at);
  stepBounce(at);
  applyFit(at);
}
}  // namespace

// The acquire here pairs with the release store at the end of a build: a handler that sees the
// pointer also sees the finished plan behind it.
const FacePlan* facePlan() { return g_face.live.load(std::memory_order_acquire); }
const BouncePlan* bouncePlan() { return g_bounce.live.load(std::memory_order_acquire); }
const FitPlan* fitPlan() { return g_fit.live.load(std::memory_order_acquire); }
bool anyPlan() { return facePlan() || bouncePlan() || fitPlan(); }
// Only takes the plans out of use; the buffers keep their contents until they are built again. The
// next build finds no old plan and so carries no rest values over.
void clearPlans() {
  g_face.live.exchange(nullptr);
  g_bounce.live.exchange(nullptr);
  g_fit.live.exchange(nullptr);
}

// Each side of zero has its own full amount. With atMinus100 = -0.2 and atPlus100 = 0.3, a v of
// -50 gives -0.1 and 50 gives 0.15. The limits are sorted first because a row may run downwards,
// and a v of 150 stops at 0.3.
float faceAmount(const FaceSlider& row, float v) {
  const float a = v >= 0 ? row.atPlus100 * v / 100.0f : row.atMinus100 * (-v) / 100.0f;
  return std::min(std::max(a, std::min(row.atMinus100, row.atPlus100)), std::max(row.atMinus100, row.atPlus100));
}

float fitPush(float r, float amount) { return r < 0.01f ? 0.0f : std::max(-0.8f * r, amount); }

// Gives the bounce bone a garment bone follows, and how far. Bras and the thighbutt bones follow
// fully, neighbouring bones at 0.6: gm_u01_c_pelvis_lb gives slot 2 with 0.6. Slot -1 means it
// follows none.
Follow garmentFollowSlot(const char* name) {
  const std::string n = name;
  auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
  if (has("gm_bra_l_")) return {0, 1};
  if (has("gm_bra_r_")) return {1, 1};
  if (has("thighbutt")) return {has("_l_thighbutt") ? 2 : 3, 1};
  const struct {
    const char* part;
    int slot;
  } weak[] = {{"spine4_lf", 0}, {"spine5_lf", 0}, {"spine4_rf", 1}, {"spine5_rf", 1},
              {"pelvis_lb", 2}, {"gm_u01_l_thigh01_cb", 2}, {"gm_l01_l_thigh01_cb", 2},
              {"pelvis_rb", 3}, {"gm_u01_r_thigh01_cb", 3}, {"gm_l01_r_thigh01_cb", 3}};
  for (const auto& w : weak)
    if (has(w.part)) return {w.slot, 0.6f};
  return {-1, 0};
}

// True when a plan was published or none is wanted, false when the skeleton or its eye, head and
// neck bones can't be read. On false the plan published before stays live.
bool prepareFace(void* pedObject, const Character& r) {
  if (!faceWanted(r)) {
    g_face.live.exchange(nullptr);
    return true;
  }
  Skeleton sk;
  if (!readSkeleton(pedObject, &sk)) return false;
  Vec3 le, re, head, neck;
  if (!boneWorldPosition(sk, boneIndex(sk, "fb_l_eyeball"), &le) ||
      !boneWorldPosition(sk, boneIndex(sk, "fb_r_eyeball"), &re) ||
      !boneWorldPosition(sk, boneIndex(sk, "skel_head"), &head) ||
      !boneWorldPosition(sk, boneIndex(sk, "skel_neck1"), &neck))
    return false;
  // Builds the head's axes from bone positions: x runs from the right eye to the left, y from neck
  // to head, z out of the face. Sliders can then work along the face however the head is turned.
  Vec3 x{le.x - re.x, le.y - re.y, le.z - re.z};
  float lx = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(lx > 0.000001f)) return false;
  x = {x.x / lx, x.y / lx, x.z / lx};
  Vec3 y{head.x - neck.x, head.y - neck.y, head.z - neck.z};
  const float dx = y.x * x.x + y.y * x.y + y.z * x.z;
  // Takes the part along x out of y, so the two stand at right angles even with the head tilted.
  y = {y.x - dx * x.x, y.y - dx * x.y, y.z - dx * x.z};
  const float ly = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
  if (!(ly > 0.000001f)) return false;
  y = {y.x / ly, y.y / ly, y.z / ly};
  Vec3 z{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
  const Vec3 mid{(le.x + re.x) / 2 - head.x, (le.y + re.y) / 2 - head.y, (le.z + re.z) / 2 - head.z};
  // The cross product may point either way. The eyes lie in front of the head bone, so z is
  // flipped when it points away from them.
  if (mid.x * z.x + mid.y * z.y + mid.z * z.z < 0) z = {-z.x, -z.y, -z.z};

  // next() picks a buffer other than the live one, so the old plan can still be read while the new
  // one is filled.
  const FacePlan* old = facePlan();
  FacePlan* p = g_face.next();
  p->skeleton = sk.object;
  p->n = sk.n;
  for (int row = 0; row < kFaceRows; ++row) {
    const FaceSlider& f = kFaceSliders[row];
    const float amount = faceAmount(f, r.face[row]);
    for (int b = 0; b < 2; ++b) {
      const char* name = b == 0 ? f.bone : f.second;
      if (!name) continue;
      const int id = boneIndex(sk, name);
      const int slot = id >= 0 ? boneSlot(sk, id) : -1;
      if (slot < 0) continue;
      // Several rows can act on one bone, so they share one entry per slot: their factors multiply
      // and their offsets add up. With separate entries the later one would start from what the
      // earlier one wrote.
      FaceEntry* e = nullptr;
      for (int i = 0; i < p->count && !e; ++i)
        if (p->e[i].slot == slot) e = &p->e[i];
      if (!e) {
        if (p->count >= kMostFace) continue;
        e = &p->e[p->count++];
        e->slot = slot, e->id = id;
        // Rest values are carried over for the same skeleton only. Without them the bone, which
        // still holds the shaped values, would be taken as the new rest and shaped a second time.
        if (old && old->skeleton == sk.object)
          for (int i = 0; i < old->count; ++i)
            if (old->e[i].slot == slot && old->e[i].valid) {
              memcpy(e->restT, old->e[i].restT, 12), memcpy(e->lastT, old->e[i].lastT, 12);
              memcpy(e->restS, old->e[i].restS, 12), memcpy(e->lastS, old->e[i].lastS, 12);
              e->valid = true;
              break;
            }
      }
      // The entry stays even at amount 0, with factor 1 and offset 0. A row moved back to zero
      // while other face rows are in use thus has its bone written back to rest.
      if (amount == 0) continue;
      if (f.op == kSize) {
        for (float& k : e->factor) k *= 1 + amount;
      } else if (f.op == kWidth || f.op == kHeight || f.op == kDepth) {
        Quat q;
        if (!boneWorldRotation(sk, id, &q)) continue;
        const Vec3 axis = f.op == kWidth ? x : f.op == kHeight ? y : z;
        float d[3];
        for (int i = 0; i < 3; ++i) {
          // Scale works along the bone's own axes, so the one lying closest to the wanted head
          // axis is chosen. The sign is dropped because an axis pointing the opposite way scales
          // the same.
          const Vec3 a = rotate(q, {i == 0 ? 1.0f : 0, i == 1 ? 1.0f : 0, i == 2 ? 1.0f : 0});
          d[i] = std::fabs(a.x * axis.x + a.y * axis.y + a.z * axis.z);
        }
        int best = d[1] > d[0] ? 1 : 0;
        if (d[2] > d[0] && d[2] > d[1]) best = 2;
        e->factor[best] *= 1 + amount;
      } else {
        Vec3 axis = f.op == kOut ? x : f.op == kUp ? y : z;
        // x points to the left, so for a row with two bones the second is moved the opposite way;
        // a pair spreads or closes evenly.
        if (f.op == kBack || (f.op == kOut && b == 1)) axis = {-axis.x, -axis.y, -axis.z};
        Quat q;
        // The offset is added to a local translation, which is measured in the parent's space, so
        // it is the parent's rotation that is undone and not the bone's own.
        if (!boneWorldRotation(sk, boneParent(sk, id), &q)) continue;
        const Vec3 o = rotate(inverse(q), {axis.x * amount, axis.y * amount, axis.z * amount});
        if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) continue;
        e->offset[0] += o.x, e->offset[1] += o.y, e->offset[2] += o.z;
      }
    }
  }
  g_face.live.store(p, std::memory_order_release);
  return true;
}

bool prepareBounce(void* pedObject, const Character& r) {
  if (!bounceWanted(r)) {
    g_bounce.live.exchange(nullptr);
    return true;
  }
  Skeleton sk;
  if (!readSkeleton(pedObject, &sk)) return false;
  const BouncePlan* old = bouncePlan();
  BouncePlan* p = g_bounce.next();
  p->skeleton = sk.object;
  p->n = sk.n;
  p->breast = std::min(std::max(r.bounce[0] / 100.0f, 0.0f), 2.0f);
  p->butt = std::min(std::max(r.bounce[1] / 100.0f, 0.0f), 2.0f);
  const float soft = std::min(std::max(r.bounce[2] / 100.0f, 0.0f), 1.0f);
  // The softness sets the spring's frequency, from 6 Hz at 0 down to 2.5 Hz at 100. The default 50
  // gives 4.25 Hz, so w is about 26.7 and k about 713.
  const float w = (6 - 3.5f * soft) * 2 * 3.14159265f;
  p->k = w * w;
  const float settle = std::min(std::max(r.bounce[3] / 100.0f, 0.0f), 1.0f);
  // The damping ratio runs from 0.45 at 0 to 0.08 at 100, so a higher value swings longer. The
  // default 50 gives 0.265 and a c of about 14.2.
  p->c = (0.45f - 0.37f * settle) * 2 * w;
  for (int b = 0; b < 4; ++b) {
    const int kind = b / 2, side = b % 2;
    if ((kind == 0 ? p->breast : p->butt) <= 0) continue;
    const int id = boneIndex(sk, kBounceBones[b]);
    const int slot = boneSlot(sk, id), parent = boneSlot(sk, boneParent(sk, id));
    // The parent is needed too: stepBounce places the spring's target by the parent's world
    // transform.
    if (slot < 0 || parent < 0) continue;
    Spring& s = p->s[p->count++];
    s.slot = slot, s.parent = parent, s.kind = kind, s.side = side;
    if (old && old->skeleton == sk.object) {
      // The clock, position and velocity are carried over so that moving a slider doesn't stop a
      // swing halfway.
      p->last = old->last;
      for (int i = 0; i < old->count; ++i)
        if (old->s[i].slot == slot) {
          memcpy(s.restT, old->s[i].restT, 12), memcpy(s.lastT, old->s[i].lastT, 12);
          memcpy(s.pos, old->s[i].pos, 12), memcpy(s.vel, old->s[i].vel, 12);
          s.valid = old->s[i].valid;
          break;
        }
    }
  }
  g_bounce.live.store(p, std::memory_order_release);
  return true;
}

bool prepareFit(void* pedObject, const Character& r) {
  // Bounce alone also needs this plan, because the garment bones have to follow the body under
  // them.
  if (!fitWanted(r) && !bounceWanted(r)) {
    g_fit.live.exchange(nullptr);
    return true;
  }
  Skeleton sk;
  if (!readSkeleton(pedObject, &sk)) return false;
  const FitPlan* old = fitPlan();
  FitPlan* p = g_fit.next();
  p->skeleton = sk.object;
  p->n = sk.n;
  // Centimetres become metres: 10 gives 0.10, and anything under -6 stops at -0.06. The two arm
  // regions below take no negative values, so sleeves are never shortened.
  for (int i = 0; i < 6; ++i) p->amount[i] = std::min(std::max(r.fit[i], -6.0f), 10.0f) * 0.01f;
  for (int i = 6; i < 8; ++i) p->amount[i] = r.fit[i] > 0 ? std::min(r.fit[i], 10.0f) * 0.01f : 0;
  for (const GarmentBone& g : kGarmentBones) {
    Follow f = garmentFollowSlot(g.name);
    // A garment bone follows only while its pair has strength: slots 0 and 1 look at the breast
    // row, 2 and 3 at the butt row.
    if (f.slot >= 0 && r.bounce[f.slot < 2 ? 0 : 1] <= 0) f = {-1, 0};
    if (p->amount[g.region] == 0 && f.slot < 0) continue;
    const int id = boneIndex(sk, g.name);
    const int slot = boneSlot(sk, id);
    if (slot < 0) continue;
    int parent = -1;
    if (f.slot >= 0) {
      parent = boneSlot(sk, boneParent(sk, id));
      // Without a parent the world offset can't be turned into local space. The entry is kept for
      // its fit push alone.
      if (parent < 0) f = {-1, 0};
    }
    // No limit check is needed, as each table row adds at most one entry and the plan has a place
    // for each row.
    FitEntry& e = p->e[p->count++];
    e.slot = slot, e.region = g.region, e.parent = parent, e.follow = f.slot, e.weight = f.weight;
    if (old && old->skeleton == sk.object)
      for (int i = 0; i < old->count; ++i)
        if (old->e[i].slot == slot) {
          memcpy(e.restT, old->e[i].restT, 12), memcpy(e.lastT, old->e[i].lastT, 12);
          e.valid = old->e[i].valid;
          break;
        }
  }
  g_fit.live.store(p, std::memory_order_release);
  return true;
}

void applyFace(uintptr_t s) {
  // The const is cast away because the handler keeps the rest and last written values in the live
  // plan, where the next build picks them up.
  FacePlan* p = (FacePlan*)facePlan();
  if (!p || p->skeleton != s) return;
  const int n = countOf(s);
  if (p->n != n) return;
  Transform* tr = transforms(s);
  for (int i = 0; i < p->count; ++i) {
    FaceEntry& e = p->e[i];
    if (e.slot < 0 || e.slot >= n) continue;
    Transform& l = tr[e.slot];
    restOf(l, e.valid, e.restT, e.lastT);
    // The scale gets its own test beside the translation's, as the game may rewrite one of them
    // and leave the other.
    if (!e.valid || !same3(l.s, e.lastS)) memcpy(e.restS, l.s, 12);
    float t[3], sc[3];
    for (int k = 0; k < 3; ++k) t[k] = e.restT[k] + e.offset[k], sc[k] = e.restS[k] * e.factor[k];
    if (!finite3(t) || !finite3(sc)) continue;
    memcpy(l.t, t, 12), memcpy(l.s, sc, 12);
    memcpy(e.lastT, t, 12), memcpy(e.lastS, sc, 12);
    e.valid = true;
  }
  recompute(s);
}

void stepBounce(uintptr_t s) {
  // Dropped before the early returns, so that applyFit can't use offsets from an earlier pose when
  // bounce doesn't run this time.
  if (g_lastBounced.load() == s) g_lastBounced.store(0);
  BouncePlan* p = (BouncePlan*)bouncePlan();
  if (!p || p->skeleton != s) return;
  const int n = countOf(s);
  if (p->n != n) return;
  if (!g_frequency) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    g_frequency = f.QuadPart;
  }
  const int64_t now = counterNow();
  const double dt = p->last ? double(now - p->last) / double(g_frequency) : 0;
  bool restart = false, integrate = false;
  double h = 0;
  // The first step, a clock that stands still or runs back, and a gap over 0.25 s put the springs
  // at their targets. Under 2 ms nothing is integrated and last stays, so the time adds up: poses
  // 1 ms and 16 ms after the last step hold the swing, then advance it by the full 16 ms.
  if (!(dt > 0) || dt > 0.25) {
    restart = true;
    p->last = now;
  } else if (dt >= 0.002) {
    integrate = true;
    p->last = now;
    // A slow frame of 0.1 s moves the spring by 1/30 s only, which keeps it from leaping.
    h = std::min(dt, 1.0 / 30);
  }
  recompute(s);
  memset(g_follow, 0, sizeof g_follow);
  Transform* tr = transforms(s);
  bool wrote = false;
  for (int i = 0; i < p->count; ++i) {
    Spring& sp = p->s[i];
    if (sp.slot < 0 || sp.slot >= n || sp.parent < 0 || sp.parent >= n) continue;
    Transform& l = tr[sp.slot];
    // The local transforms take the first n places, one more follows, and the world transforms
    // start at n + 1. With n = 100, parent slot 7 has its world transform at 108.
    const Transform& pw = tr[n + 1 + sp.parent];
    restOf(l, sp.valid, sp.restT, sp.lastT);
    const Vec3 scaled{sp.restT[0] * pw.s[0], sp.restT[1] * pw.s[1], sp.restT[2] * pw.s[2]};
    const Vec3 r = rotate(quat(pw.q), scaled);
    const float target[3] = {r.x + pw.t[0], r.y + pw.t[1], r.z + pw.t[2]};
    float d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += (sp.pos[k] - target[k]) * (sp.pos[k] - target[k]);
    // More than 0.3 m from the target (0.09 squared) means the body was moved, not swung, so the
    // spring starts again at rest. The negated comparison catches NaN too.
    if (restart || !sp.valid || !(d2 <= 0.09f)) {
      memcpy(sp.pos, target, 12);
      memset(sp.vel, 0, 12);
      sp.valid = true;
    } else if (integrate) {
      // Steps last at most 1/240 s: an h of 0.010 makes 3 steps. The velocity is updated first and
      // the position uses the new one, which keeps a stiff spring from building up energy.
      const int steps = std::max(1, (int)std::ceil(h * 240));
      const float step = (float)(h / steps);
      for (int k = 0; k < steps; ++k)
        for (int a = 0; a < 3; ++a) {
          sp.vel[a] += ((sp.pos[a] - target[a]) * (-p->k) - sp.vel[a] * p->c) * step;
          sp.pos[a] += sp.vel[a] * step;
        }
    }
    const float strength = sp.kind == 0 ? p->breast : p->butt;
    float off[3];
    for (int a = 0; a < 3; ++a) off[a] = (sp.pos[a] - target[a]) * strength;
    const float len = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
    // The offset is held to 5 cm with its direction kept: a length of 0.08 is scaled by 0.625.
    if (len > 0.05f)
      for (float& v : off) v *= 0.05f / len;
    // Gives side 0 or 1 for the breasts and 2 or 3 for the butt (0 - 2 = -2, which wraps to 2),
    // matching the slots of garmentFollowSlot.
    memcpy(g_follow[((sp.side - 2 * sp.kind) % 4 + 4) % 4], off, 12);
    const Vec3 local = intoParent(pw, vec(off));
    const float t[3] = {local.x + sp.restT[0], local.y + sp.restT[1], local.z + sp.restT[2]};
    if (!finite3(t)) continue;
    memcpy(l.t, t, 12);
    memcpy(sp.lastT, t, 12);
    wrote = true;
  }
  g_lastBounced.store(s);
  if (wrote) recompute(s);
}

void applyFit(uintptr_t s) {
  FitPlan* p = (FitPlan*)fitPlan();
  if (!p || p->skeleton != s) return;
  const int n = countOf(s);
  if (p->n != n) return;
  Transform* tr = transforms(s);
  const bool bounced = g_lastBounced.load() == s;
  bool wrote = false;
  for (int i = 0; i < p->count; ++i) {
    FitEntry& e = p->e[i];
    if (e.slot < 0 || e.slot >= n) continue;
    Vec3 follow;
    if (bounced && e.follow >= 0 && e.parent >= 0 && e.parent < n) {
      const float* f = g_follow[e.follow];
      follow = intoParent(tr[n + 1 + e.parent], {f[0] * e.weight, f[1] * e.weight, f[2] * e.weight});
      // A broken follow offset is dropped on its own, so the fit push still applies.
      if (!std::isfinite(follow.x) || !std::isfinite(follow.y) || !std::isfinite(follow.z)) follow = {};
    }
    Transform& l = tr[e.slot];
    restOf(l, e.valid, e.restT, e.lastT);
    const float tx = e.restT[0], ty = e.restT[1], tz = e.restT[2];
    float t[3] = {tx, ty, tz};
    if (e.region < 6) {
      // x runs along the bone, so the push works in the y-z plane. A rest of y 0.03 and z 0.04 has
      // r = 0.05; a push of 0.02 moves them to 0.042 and 0.056, which is r = 0.07.
      const float r = std::sqrt(ty * ty + tz * tz);
      const float push = fitPush(r, p->amount[e.region]);
      t[0] = tx + follow.x;
      t[1] = ty + (r >= 0.01f ? ty / r * push : 0) + follow.y;
      t[2] = tz + (r >= 0.01f ? tz / r * push : 0) + follow.z;
    } else {
      const float len = std::sqrt(tx * tx + ty * ty + tz * tz);
      if (len >= 0.01f) {
        // Adds the amount to the bone's length: 0.25 with 0.10 gives k = 1.4 and a length of 0.35.
        // Region 7 takes half, so the forearm and hand bones together add the amount once.
        const float k = std::max(p->amount[e.region], 0.0f) * (e.region == 7 ? 0.5f : 1.0f) / len + 1;
        for (float& v : t) v *= k;
      }
    }
    if (!finite3(t)) continue;
    memcpy(l.t, t, 12);
    memcpy(e.lastT, t, 12);
    e.valid = true;
    wrote = true;
  }
  if (wrote) recompute(s);
}

void onPose(void* skeleton) {
  // A fault in any handler ends shaping altogether: the plans and the standing are cleared, and
  // the state set here makes runPose return before it builds again.
  if (guard::callGuarded(poseThunk, skeleton) != 0) {
    clearPlans();
    clearStanding();
    poseFaultState().store(1);
  }
}

void forgetSkeleton() {
  g_run.seenObject = 0;
  g_run.seenN = 0;
  // Lets the next runPose check the skeleton at once instead of waiting out the second between
  // checks.
  g_run.lastCheck = -1e9;
}

int poseHookTries() { return g_run.tries; }

// The script fiber's step: it decides whether anything is wanted, places the hooks on first need,
// and rebuilds the plans on request or when the skeleton or standing amount has changed. The
// handlers do the shaping itself.
void runPose(void* pedObject, const Character& r, double now, bool rebuild) {
  const float own = r.ownSize > 0 ? r.ownSize : 1.0f;
  const float scale = readScale(pedObject);
  // How much taller than their own size the ped is: a scale of 1.1 over an own size of 1.0 gives
  // 0.1. A shorter ped gives 0, and below 0.01 standing isn't handled.
  const float extra = r.stand && scale > 0 ? std::max(scale / own - 1.0f, 0.0f) : 0.0f;
  if (!faceWanted(r) && !bounceWanted(r) && !fitWanted(r) && extra < 0.01f) {
    if (anyPlan() || standingAmount() != 0) {
      clearPlans();
      clearStanding();
    }
    return;
  }
  if (!poseReason().empty() || poseFaultState().load() != 0) return;
  if (!g_run.hookPlaced) {
    if (now < g_run.retryAt) return;
    const std::string why = installHook(kPoseHook);
    if (!why.empty()) {
      ++g_run.tries;
      // These two refusals may pass, and they are recognised by installHook's wording, so the
      // texts must stay in step. The first three failures are tried again after 5 s; a fourth, or
      // any other reason, is final and told to the player.
      const bool held = why.find("stayed inside") != std::string::npos || why.find("could not be held") != std::string::npos;
      if (g_run.tries <= 3 && held) {
        g_run.retryAt = now + 5;
        util::log("bodyshape: pose hook not in place yet (%s): trying again in 5 s", why.c_str());
        return;
      }
      setPoseReason(why);
      util::log("bodyshape: face, fit, bounce and standing can't run: %s", why.c_str());
      util::toast("Body Shape: face, fit and bounce aren't available: %s", i18n::tr(why).c_str());
      return;
    }
    setHandler(kPoseHook, onPose);
    g_run.hookPlaced = true;
  }
  const float standing = extra >= 0.01f ? std::min(extra, 0.45f) : 0.0f;
  if (standing > 0 && !g_run.jobHooksTried) {
    // Set before the attempt, so a refusal isn't tried again each frame. Standing works on without
    // these hooks.
    g_run.jobHooksTried = true;
    std::string why = installHook(kCopyHook);
    if (why.empty()) why = installHook(kPoseJobHook);
    if (why.empty()) {
      setHandler(kCopyHook, onCopyJob);
      setHandler(kPoseJobHook, onPoseJob);
    } else {
      util::log("bodyshape: standing height: hair and lashes may not follow a taller body: %s", why.c_str());
    }
  }
  if (now - g_run.lastCheck >= 1.0) {
    g_run.lastCheck = now;
    Skeleton sk;
    // A new skeleton or bone count makes the published plans useless, as the handlers skip them,
    // so a rebuild is forced even if no slider moved.
    if (readSkeleton(pedObject, &sk) && (sk.object != g_run.seenObject || sk.n != g_run.seenN)) {
      g_run.seenObject = sk.object, g_run.seenN = sk.n;
      rebuild = true;
    }
    if (std::fabs(standingAmount() - standing) > 0.002f) rebuild = true;
  }
  if (!rebuild) return;
  if (now - g_run.lastRebuild < 0.1) {
    // Rebuilds are at least 0.1 s apart, which also spaces out the reuse of the plan buffers. The
    // change is flagged again so that a slider moved in between isn't lost.
    changes().body = true;
    return;
  }
  g_run.lastRebuild = now;
  // All three run whatever the others return, so one that fails doesn't hold back the rest.
  const bool face = prepareFace(pedObject, r), bounce = prepareBounce(pedObject, r), fit = prepareFit(pedObject, r);
  prepareStand(pedObject, standing);
  if ((!face || !bounce || !fit) && !g_run.noSkeletonLogged) {
    g_run.noSkeletonLogged = true;
    util::log("bodyshape: this body has no skeleton to shape yet (loading?): tried again in a second");
  }
}

void setPoseClockForTests(const int64_t* ticks, int64_t frequency) {
  g_testTicks = ticks;
  // Going back to the real clock also clears the frequency, so stepBounce asks the system for it
  // again.
  g_frequency = ticks ? frequency : 0;
}

void publishFacePlanForTests(const FacePlan& plan) {
  FacePlan* p = g_face.next();
  *p = plan;
  g_face.live.store(p, std::memory_order_release);
}

void resetPoseForTests() {
  clearPlans();
  resetStandingForTests();
  g_run = Run{};
  g_lastBounced = 0;
  memset(g_follow, 0, sizeof g_follow);
}

}  // namespace bodyshape
