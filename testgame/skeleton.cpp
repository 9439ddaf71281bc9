/*
 * Builds ped objects with a body and a hair skeleton in raw memory, at the offsets the pose code
 * expects, and does the per-frame posing on them. makePosedPed lays out the memory and lists the
 * ped in g_peds; from then on functions that get a bare skeleton or job pointer find their ped by
 * comparing addresses in that list. A frame flows from animate, which writes the root position
 * into the body's pose buffer, through copyJob into the hair's buffer, to pose, which turns each
 * buffer into local and then world transforms. Bones are addressed by slot inside this code and by
 * a different id outside it, with idFor and slotOfId converting between the two.
 */
#include "testgame/skeleton.h"

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testgame/bodyshape.h"
#include "testgame/joaat.h"

namespace tgbody {
namespace {
// Rotation quaternion as x, y, z, w, then translation, then scale. The pads bring each of the
// three parts to 16 bytes.
struct Xf {
  float q[4];
  float t[3];
  float pad0;
  float s[3];
  float pad1;
};
static_assert(sizeof(Xf) == 48, "the game's transform");

// A bone's slot is its index in the list, and a parent has a lower slot than its children. t is
// the bind offset from the parent.
struct Bone {
  std::string name;
  int parent;  // slot, -1 for the root
  Vec t;
};

// The garment bones the clothes are rigged to, each 5 cm off its bone's axis.
const char* const kGarments[] = {
    "gm_bra_c_spine4_c",
    "gm_bra_l_breast01_c",
    "gm_bra_l_breast02_c",
    "gm_bra_l_breast02_i",
    "gm_bra_l_breast02_o",
    "gm_bra_l_breast03_c",
    "gm_bra_l_breast03_i",
    "gm_bra_l_breast03_o",
    "gm_bra_l_breast04_c",
    "gm_bra_l_breast04_i",
    "gm_bra_l_strap01_c",
    "gm_bra_r_breast01_c",
    "gm_bra_r_breast02_c",
    "gm_bra_r_breast02_i",
    "gm_bra_r_breast02_o",
    "gm_bra_r_breast03_c",
    "gm_bra_r_breast03_i",
    "gm_bra_r_breast03_o",
    "gm_bra_r_breast04_c",
    "gm_bra_r_breast04_i",
    "gm_bra_r_strap01_c",
    "gm_l01_c_pelvis_cb",
    "gm_l01_c_pelvis_cf",
    "gm_l01_c_pelvis_cm",
    "gm_l01_c_pelvis_l",
    "gm_l01_c_pelvis_lb",
    "gm_l01_c_pelvis_lf",
    "gm_l01_c_pelvis_r",
    "gm_l01_c_pelvis_rb",
    "gm_l01_c_pelvis_rf",
    "gm_l01_c_spine0_cb",
    "gm_l01_c_spine0_cf",
    "gm_l01_c_spine0_l",
    "gm_l01_c_spine0_lb",
    "gm_l01_c_spine0_lf",
    "gm_l01_c_spine0_r",
    "gm_l01_c_spine0_rb",
    "gm_l01_c_spine0_rf",
    "gm_l01_c_spine1_cb",
    "gm_l01_c_spine1_cf",
    "gm_l01_c_spine1_l",
    "gm_l01_c_spine1_lb",
    "gm_l01_c_spine1_lf",
    "gm_l01_c_spine1_r",
    "gm_l01_c_spine1_rb",
    "gm_l01_c_spine1_rf",
    "gm_l01_l_knee_cb",
    "gm_l01_l_knee_cf",
    "gm_l01_l_knee_i",
    "gm_l01_l_knee_o",
    "gm_l01_l_thigh01_cb",
    "gm_l01_l_thigh01_cf",
    "gm_l01_l_thigh01_i",
    "gm_l01_l_thigh01_o",
    "gm_l01_l_thigh02_cb",
    "gm_l01_l_thigh02_cf",
    "gm_l01_l_thigh02_i",
    "gm_l01_l_thigh02_o",
    "gm_l01_l_thighbutt_cb",
    "gm_l01_r_knee_cb",
    "gm_l01_r_knee_cf",
    "gm_l01_r_knee_i",
    "gm_l01_r_knee_o",
    "gm_l01_r_thigh01_cb",
    "gm_l01_r_thigh01_cf",
    "gm_l01_r_thigh01_i",
    "gm_l01_r_thigh01_o",
    "gm_l01_r_thigh02_cb",
    "gm_l01_r_thigh02_cf",
    "gm_l01_r_thigh02_i",
    "gm_l01_r_thigh02_o",
    "gm_l01_r_thighbutt_cb",
    "gm_u01_c_neck1_cb",
    "gm_u01_c_neck1_cf",
    "gm_u01_c_neck1_lb",
    "gm_u01_c_neck1_lf",
    "gm_u01_c_neck1_rb",
    "gm_u01_c_neck1_rf",
    "gm_u01_c_pelvis_cb",
    "gm_u01_c_pelvis_cf",
    "gm_u01_c_pelvis_l",
    "gm_u01_c_pelvis_lb",
    "gm_u01_c_pelvis_lf",
    "gm_u01_c_pelvis_r",
    "gm_u01_c_pelvis_rb",
    "gm_u01_c_pelvis_rf",
    "gm_u01_c_spine0_cb",
    "gm_u01_c_spine0_cf",
    "gm_u01_c_spine0_l",
    "gm_u01_c_spine0_lb",
    "gm_u01_c_spine0_lf",
    "gm_u01_c_spine0_r",
    "gm_u01_c_spine0_rb",
    "gm_u01_c_spine0_rf",
    "gm_u01_c_spine1_cb",
    "gm_u01_c_spine1_cf",
    "gm_u01_c_spine1_l",
    "gm_u01_c_spine1_lb",
    "gm_u01_c_spine1_lf",
    "gm_u01_c_spine1_r",
    "gm_u01_c_spine1_rb",
    "gm_u01_c_spine1_rf",
    "gm_u01_c_spine3_cb",
    "gm_u01_c_spine3_cf",
    "gm_u01_c_spine3_l",
    "gm_u01_c_spine3_lb",
    "gm_u01_c_spine3_lf",
    "gm_u01_c_spine3_r",
    "gm_u01_c_spine3_rb",
    "gm_u01_c_spine3_rf",
    "gm_u01_c_spine4_cb",
    "gm_u01_c_spine4_cf",
    "gm_u01_c_spine4_lb",
    "gm_u01_c_spine4_lf",
    "gm_u01_c_spine4_rb",
    "gm_u01_c_spine4_rf",
    "gm_u01_c_spine5_cb",
    "gm_u01_c_spine5_cf",
    "gm_u01_c_spine5_lb",
    "gm_u01_c_spine5_lf",
    "gm_u01_c_spine5_rb",
    "gm_u01_c_spine5_rf",
    "gm_u01_c_thigh01_cb",
    "gm_u01_c_thigh01_cf",
    "gm_u01_c_trap",
    "gm_u01_l_armpit",
    "gm_u01_l_delt_b",
    "gm_u01_l_delt_f",
    "gm_u01_l_delt_o",
    "gm_u01_l_thigh01_cb",
    "gm_u01_l_thigh01_cf",
    "gm_u01_l_thigh01_o",
    "gm_u01_l_trap",
    "gm_u01_r_armpit",
    "gm_u01_r_delt_b",
    "gm_u01_r_delt_f",
    "gm_u01_r_delt_o",
    "gm_u01_r_thigh01_cb",
    "gm_u01_r_thigh01_cf",
    "gm_u01_r_thigh01_o",
    "gm_u01_r_trap"
};
// Face bones under the head: name, offset.
struct Named {
  const char* name;
  const char* parent;
  Vec t;
};
// A row's parent must stand in an earlier row, because boneList looks it up among the bones
// already added; otherwise the bone would get parent -1 and be treated as a root.
const Named kBody[] = {
    {"skel_pelvis", "skel_root", {0, 0, 0}},
    {"skel_l_thigh", "skel_pelvis", {0.1f, 0, -0.05f}},
    {"skel_l_calf", "skel_l_thigh", {0, 0, -0.42f}},
    {"skel_l_foot", "skel_l_calf", {0, 0, -0.42f}},
    {"skel_r_thigh", "skel_pelvis", {-0.1f, 0, -0.05f}},
    {"skel_r_calf", "skel_r_thigh", {0, 0, -0.42f}},
    {"skel_r_foot", "skel_r_calf", {0, 0, -0.42f}},
    {"skel_spine0", "skel_pelvis", {0, 0, 0.1f}},
    {"skel_spine1", "skel_spine0", {0, 0, 0.1f}},
    {"skel_spine2", "skel_spine1", {0, 0, 0.1f}},
    {"skel_spine3", "skel_spine2", {0, 0, 0.1f}},
    {"skel_neck1", "skel_spine3", {0, 0, 0.2f}},
    {"skel_head", "skel_neck1", {0, 0, 0.1f}},
    {"bm_head", "skel_head", {0, 0, 0.05f}},
    {"bm_occipitalis", "skel_head", {0, -0.08f, 0.03f}},
    {"fb_l_eyeball", "skel_head", {0.032f, 0.08f, 0.05f}},
    {"fb_r_eyeball", "skel_head", {-0.032f, 0.08f, 0.05f}},
    {"fb_l_iris", "fb_l_eyeball", {0, 0.012f, 0}},
    {"fb_r_iris", "fb_r_eyeball", {0, 0.012f, 0}},
    {"fb_l_pupil", "fb_l_eyeball", {0, 0.013f, 0}},
    {"fb_r_pupil", "fb_r_eyeball", {0, 0.013f, 0}},
    {"fb_jaw", "skel_head", {0, 0.03f, -0.04f}},
    {"bm_chin", "fb_jaw", {0, 0.05f, -0.03f}},
    {"bm_l_cheek", "skel_head", {0.045f, 0.07f, 0.0f}},
    {"bm_r_cheek", "skel_head", {-0.045f, 0.07f, 0.0f}},
    {"earrig_l_canal", "skel_head", {0.07f, 0, 0.03f}},
    {"earrig_r_canal", "skel_head", {-0.07f, 0, 0.03f}},
    {"earrig_l_lobe", "earrig_l_canal", {0, 0, -0.02f}},
    {"earrig_r_lobe", "earrig_r_canal", {0, 0, -0.02f}},
    {"earrig_l_top", "earrig_l_canal", {0, -0.01f, 0.03f}},
    {"earrig_r_top", "earrig_r_canal", {0, -0.01f, 0.03f}},
    {"fb_teeth_root_top", "skel_head", {0, 0.07f, -0.02f}},
    {"fb_teeth_root_bot", "fb_jaw", {0, 0.04f, 0}},
    {"bm_throat2", "skel_neck1", {0, 0.04f, 0}},
    {"bm_l_mastoid2", "skel_neck1", {0.04f, 0, 0.05f}},
    {"bm_r_mastoid2", "skel_neck1", {-0.04f, 0, 0.05f}},
    {"skel_l_upperarm", "skel_spine3", {0.2f, 0, 0.15f}},
    {"skel_l_forearm", "skel_l_upperarm", {0.28f, 0, 0}},
    {"skel_l_hand", "skel_l_forearm", {0.25f, 0, 0}},
    {"skel_r_upperarm", "skel_spine3", {-0.2f, 0, 0.15f}},
    {"skel_r_forearm", "skel_r_upperarm", {-0.28f, 0, 0}},
    {"skel_r_hand", "skel_r_forearm", {-0.25f, 0, 0}},
    {"sec_l_full_breast", "skel_spine3", {0.08f, 0.1f, 0}},
    {"sec_r_full_breast", "skel_spine3", {-0.08f, 0.1f, 0}},
    {"bm_l_butt", "skel_pelvis", {0.08f, -0.1f, -0.05f}},
    {"bm_r_butt", "skel_pelvis", {-0.08f, -0.1f, -0.05f}},
};
const Named kHair[] = {
    {"hair_base", "skel_root", {0, 0, 0.7f}},
    {"hair_tip", "hair_base", {0, -0.05f, 0.1f}},
};
// The hip height is the sum of the leg at scale 1: 0.09 ankle + 2 * 0.42 segments + 0.05 from
// pelvis down to thigh = 0.98, so the legs are straight there.
constexpr float kHip = 0.98f, kAnkle = 0.09f, kSegment = 0.42f;
constexpr uint16_t kRootIndex = 0x800C;  // the root at floats 12 to 14; the top bit is a flag
constexpr uint32_t kBufferFloats = 64;

// Slot 0 is always skel_root, rows follow in order from slot 1, and the garment bones come last.
// In kBody skel_pelvis gets slot 1 and skel_l_thigh slot 2 with parent 1.
std::vector<Bone> boneList(const Named* rows, size_t count, bool garments) {
  std::vector<Bone> b{{"skel_root", -1, {0, 0, kHip}}};
  auto slotOf = [&](const char* name) {
    for (size_t i = 0; i < b.size(); ++i)
      if (b[i].name == name) return (int)i;
    return -1;
  };
  for (size_t i = 0; i < count; ++i) b.push_back({rows[i].name, slotOf(rows[i].parent), rows[i].t});
  if (garments)
    for (const char* g : kGarments) b.push_back({g, slotOf("skel_spine2"), {0.02f, 0.05f, 0}});
  return b;
}
// Built once, on first use, and kept until the process ends; each Skel holds a pointer to the
// list, so it must not be a temporary.
const std::vector<Bone>& bodyBones() {
  static const std::vector<Bone> b = boneList(kBody, sizeof kBody / sizeof *kBody, true);
  return b;
}
const std::vector<Bone>& hairBones() {
  static const std::vector<Bone> b = boneList(kHair, sizeof kHair / sizeof *kHair, false);
  return b;
}

// The id tables of a skeleton of n bones: m ids, slot s has id (5s + 2) mod m.
int idsFor(int n) {
  // Multiples of 5 are skipped because the step of 5 in idFor gives distinct ids only when m
  // shares no factor with it. 4 bones would give 15, which moves on to 16.
  int m = n + 11;
  while (m % 5 == 0) ++m;
  return m;
}
// For the 3 hair bones m is 14, so slots 0, 1 and 2 have ids 2, 7 and 12.
int idFor(int slot, int m) { return (slot * 5 + 2) % m; }

// One skeleton's view of its raw memory. xf has 2n + 1 entries: n locals, one spare, then n
// worlds, hence the n + 1 + slot used throughout. m is the number of ids and l the id at which the
// parent table splits in two.
struct Skel {
  uint8_t* object;  // S
  Xf* xf;           // locals 0..n-1, worlds n+1+slot
  const std::vector<Bone>* bones;
  int n, m, l;
  PosedPed* ped;
  float* buffer;  // its pose buffer, 16-aligned
  Vec gameFoot[2];
};

// The product a * b, which applies b first and then a. The result is built in r, so out may be the
// same array as a or b.
void quatMul(const float* a, const float* b, float* out) {
  const float r[4] = {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                      a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                      a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                      a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
  memcpy(out, r, 16);
}
// Computes v + 2(w(q x v) + q x (q x v)), which is a pure rotation only for a unit quaternion.
void quatRotate(const float* q, const float* v, float* out) {
  const float c[3] = {q[1] * v[2] - q[2] * v[1], q[2] * v[0] - q[0] * v[2], q[0] * v[1] - q[1] * v[0]};
  const float cc[3] = {q[1] * c[2] - q[2] * c[1], q[2] * c[0] - q[0] * c[2], q[0] * c[1] - q[1] * c[0]};
  for (int i = 0; i < 3; ++i) out[i] = v[i] + 2 * (q[3] * c[i] + cc[i]);
}
void aboutX(float angle, float* q) {
  q[0] = std::sin(angle / 2), q[1] = 0, q[2] = 0, q[3] = std::cos(angle / 2);
}
}  // namespace

// The jobs hold pointers to index and target inside this same object, and pedOfJob compares the
// addresses of the job arrays, so a PosedPed must stay where it was allocated.
struct PosedPed {
  uint8_t* ped;
  Skel body, hair;
  uint8_t bodyJob[128], copy[128], hairJob[128];
  uint8_t target[64];  // what the jobs work for
  uint16_t index[8];
  float hip = kHip;
};

namespace {
std::mutex g_mutex;
std::vector<PosedPed*> g_peds;

// Matches by address only and returns null for an object that belongs to no listed ped; callers
// then do nothing or return false.
Skel* skelOf(const uint8_t* object) {
  for (PosedPed* p : g_peds) {
    if (p->body.object == object) return &p->body;
    if (p->hair.object == object) return &p->hair;
  }
  return nullptr;
}
PosedPed* pedOfJob(const uint8_t* job) {
  for (PosedPed* p : g_peds)
    if (job == p->bodyJob || job == p->hairJob || job == p->copy) return p;
  return nullptr;
}

// VirtualAlloc returns zeroed, page-aligned memory. The pose buffer gets its 16-byte alignment
// from that, and fields that makeSkel doesn't write stay zero.
uint8_t* alloc(size_t n) {
  return (uint8_t*)VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void makeSkel(Skel& s, const std::vector<Bone>& bones, PosedPed* ped) {
  s.bones = &bones;
  s.n = (int)bones.size();
  s.m = idsFor(s.n);
  s.l = s.m / 2;
  s.ped = ped;
  s.object = alloc(0x1000);
  // Transforms and the id-to-slot table share one block. For the hair that is 7 * 48 = 336 bytes
  // of transforms, with the 16-bit slots starting at byte 336; slotOfId repeats this sum and must
  // change with it.
  const size_t xfBytes = (2 * (size_t)s.n + 1) * 48;
  uint8_t* data = alloc(xfBytes + 4 * (size_t)s.m + 48);
  s.xf = (Xf*)data;
  auto* slots = (int16_t*)(data + xfBytes);
  // There are more ids than slots, so the unused ones need -1; left at zero they would name the
  // root.
  for (int id = 0; id < s.m; ++id) slots[id] = -1;
  for (int slot = 0; slot < s.n; ++slot) slots[idFor(slot, s.m)] = (int16_t)slot;
  auto* p1 = (int16_t*)alloc(2 * (size_t)s.m);
  auto* p2 = (int16_t*)alloc(2 * (size_t)s.m);
  // Parents are stored as ids, not slots, in two tables split at l. For the hair l is 7: id 2 (the
  // root) puts -1 in p1[2], id 7 puts its parent's id 2 in p2[0], and id 12 puts 7 in p2[5].
  for (int slot = 0; slot < s.n; ++slot) {
    const int id = idFor(slot, s.m), parent = bones[slot].parent;
    const int16_t pid = parent < 0 ? (int16_t)-1 : (int16_t)idFor(parent, s.m);
    if (id < s.l) p1[id] = pid;
    else p2[id - s.l] = pid;
  }
  uint8_t* holder = alloc(0x100);
  *(int16_t**)(holder + 64) = p1;
  *(uint8_t**)(s.object + 0) = data;
  *(uint8_t**)(s.object + 8) = data;
  const uint32_t k = 7, l = (uint32_t)s.l, m = (uint32_t)s.m, n = (uint32_t)s.n;
  memcpy(s.object + 0x14, &k, 4);
  *(uint8_t**)(s.object + 24) = holder;
  *(int16_t**)(s.object + 408) = p2;
  memcpy(s.object + 0x1D0, &l, 4);
  memcpy(s.object + 0x1D4, &m, 4);
  memcpy(s.object + 0x1D8, &n, 4);
  s.buffer = (float*)alloc(kBufferFloats * 4);
  // Sets only the locals, to the bind pose. The worlds stay zero until computeWorld runs.
  for (int i = 0; i < s.n; ++i) {
    Xf& x = s.xf[i];
    memset(&x, 0, sizeof x);
    x.q[3] = 1;
    x.t[0] = bones[i].t.x, x.t[1] = bones[i].t.y, x.t[2] = bones[i].t.z;
    x.s[0] = x.s[1] = x.s[2] = 1;
  }
}

const float* matrix(const PosedPed* p) { return (const float*)(p->ped + 64); }

// Exact, case-sensitive match; -1 when the skeleton has no such bone.
int slotOfName(const Skel& s, const char* name) {
  for (int i = 0; i < s.n; ++i)
    if ((*s.bones)[i].name == name) return i;
  return -1;
}
// Reads the slot from the table in memory instead of inverting idFor. The range check has to come
// before the read, and an id without a bone gives -1: in the hair, id 3 does.
int slotOfId(const Skel& s, int id) {
  if (id < 0 || id >= s.m) return -1;
  const int16_t slot = ((const int16_t*)((const uint8_t*)s.xf + (2 * (size_t)s.n + 1) * 48))[id];
  return slot >= 0 && slot < s.n ? slot : -1;
}

// World from local: the root stands at the ped's position with its scale;
// a child's world is its parent's world times its local.
void computeWorld(Skel& s) {
  // One pass is enough because parents come before children in the slot order, so a parent's world
  // is ready when its child needs it.
  const float* m = matrix(s.ped);
  const float scale = 1 + m[7];
  for (int i = 0; i < s.n; ++i) {
    const Xf& l = s.xf[i];
    Xf& w = s.xf[s.n + 1 + i];
    const int p = (*s.bones)[i].parent;
    // The root's own offset isn't scaled: at ped height 30 and hip 0.98 it stands at 30.98
    // whatever the scale. The scale only goes into w.s, from where the children inherit it.
    if (p < 0) {
      memcpy(w.q, l.q, 16);
      for (int k = 0; k < 3; ++k) w.t[k] = m[12 + k] + l.t[k], w.s[k] = scale * l.s[k];
      continue;
    }
    const Xf& pw = s.xf[s.n + 1 + p];
    quatMul(pw.q, l.q, w.q);
    // The offset is scaled before it is rotated, along the parent's own axes. At scale 1.1 a calf
    // offset of -0.42 becomes -0.462.
    const float scaled[3] = {l.t[0] * pw.s[0], l.t[1] * pw.s[1], l.t[2] * pw.s[2]};
    float r[3];
    quatRotate(pw.q, scaled, r);
    for (int k = 0; k < 3; ++k) w.t[k] = pw.t[k] + r[k], w.s[k] = pw.s[k] * l.s[k];
  }
}

std::atomic<bool> g_stop{false};
std::atomic<int64_t> g_frames{0};
std::thread g_render;
}  // namespace

// The ped and its memory are never freed, so the returned pointer and the skeleton objects stay
// valid until the process ends.
PosedPed* makePosedPed(uint32_t handle, float scaleMinusOne) {
  auto* p = new PosedPed();
  p->ped = alloc(0x1000);
  // With no placed base the vtable pointer is left null.
  uint8_t* base = placedBase();
  *(uint8_t**)p->ped = base ? base + kPedVtableRva : nullptr;
  memcpy(p->ped + 0x9C, &handle, 4);
  float m[16] = {1, 0, 0, 0, 0, 1, 0, scaleMinusOne, 0, 0, 1, scaleMinusOne, 100, 200, 30, 1};
  memcpy(p->ped + 64, m, 64);
  makeSkel(p->body, bodyBones(), p);
  makeSkel(p->hair, hairBones(), p);
  *(uint8_t**)(p->ped + kSkeletonField) = p->body.object;
  // All eight index entries name the root.
  for (uint16_t& i : p->index) i = kRootIndex;
  // The pose jobs: +48 skeleton, +56 index table, +64 target, +72 pose buffer.
  auto setJob = [&](uint8_t* job, Skel& s) {
    memset(job, 0, 128);
    *(uint8_t**)(job + 48) = s.object;
    *(uint16_t**)(job + 56) = p->index;
    *(uint8_t**)(job + 64) = p->target;
    *(float**)(job + 72) = s.buffer;
  };
  setJob(p->bodyJob, p->body);
  setJob(p->hairJob, p->hair);
  // The copy job: +40 into, +48 from, +64 a live job, +80 size, +88 target.
  memset(p->copy, 0, 128);
  *(float**)(p->copy + 40) = p->hair.buffer;
  *(float**)(p->copy + 48) = p->body.buffer;
  *(uint64_t*)(p->copy + 64) = 1;
  // The whole buffer is copied: 64 floats, 256 bytes.
  const uint32_t size = kBufferFloats * 4;
  memcpy(p->copy + 80, &size, 4);
  *(uint8_t**)(p->copy + 88) = p->target;
  // Listed last, when the ped is fully built, since the list is how the other functions reach it.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_peds.push_back(p);
  return p;
}

uint8_t* pedObject(PosedPed* p) { return p->ped; }
uint8_t* bodySkeleton(PosedPed* p) { return p->body.object; }
uint8_t* hairSkeleton(PosedPed* p) { return p->hair.object; }
// Takes the scale minus 1, so 0.1 means 1.1 times the size. Both entries are kept equal, though
// the code here reads back only entry 7. World transforms follow at the next computeWorld.
void setScale(PosedPed* p, float x) {
  float* m = (float*)(p->ped + 64);
  m[7] = m[11] = x;
}
// Takes effect when animate next fills the pose buffer.
void setHipHeight(PosedPed* p, float h) { p->hip = h; }
// side is 0 for left and 1 for right, and isn't range-checked.
Vec gameFoot(PosedPed* p, int side) { return p->body.gameFoot[side]; }
int boneCount() { return (int)bodyBones().size(); }
// slot must be from 0 to boneCount() - 1. The text belongs to the static bone list, so the pointer
// stays valid.
const char* boneName(int slot) { return bodyBones()[slot].name.c_str(); }
int idOfSlot(int slot) { return idFor(slot, idsFor(boneCount())); }

// Gives the bone's id, not its slot, ready for boneWorldOut. *id is written only when a name's
// hash matches.
bool findBone(const uint8_t* object, uint32_t hash, int* id) {
  const Skel* s = skelOf(object);
  if (!s) return false;
  for (int i = 0; i < s->n; ++i)
    if (tghash::joaat((*s->bones)[i].name.c_str()) == hash) {
      *id = idFor(i, s->m);
      return true;
    }
  return false;
}

// out needs room for 4 floats with rotation and 3 without; it is left untouched when the skeleton
// or id is unknown.
void boneWorldOut(const uint8_t* object, float* out, int id, bool rotation) {
  const Skel* s = skelOf(object);
  const int slot = s ? slotOfId(*s, id) : -1;
  if (slot < 0) return;
  const Xf& w = s->xf[s->n + 1 + slot];
  memcpy(out, rotation ? w.q : w.t, rotation ? 16 : 12);
}

// For use after locals were changed directly; it doesn't reset them as pose does.
void recomputeWorld(const uint8_t* object) {
  if (Skel* s = skelOf(object)) computeWorld(*s);
}

// The game's pose: the root from the pose buffer, the rest of the body at its
// bind pose, and the knees bent so that the feet stay on the ground as the
// body grows.
void pose(const uint8_t* object) {
  Skel* s = skelOf(object);
  if (!s) return;
  const std::vector<Bone>& b = *s->bones;
  // 0x800C without its top bit is 12, so the root position is floats 12 to 14 of the buffer.
  const int root = kRootIndex & 0x7FFF;
  // Starting again from the bind pose each frame drops the last frame's knee angles and whatever
  // else was written to the locals, so nothing accumulates.
  for (int i = 0; i < s->n; ++i) {
    Xf& x = s->xf[i];
    x.q[0] = x.q[1] = x.q[2] = 0, x.q[3] = 1;
    x.t[0] = b[i].t.x, x.t[1] = b[i].t.y, x.t[2] = b[i].t.z;
    x.s[0] = x.s[1] = x.s[2] = 1;
  }
  memcpy(s->xf[0].t, s->buffer + root, 12);
  // The leg step below reads the thigh's world height, so the worlds must be computed with
  // straight legs first.
  computeWorld(*s);
  // The hair has no legs and is finished here.
  if (s != &s->ped->body) return;
  const float scale = 1 + matrix(s->ped)[7];
  const char* const legs[2][3] = {{"skel_l_thigh", "skel_l_calf", "skel_l_foot"},
                                  {"skel_r_thigh", "skel_r_calf", "skel_r_foot"}};
  for (int side = 0; side < 2; ++side) {
    const int t = slotOfName(*s, legs[side][0]), c = slotOfName(*s, legs[side][1]), f = slotOfName(*s, legs[side][2]);
    const float a = kSegment * scale;
    // Height from ankle to thigh, bridged by two equal segments of length a. At scale 1 and hip
    // 0.98 it is 30.93 - 30.09 = 0.84 = 2a, so the leg is straight. At 1.1 it is 30.925 - 30.099 =
    // 0.826 against 2a = 0.924, giving a cosine of about 0.894 and an angle of about 0.465
    // radians.
    const float d = s->xf[s->n + 1 + t].t[2] - (matrix(s->ped)[14] + kAnkle * scale);
    // Without the clamp acos would return NaN when the leg can't reach: at scale 0.9 the ratio is
    // 0.854 / 0.756, about 1.13. The leg then stays straight and the foot hangs above the ground.
    const float cosine = std::fmin(std::fmax(d / (2 * a), -1.0f), 1.0f);
    const float angle = std::acos(cosine);
    // The three turns add up to zero, so the foot keeps its level. Thigh and calf lean by equal
    // and opposite angles, which puts the knee forward and the foot straight below the thigh.
    aboutX(angle, s->xf[t].q);
    aboutX(-2 * angle, s->xf[c].q);
    aboutX(angle, s->xf[f].q);
  }
  computeWorld(*s);
  // Kept apart from the transforms, so a later recomputeWorld moves the feet in xf but not the
  // positions recorded here.
  for (int side = 0; side < 2; ++side) {
    const Xf& w = s->xf[s->n + 1 + slotOfName(*s, side ? "skel_r_foot" : "skel_l_foot")];
    s->gameFoot[side] = {w.t[0], w.t[1], w.t[2]};
  }
}

// The animation fills the body's pose buffer before the pose job poses it.
void animate(const uint8_t* job) {
  // Only the body job is animated; a hair or copy job, or an unknown pointer, is ignored.
  PosedPed* p = pedOfJob(job);
  if (!p || job != p->bodyJob) return;
  float* at = p->body.buffer + (kRootIndex & 0x7FFF);
  at[0] = 0, at[1] = 0, at[2] = p->hip;
}

// Both pointers and the size are read from the job's bytes at the time of the call, not from the
// ped, so a changed job changes what is copied.
void copyJob(const uint8_t* job) {
  PosedPed* p = pedOfJob(job);
  if (!p || job != p->copy) return;
  uint32_t size = 0;
  memcpy(&size, job + 80, 4);
  memcpy(*(float* const*)(job + 40), *(float* const*)(job + 48), size);
}

void renderFrame(PosedPed* p) {
  // The animation fills the body's buffer, the copy job gives the hair its
  // copy of it, then both are posed (the pose job fills the body's again).
  animate(p->bodyJob);
  // Has to follow animate: copied earlier, the hair would get the previous frame's root and trail
  // the body whenever the hip height changes.
  run(kCopyJob, p->copy);
  run(kPoseJob, p->bodyJob);
  run(kPoseJob, p->hairJob);
}

void startRender(PosedPed* p) {
  // Assigning to a std::thread that is still joinable ends the process, so the previous thread is
  // joined first. g_stop is cleared only after that, or the old loop could miss its signal and run
  // on.
  stopRender();
  g_stop = false;
  g_render = std::thread([p] {
    while (!g_stop) {
      // The game's render thread allocates as it goes.
      std::vector<std::string> scratch(8, std::string(100, 'x'));
      renderFrame(p);
      ++g_frames;
      Sleep(0);
    }
  });
}

// Does nothing harmful when no thread runs. After it returns no frame is in progress. It must not
// be called from the render thread, which would be joining itself.
void stopRender() {
  g_stop = true;
  if (g_render.joinable()) g_render.join();
}

// Counts over all render threads; a restart doesn't reset it.
int64_t renderFrames() { return g_frames.load(); }

// position and rotation may each be null when not wanted, and neither is written when the result
// is false.
bool boneWorld(const uint8_t* object, const char* name, Vec* position, float rotation[4]) {
  const Skel* s = skelOf(object);
  const int slot = s ? slotOfName(*s, name) : -1;
  if (slot < 0) return false;
  const Xf& w = s->xf[s->n + 1 + slot];
  if (position) *position = {w.t[0], w.t[1], w.t[2]};
  if (rotation) memcpy(rotation, w.q, 16);
  return true;
}

// Values are relative to the parent bone; for the root they are relative to the ped's position.
bool boneLocal(const uint8_t* object, const char* name, Vec* translation, float rotation[4], Vec* scale) {
  const Skel* s = skelOf(object);
  const int slot = s ? slotOfName(*s, name) : -1;
  if (slot < 0) return false;
  const Xf& l = s->xf[slot];
  if (translation) *translation = {l.t[0], l.t[1], l.t[2]};
  if (rotation) memcpy(rotation, l.q, 16);
  if (scale) *scale = {l.s[0], l.s[1], l.s[2]};
  return true;
}

void dumpSkeletons(FILE* f) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (PosedPed* p : g_peds) {
    // Zeroed so that a bone that isn't found prints as 0. These feet are the current world
    // transforms, which can differ from gameFoot. The hair has a skel_root too, since boneList
    // gives one to every skeleton.
    Vec root{}, lf{}, rf{}, hair{};
    boneWorld(p->body.object, "skel_root", &root, nullptr);
    boneWorld(p->body.object, "skel_l_foot", &lf, nullptr);
    boneWorld(p->body.object, "skel_r_foot", &rf, nullptr);
    boneWorld(p->hair.object, "skel_root", &hair, nullptr);
    fprintf(f, "bodyshape bones root %.4f %.4f %.4f feet %.4f %.4f %.4f %.4f %.4f %.4f hair root %.4f\n", root.x,
            root.y, root.z, lf.x, lf.y, lf.z, rf.x, rf.y, rf.z, hair.z);
  }
}

}  // namespace tgbody
