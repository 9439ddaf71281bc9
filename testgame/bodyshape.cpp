#include "testgame/bodyshape.h"

#include "testgame/skeleton.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tgbody {
namespace {
const uint8_t kBodyOwnerBytes[] = {0x48, 0x83, 0xEC, 0x28, 0xE8, 0x17, 0x00, 0x00,
                                   0x00, 0x48, 0x85, 0xC0, 0x74, 0x09, 0x48, 0x8B};
const uint8_t kSetControlBytes[] = {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54,
                                    0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x58};
const uint8_t kFindBoneBytes[] = {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54,
                                  0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x38};
const uint8_t kRecomputeBytes[] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x28, 0x8B, 0x81,
                                   0xD4, 0x01, 0x00, 0x00, 0x85, 0xC0, 0x7E, 0x4A};
const uint8_t kBonePositionBytes[] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x68, 0xC5, 0xF8,
                                      0x29, 0x74, 0x24, 0x50, 0x41, 0x83, 0xF8, 0xFF};
const uint8_t kBoneRotationBytes[] = {0x56, 0x57, 0x48, 0x81, 0xEC, 0x98, 0x00, 0x00,
                                      0x00, 0xC5, 0x78, 0x29, 0x8C, 0x24, 0x80, 0x00};
const uint8_t kPoseBytes[] = {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57,
                              0x55, 0x53, 0x48, 0x81, 0xEC, 0x28, 0x01, 0x00, 0x00};
const uint8_t kCopyJobBytes[] = {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54,
                                 0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x38};
const uint8_t kPoseJobBytes[] = {0x41, 0x57, 0x41, 0x56, 0x56, 0x57, 0x53, 0x48,
                                 0x83, 0xEC, 0x30, 0x48, 0x8B, 0x41, 0x40};

const Routine kTable[kRoutines] = {
    {0x04D9FA40, "body owner", 16, kBodyOwnerBytes},    {0x04F95310, "set control", 16, kSetControlBytes},
    {0x000746E0, "find bone", 16, kFindBoneBytes},      {0x04DA4DB0, "recompute", 16, kRecomputeBytes},
    {0x04FB4F10, "bone position", 16, kBonePositionBytes}, {0x05129280, "bone rotation", 16, kBoneRotationBytes},
    {0x04DA5740, "pose", 19, kPoseBytes},               {0x048ADB00, "copy job", 16, kCopyJobBytes},
    {0x048AB3F0, "pose job", 15, kPoseJobBytes},
};

uint8_t* g_base = nullptr;
// Where the pose job's call of the pose returns.
constexpr size_t kPoseCallEnd = 0x4B;
std::atomic<int64_t> g_calls[kRoutines];

uint64_t work(int index, void* arg) {
  g_calls[index].fetch_add(1);
  return resultFor(index, arg);
}
template <int I>
uint64_t target(void* arg) {
  return work(I, arg);
}
using Target = uint64_t (*)(void*);

constexpr uint32_t kTag = 0x2DEEFADD;
struct BodyRecord {
  uint32_t handle;
  uint8_t* owner;
  Body body;
  std::vector<int> writes;
  uint32_t fightHash = 0;
  float fightValue = 0;
};
std::mutex g_mutex;
std::vector<BodyRecord*> g_bodies;
bool g_fault = false;
int* volatile g_nowhere = nullptr;  // a write here faults

BodyRecord* recordOf(const uint8_t* block) {
  for (BodyRecord* r : g_bodies)
    if (r->body.block == block) return r;
  return nullptr;
}
int entryOf(const Body& b, uint32_t hash) {
  const uint8_t* entries = *(uint8_t* const*)(b.block + 0x20);
  for (uint32_t i = 0; i < b.count; ++i) {
    uint32_t h, tag;
    memcpy(&h, entries + 12 * i, 4);
    memcpy(&tag, entries + 12 * i + 4, 4);
    if (h == hash && tag == kTag) return (int)i;
  }
  return -1;
}
uint16_t indexAt(const Body& b, int entry) {
  uint16_t index;
  memcpy(&index, *(uint8_t* const*)(b.block + 0x20) + 12 * entry + 10, 2);
  return index;
}

uint64_t bodyOwnerTarget(uint32_t handle) {
  g_calls[kBodyOwner].fetch_add(1);
  std::lock_guard<std::mutex> lock(g_mutex);
  // The latest body made for a handle is the ped's.
  for (auto it = g_bodies.rbegin(); it != g_bodies.rend(); ++it)
    if ((*it)->handle == handle) return (uint64_t)(uintptr_t)(*it)->owner;
  return 0;
}
uint64_t setControlTarget(uint8_t* block, uint32_t hash, float value) {
  g_calls[kSetControl].fetch_add(1);
  if (g_fault) *g_nowhere = 1;
  std::lock_guard<std::mutex> lock(g_mutex);
  BodyRecord* r = recordOf(block);
  if (!r) return 0;
  const int e = entryOf(r->body, hash);
  if (e < 0) return 0;
  r->body.values[indexAt(r->body, e)] = value;
  ++r->writes[e];
  return 1;
}

uint64_t findBoneTarget(const uint8_t* s, uint32_t hash, int* id) {
  g_calls[kFindBone].fetch_add(1);
  return findBone(s, hash, id) ? 1 : 0;
}
uint64_t recomputeTarget(const uint8_t* s) {
  g_calls[kRecompute].fetch_add(1);
  recomputeWorld(s);
  return resultFor(kRecompute, (void*)s);
}
uint64_t positionTarget(const uint8_t* s, float* out, int id) {
  g_calls[kBonePosition].fetch_add(1);
  boneWorldOut(s, out, id, false);
  return 0;
}
uint64_t rotationTarget(const uint8_t* s, float* out, int id) {
  g_calls[kBoneRotation].fetch_add(1);
  boneWorldOut(s, out, id, true);
  return 0;
}
uint64_t poseTarget(const uint8_t* s) {
  pose(s);
  return work(kPose, (void*)s);
}
uint64_t copyJobTarget(const uint8_t* job) {
  copyJob(job);
  return work(kCopyJob, (void*)job);
}
uint64_t animateTarget(const uint8_t* job) {
  animate(job);
  return 0;
}

const Target kTargets[kRoutines] = {(Target)(void*)bodyOwnerTarget, (Target)(void*)setControlTarget,
                                    (Target)(void*)findBoneTarget,  (Target)(void*)recomputeTarget,
                                    (Target)(void*)positionTarget,  (Target)(void*)rotationTarget,
                                    (Target)(void*)poseTarget,      (Target)(void*)copyJobTarget,
                                    target<8>};

// The eight pushes of the long prologues (r15, r14, r13, r12, rsi, rdi, rbp, rbx) and their pops.
const uint8_t kPush8[] = {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x55, 0x53};
const uint8_t kPop8[] = {0x5B, 0x5D, 0x5F, 0x5E, 0x41, 0x5C, 0x41, 0x5D, 0x41, 0x5E, 0x41, 0x5F};

struct Code {
  std::vector<uint8_t> b;
  void add(std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }
  void add(const uint8_t* p, size_t n) { b.insert(b.end(), p, p + n); }
  void callTarget(Target t) {  // movabs rax, t; call rax
    add({0x48, 0xB8});
    const uint64_t v = (uint64_t)(uintptr_t)t;
    add((const uint8_t*)&v, 8);
    add({0xFF, 0xD0});
  }
  void padTo(size_t n, uint8_t with = 0x90) {
    while (b.size() < n) b.push_back(with);
  }
};

// Unwind information: prologue size, then the codes (newest first).
struct Unwind {
  uint8_t prologue;
  std::vector<uint16_t> codes;
};
uint16_t code(uint8_t at, uint8_t op, uint8_t info) { return (uint16_t)(at | ((op | (info << 4)) << 8)); }
// Codes for the eight pushes ending at 2, 4, 6, 8, 9, 10, 11, 12.
void push8Codes(std::vector<uint16_t>& c) {
  const uint8_t at[8] = {12, 11, 10, 9, 8, 6, 4, 2};
  const uint8_t reg[8] = {3, 5, 7, 6, 12, 13, 14, 15};
  for (int i = 0; i < 8; ++i) c.push_back(code(at[i], 0, reg[i]));
}
void pushRsiRdi(std::vector<uint16_t>& c) {
  c.push_back(code(2, 0, 7));
  c.push_back(code(1, 0, 6));
}

void build(int i, Code& c, Unwind& u) {
  const Routine& r = kTable[i];
  switch (i) {
    case kBodyOwner:
      // sub rsp,28h; call +17h (to a jump into the stand-in); test; jz; mov rax,rax; ...; add rsp,28h; ret
      c.add(r.bytes, 14);
      c.add({0x48, 0x8B, 0xC0});
      c.padTo(23);
      c.add({0x48, 0x83, 0xC4, 0x28, 0xC3});
      c.padTo(32, 0xCC);
      c.add({0xFF, 0x25, 0, 0, 0, 0});
      {
        const uint64_t v = (uint64_t)(uintptr_t)kTargets[i];
        c.add((const uint8_t*)&v, 8);
      }
      u = {4, {code(4, 2, 4)}};
      break;
    case kSetControl:
    case kFindBone:
    case kCopyJob: {
      c.add(r.bytes, 16);
      c.callTarget(kTargets[i]);
      const uint8_t n = r.bytes[15];
      c.add({0x48, 0x83, 0xC4, n});
      c.add(kPop8, sizeof kPop8);
      c.add({0xC3});
      u.prologue = 16;
      u.codes.push_back(code(16, 2, (uint8_t)(n / 8 - 1)));
      push8Codes(u.codes);
      break;
    }
    case kPose:
      c.add(r.bytes, 19);
      c.callTarget(kTargets[i]);
      c.add({0x48, 0x81, 0xC4, 0x28, 0x01, 0x00, 0x00});
      c.add(kPop8, sizeof kPop8);
      c.add({0xC3});
      u.prologue = 19;
      u.codes.push_back(code(19, 1, 0));
      u.codes.push_back(0x128 / 8);
      push8Codes(u.codes);
      break;
    case kRecompute:
      // mov eax,[rcx+1D4h]; test; jle to the end
      c.add(r.bytes, 16);
      c.callTarget(kTargets[i]);
      c.padTo(16 + 0x4A);
      c.add({0x48, 0x83, 0xC4, 0x28, 0x5F, 0x5E, 0xC3});
      u.prologue = 6;
      u.codes.push_back(code(6, 2, 4));
      pushRsiRdi(u.codes);
      break;
    case kBonePosition:
      // vmovaps [rsp+50h],xmm6; cmp r8d,-1; je past the call
      c.add(r.bytes, 16);
      c.add({0x74, 0x0C});
      c.callTarget(kTargets[i]);
      c.add({0xC5, 0xF8, 0x28, 0x74, 0x24, 0x50, 0x48, 0x83, 0xC4, 0x68, 0x5F, 0x5E, 0xC3});
      u.prologue = 12;
      u.codes.push_back(code(12, 8, 6));
      u.codes.push_back(0x50 / 16);
      u.codes.push_back(code(6, 2, 0x68 / 8 - 1));
      pushRsiRdi(u.codes);
      break;
    case kBoneRotation:
      // vmovaps [rsp+80h],xmm9
      c.add(r.bytes, 16);
      c.add({0x00, 0x00});
      c.callTarget(kTargets[i]);
      c.add({0xC5, 0x78, 0x28, 0x8C, 0x24, 0x80, 0x00, 0x00, 0x00, 0x48, 0x81, 0xC4, 0x98, 0x00, 0x00, 0x00, 0x5F,
             0x5E, 0xC3});
      u.prologue = 18;
      u.codes.push_back(code(18, 8, 9));
      u.codes.push_back(0x80 / 16);
      u.codes.push_back(code(9, 1, 0));
      u.codes.push_back(0x98 / 8);
      pushRsiRdi(u.codes);
      break;
    case kPoseJob: {
      // mov rax,[rcx+40h] reads the job's first argument. The animation fills
      // the pose buffer; then the pose is called with RBX the skeleton, RSI
      // the pose buffer and RDI the index table, returning at +4Bh.
      c.add(r.bytes, 15);
      c.add({0x48, 0x89, 0x4C, 0x24, 0x20});  // mov [rsp+20h],rcx
      c.callTarget((Target)(void*)animateTarget);
      c.add({0x48, 0x8B, 0x4C, 0x24, 0x20});  // mov rcx,[rsp+20h]
      c.add({0x48, 0x8B, 0x59, 0x30});        // mov rbx,[rcx+30h]
      c.add({0x48, 0x8B, 0x79, 0x38});        // mov rdi,[rcx+38h]
      c.add({0x48, 0x8B, 0x71, 0x48});        // mov rsi,[rcx+48h]
      c.add({0x48, 0x89, 0xD9});              // mov rcx,rbx
      c.padTo(kPoseCallEnd - 5);
      const int32_t rel = (int32_t)(kTable[kPose].rva - (r.rva + kPoseCallEnd));
      c.add({0xE8});
      c.add((const uint8_t*)&rel, 4);
      c.add({0x48, 0x8B, 0x4C, 0x24, 0x20});  // mov rcx,[rsp+20h]
      c.callTarget(kTargets[i]);
      c.add({0x48, 0x83, 0xC4, 0x30, 0x5B, 0x5F, 0x5E, 0x41, 0x5E, 0x41, 0x5F, 0xC3});
      u.prologue = 11;
      u.codes.push_back(code(11, 2, 0x30 / 8 - 1));
      u.codes.push_back(code(7, 0, 3));
      u.codes.push_back(code(6, 0, 7));
      u.codes.push_back(code(5, 0, 6));
      u.codes.push_back(code(4, 0, 14));
      u.codes.push_back(code(2, 0, 15));
      break;
    }
  }
}

bool writable(uint8_t* at, size_t n) {
  DWORD old = 0;
  return VirtualProtect(at, n, PAGE_EXECUTE_READWRITE, &old) != 0;
}

// A thread parked at a routine's first byte returns here and ends.
DWORD WINAPI parkedStart(void*) { return 0; }
}  // namespace

const Routine* routines() { return kTable; }

uint64_t resultFor(int index, void* arg) {
  return ((uint64_t)(uintptr_t)arg * 31u) ^ (0xB0D90000ull + (uint64_t)index);
}

bool place(uint8_t* base) {
  const auto* dos = (const IMAGE_DOS_HEADER*)base;
  const auto* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  if (nt->OptionalHeader.SizeOfImage < kUnwindRva + 0x1000) return false;
  RUNTIME_FUNCTION* entries = (RUNTIME_FUNCTION*)(base + kUnwindRva);
  uint8_t* info = base + kUnwindRva + 0x200;
  if (!writable(base + kUnwindRva, 0x1000)) return false;
  for (int i = 0; i < kRoutines; ++i) {
    Code c;
    Unwind u{};
    build(i, c, u);
    uint8_t* at = base + kTable[i].rva;
    if (!writable(at, c.b.size())) return false;
    memcpy(at, c.b.data(), c.b.size());
    FlushInstructionCache(GetCurrentProcess(), at, c.b.size());
    const uint32_t infoRva = (uint32_t)(info - base);
    info[0] = 1;
    info[1] = u.prologue;
    info[2] = (uint8_t)u.codes.size();
    info[3] = 0;
    memcpy(info + 4, u.codes.data(), u.codes.size() * 2);
    entries[i] = {kTable[i].rva, kTable[i].rva + (DWORD)c.b.size(), infoRva};
    info += (4 + u.codes.size() * 2 + 3) & ~size_t(3);
    g_calls[i] = 0;
  }
  // Looked up by a binary search: in address order.
  std::sort(entries, entries + kRoutines,
            [](const RUNTIME_FUNCTION& a, const RUNTIME_FUNCTION& b) { return a.BeginAddress < b.BeginAddress; });
  if (g_base != base) RtlAddFunctionTable(entries, kRoutines, (DWORD64)(uintptr_t)base);
  g_base = base;
  // The ped object's vtable, its skeleton getter at 0xA8: mov rax,[rcx+200h]; ret.
  if (!writable(base + kPedVtableRva, 0x200)) return false;
  memset(base + kPedVtableRva, 0, 0x100);
  *(uint8_t**)(base + kPedVtableRva + 0xA8) = base + kSkeletonGetterRva;
  const uint8_t getter[] = {0x48, 0x8B, 0x81, (uint8_t)kSkeletonField, (uint8_t)(kSkeletonField >> 8), 0, 0, 0xC3};
  memcpy(base + kSkeletonGetterRva, getter, sizeof getter);
  FlushInstructionCache(GetCurrentProcess(), base + kSkeletonGetterRva, sizeof getter);
  const uint8_t types[3] = {kT1, kT2, kT3};
  const uint32_t at[3] = {kT1Rva, kT2Rva, kT3Rva};
  for (int i = 0; i < 3; ++i) {
    if (!writable(base + at[i], 1)) return false;
    base[at[i]] = types[i];
  }
  return true;
}

namespace {
// An object whose extension for a type is next: slot bytes 30, then the slot.
uint8_t* objectWith(uint8_t type, uint8_t slot, void* next) {
  auto* o = new uint8_t[256]();
  memset(o + 24 + 6 * type, 30, 6);
  o[24 + 6 * type + 1] = slot;
  *(void**)(o + (slot + 20) * 8) = next;
  return o;
}
}  // namespace

Body makeBody(uint32_t handle, const uint32_t* hashes, const float* values, uint32_t count) {
  auto* block = new uint8_t[0x80]();
  auto* entries = new uint8_t[12 * (count + 1)]();
  auto* vals = new float[count + 1]();
  for (uint32_t i = 0; i <= count; ++i) {
    // The last entry carries another tag: not a control.
    const uint32_t h = i < count ? hashes[i] : 0x12345678u, tag = i < count ? kTag : 0x1111u;
    const uint16_t index = (uint16_t)(count - i);  // values in reverse order
    memcpy(entries + 12 * i, &h, 4);
    memcpy(entries + 12 * i + 4, &tag, 4);
    memcpy(entries + 12 * i + 10, &index, 2);
    vals[index] = i < count ? values[i] : 9.0f;
  }
  *(uint8_t**)(block + 0x20) = entries;
  const uint32_t n = count + 1;
  memcpy(block + 0x50, &n, 4);
  *(float**)(block + 0x68) = vals;
  // D: the block at slot K, named by the byte at 192 + T3.
  auto* d = new uint8_t[256]();
  memset(d + 192, 255, 8);
  d[192 + kT3] = 3;
  *(uint8_t**)(d + 16 + 8 * 3) = block;
  auto* e2 = new uint8_t[64]();
  *(uint8_t**)(e2 + 24) = d;
  uint8_t* o = objectWith(kT2, 2, e2);
  auto* e1 = new uint8_t[64]();
  *(uint8_t**)(e1 + 8) = o;
  uint8_t* owner = objectWith(kT1, 1, e1);
  auto* r = new BodyRecord{handle, owner, {block, vals, n}, std::vector<int>(n, 0)};
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bodies.push_back(r);
  return r->body;
}

float control(const Body& b, uint32_t hash) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const int e = entryOf(b, hash);
  return e < 0 ? NAN : b.values[indexAt(b, e)];
}

int writes(const Body& b, uint32_t hash) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const BodyRecord* r = recordOf(b.block);
  const int e = r ? entryOf(b, hash) : -1;
  return e < 0 ? 0 : r->writes[e];
}

void fightControl(const Body& b, uint32_t hash, float value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (BodyRecord* r = recordOf(b.block)) r->fightHash = hash, r->fightValue = value;
}

void frame() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (BodyRecord* r : g_bodies) {
    if (!r->fightHash) continue;
    const int e = entryOf(r->body, r->fightHash);
    if (e >= 0) r->body.values[indexAt(r->body, e)] = r->fightValue;
  }
}

void faultControls(bool on) { g_fault = on; }

uint64_t run(int index, void* arg) {
  if (!g_base) return 0;
  return ((uint64_t(*)(void*))(g_base + kTable[index].rva))(arg);
}

int64_t calls(int index) { return g_calls[index].load(); }

uint8_t* placedBase() { return g_base; }

void* park(int index) {
  if (!g_base) return nullptr;
  HANDLE t = CreateThread(nullptr, 1 << 16, parkedStart, nullptr, CREATE_SUSPENDED, nullptr);
  if (!t) return nullptr;
  static uint8_t argument[0x80];
  static uint8_t exitCode[32];
  static bool made = false;
  if (!made) {
    // sub rsp,20h; xor ecx,ecx; movabs rax,ExitThread; call rax
    const uint8_t code[] = {0x48, 0x83, 0xEC, 0x20, 0x31, 0xC9, 0x48, 0xB8};
    memcpy(exitCode, code, sizeof code);
    const uint64_t v = (uint64_t)(uintptr_t)&ExitThread;
    memcpy(exitCode + 8, &v, 8);
    exitCode[16] = 0xFF, exitCode[17] = 0xD0;
    DWORD old = 0;
    VirtualProtect(exitCode, sizeof exitCode, PAGE_EXECUTE_READWRITE, &old);
    made = true;
  }
  alignas(16) CONTEXT ctx;
  memset(&ctx, 0, sizeof ctx);
  ctx.ContextFlags = CONTEXT_FULL;
  if (!GetThreadContext(t, &ctx)) {
    TerminateThread(t, 1);
    CloseHandle(t);
    return nullptr;
  }
  // On the thread's own stack, below where it would begin.
  uint8_t* top = (uint8_t*)(uintptr_t)((ctx.Rsp - 0x400) & ~uint64_t(15)) - 8;
  const uint64_t back = (uint64_t)(uintptr_t)exitCode;
  memcpy(top, &back, 8);
  ctx.Rsp = (DWORD64)(uintptr_t)top;  // 8 past a 16-byte boundary, as at a call
  ctx.Rip = (DWORD64)(uintptr_t)(g_base + kTable[index].rva);
  ctx.Rcx = (DWORD64)(uintptr_t)argument;
  if (!SetThreadContext(t, &ctx)) {
    TerminateThread(t, 1);
    CloseHandle(t);
    return nullptr;
  }
  return t;
}

void release(void* parked) {
  if (!parked) return;
  ResumeThread((HANDLE)parked);
  WaitForSingleObject((HANDLE)parked, 5000);
  CloseHandle((HANDLE)parked);
}

void dump(FILE* f) {
  if (!g_base) return;
  for (int i = 0; i < kRoutines; ++i) {
    fprintf(f, "bodyshape %s calls %lld first", kTable[i].name, (long long)g_calls[i].load());
    for (int k = 0; k < kTable[i].length; ++k) fprintf(f, " %02X", g_base[kTable[i].rva + k]);
    fprintf(f, "\n");
  }
  // The pose hook's stub page as the menu published it, and whether a copy
  // of the menu holds its handler.
  char text[40] = {};
  const DWORD n = GetEnvironmentVariableA("LUMICADE_POSE_HOOK", text, sizeof text);
  const uintptr_t page = n && n < sizeof text ? (uintptr_t)strtoull(text, nullptr, 16) : 0;
  MEMORY_BASIC_INFORMATION mbi{};
  if (page > 0xFFFF && VirtualQuery((const void*)page, &mbi, sizeof mbi) && mbi.State == MEM_COMMIT) {
    uint64_t handler = 0;
    memcpy(&handler, (const void*)(page + 16), 8);
    fprintf(f, "bodyshape pose stub %llx handler %s\n", (unsigned long long)page, handler ? "set" : "none");
  }
  dumpSkeletons(f);
}
}  // namespace tgbody
