// Binding Body Shape to build 1.0.2.1 and placing its three game hooks: a
// jump at the routine's start into a stub page that runs the routine, then
// the handler it holds. Stubs and patches stay for the life of the process.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "body/pose.h"
#include "body/shapehooks.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "weapons/ammo.h"
#include "weapons/gameimage.h"

namespace bodyshape {

const Signature kSignatures[kSignatureCount] = {
    {0x04D9FA40, 16, {0x48, 0x83, 0xEC, 0x28, 0xE8, 0x17, 0x00, 0x00, 0x00, 0x48, 0x85, 0xC0, 0x74, 0x09, 0x48, 0x8B}},
    {0x04F95310, 16, {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x58}},
    {0x000746E0, 16, {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x38}},
    {0x04DA4DB0, 16, {0x56, 0x57, 0x48, 0x83, 0xEC, 0x28, 0x8B, 0x81, 0xD4, 0x01, 0x00, 0x00, 0x85, 0xC0, 0x7E, 0x4A}},
    {0x04FB4F10, 16, {0x56, 0x57, 0x48, 0x83, 0xEC, 0x68, 0xC5, 0xF8, 0x29, 0x74, 0x24, 0x50, 0x41, 0x83, 0xF8, 0xFF}},
    {0x05129280, 16, {0x56, 0x57, 0x48, 0x81, 0xEC, 0x98, 0x00, 0x00, 0x00, 0xC5, 0x78, 0x29, 0x8C, 0x24, 0x80, 0x00}},
    {0x04DA5740, 19, {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x55, 0x53, 0x48, 0x81, 0xEC, 0x28, 0x01,
                      0x00, 0x00}},
    {0x048ADB00, 16, {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x38}},
    {0x048AB3F0, 15, {0x41, 0x57, 0x41, 0x56, 0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x30, 0x48, 0x8B, 0x41, 0x40}},
};

namespace {
constexpr uint32_t kStamp = 0x6AF783D4, kImageSize = 0x0B06D000;
constexpr int kWriteTries = 20, kWaitSleeps = 2000;

HookRecord g_hooks[kHookCount] = {
    {"pose", "LUMICADE_POSE_HOOK", {'L', 'M', 'C', 'P', 'O', 'S', 'E', '1'}, &kSignatures[kSigPose], nullptr},
    {"copy job", "LUMICADE_COPY_HOOK", {'L', 'M', 'C', 'C', 'O', 'P', 'Y', '2'}, &kSignatures[kSigCopyJob], nullptr},
    {"pose job", "LUMICADE_POSEJOB_HOOK", {'L', 'M', 'C', 'P', 'J', 'O', 'B', '3'}, &kSignatures[kSigPoseJob],
     nullptr},
};

enum BindState { kNotTried, kFailed, kBound };
BindState g_bind = kNotTried;
std::string g_lock, g_pose;

// The stub's code at offset 88; its displacements reach the fields above it.
const uint8_t kStubCode[stub::kCodeEnd - stub::kCode] = {
    0x53,                                      // push rbx
    0x56,                                      // push rsi
    0x48, 0x83, 0xEC, 0x28,                    // sub rsp, 28h
    0x48, 0x89, 0xCB,                          // mov rbx, rcx
    0xFF, 0x15, 0xD1, 0xFF, 0xFF, 0xFF,        // call [trampoline]
    0x48, 0x89, 0xC6,                          // mov rsi, rax
    0xF0, 0xFF, 0x05, 0xA7, 0xFF, 0xFF, 0xFF,  // lock inc dword [in flight]
    0x48, 0x8B, 0x05, 0x98, 0xFF, 0xFF, 0xFF,  // mov rax, [handler]
    0x48, 0x85, 0xC0,                          // test rax, rax
    0x74, 0x05,                                // jz past the call
    0x48, 0x89, 0xD9,                          // mov rcx, rbx
    0xFF, 0xD0,                                // call rax
    0xF0, 0xFF, 0x0D, 0x8F, 0xFF, 0xFF, 0xFF,  // lock dec dword [in flight]
    0x48, 0x89, 0xF0,                          // mov rax, rsi
    0x48, 0x83, 0xC4, 0x28,                    // add rsp, 28h
    0x5E,                                      // pop rsi
    0x5B,                                      // pop rbx
    0xC3,                                      // ret
};
// Version 1, a 6-byte prologue, 3 codes: alloc 40 at 6, push rsi at 2, push rbx at 1.
const uint8_t kStubUnwind[12] = {0x01, 0x06, 0x03, 0x00, 0x06, 0x42, 0x02, 0x60, 0x01, 0x30, 0x00, 0x00};

// The stub's first 248 bytes into out, for a page at the address given.
void layStub(uint8_t* out, uintptr_t page, uintptr_t routine, const uint8_t* first, size_t length, const char* tag) {
  memset(out, 0, stub::kRead);
  memcpy(out + stub::kTag, tag, 8);
  const uint64_t at = routine;
  memcpy(out + stub::kRoutine, &at, 8);
  memcpy(out + stub::kFirstBytes, first, length);
  memcpy(out + stub::kTrampoline, first, length);
  const uint8_t jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
  memcpy(out + stub::kTrampoline + length, jump, 6);
  const uint64_t back = routine + length;
  memcpy(out + stub::kTrampoline + length + 6, &back, 8);
  const uint64_t trampoline = page + stub::kTrampoline;
  memcpy(out + stub::kTrampolinePtr, &trampoline, 8);
  const uint32_t entry[3] = {(uint32_t)stub::kCode, (uint32_t)stub::kCodeEnd, (uint32_t)stub::kUnwindInfo};
  memcpy(out + stub::kUnwindEntry, entry, sizeof entry);
  memcpy(out + stub::kUnwindInfo, kStubUnwind, sizeof kStubUnwind);
  memcpy(out + stub::kCode, kStubCode, sizeof kStubCode);
}

bool readable(const void* at, size_t n) {
  MEMORY_BASIC_INFORMATION mbi{};
  if (!VirtualQuery(at, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT) return false;
  if (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  return (uintptr_t)at + n <= (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
}

// The jump written at the routine's start: to the stub's code, then filler.
void patchFor(const uint8_t* page, size_t length, uint8_t* out) {
  const uint8_t jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
  memcpy(out, jump, 6);
  const uint64_t to = (uint64_t)(uintptr_t)(page + stub::kCode);
  memcpy(out + 6, &to, 8);
  for (size_t i = 14; i < length; ++i) out[i] = 0x90;
}

// The gate's code for a page: counts in, calls the handler, counts out; the
// last one out calls FreeLibrary on each module held. Its length, or 0.
size_t layGateCode(uint8_t* out, uintptr_t page) {
  uint8_t* at = out;
  auto bytes = [&](std::initializer_list<uint8_t> b) {
    for (uint8_t x : b) *at++ = x;
  };
  auto u32 = [&](uint32_t v) {
    memcpy(at, &v, 4);
    at += 4;
  };
  auto raxIsPage = [&] {
    bytes({0x48, 0xB8});  // mov rax, page
    memcpy(at, &page, 8);
    at += 8;
  };
  bytes({0x48, 0x83, 0xEC, 0x28});        // sub rsp, 28h
  bytes({0x48, 0x89, 0x4C, 0x24, 0x30});  // mov [rsp+30h], rcx
  raxIsPage();
  bytes({0xF0, 0x48, 0xFF, 0x80});        // lock inc qword [rax+inside]
  u32((uint32_t)stub::kGateInside);
  bytes({0x48, 0x8B, 0x80});              // mov rax, [rax+handler]
  u32((uint32_t)stub::kGateHandler);
  bytes({0x48, 0x85, 0xC0});              // test rax, rax
  bytes({0x74, 0x07});                    // jz out
  bytes({0x48, 0x8B, 0x4C, 0x24, 0x30});  // mov rcx, [rsp+30h]
  bytes({0xFF, 0xD0});                    // call rax
  raxIsPage();                            // out:
  bytes({0xF0, 0x48, 0xFF, 0x88});        // lock dec qword [rax+inside]
  u32((uint32_t)stub::kGateInside);
  uint8_t* toDone = at + 1;
  bytes({0x75, 0x00});                    // jnz done
  for (size_t i = 0; i < stub::kGateHoldCount; ++i) {
    bytes({0x31, 0xC9});                  // xor ecx, ecx
    bytes({0x48, 0x87, 0x88});            // xchg rcx, [rax+hold]
    u32((uint32_t)(stub::kGateHolds + 8 * i));
    bytes({0x48, 0x85, 0xC9});            // test rcx, rcx
    bytes({0x74, 0x10});                  // jz next
    bytes({0xFF, 0x90});                  // call [rax+FreeLibrary]
    u32((uint32_t)stub::kGateFree);
    raxIsPage();                          // next:
  }
  *toDone = (uint8_t)(at - (toDone + 1));  // done:
  bytes({0x48, 0x83, 0xC4, 0x28});        // add rsp, 28h
  bytes({0xC3});                          // ret
  return (size_t)(at - out);
}

// The gate of a stub page, laid out when the page has none yet; false when
// the place holds something else (the handler then goes in directly).
bool gateReady(uint8_t* page) {
  static const char kGateTag[8] = {'L', 'M', 'C', 'G', 'A', 'T', 'E', '1'};
  uint8_t code[stub::kGateEnd - stub::kGateCode];
  const size_t n = layGateCode(code, (uintptr_t)page);
  if (!memcmp(page + stub::kGate, kGateTag, 8)) return !memcmp(page + stub::kGateCode, code, n);
  for (size_t i = stub::kGate; i < stub::kGateEnd; ++i)
    if (page[i]) return false;
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const uint64_t freeLibrary = (uint64_t)(uintptr_t)(kernel32 ? GetProcAddress(kernel32, "FreeLibrary") : nullptr);
  if (!freeLibrary) return false;
  memcpy(page + stub::kGateFree, &freeLibrary, 8);
  memcpy(page + stub::kGateCode, code, n);
  const uint32_t entry[3] = {(uint32_t)stub::kGateCode, (uint32_t)(stub::kGateCode + n),
                             (uint32_t)stub::kGateUnwindInfo};
  memcpy(page + stub::kGateUnwindEntry, entry, sizeof entry);
  const uint8_t unwind[8] = {0x01, 0x04, 0x01, 0x00, 0x04, 0x42, 0x00, 0x00};  // alloc 40 at 4
  memcpy(page + stub::kGateUnwindInfo, unwind, sizeof unwind);
  FlushInstructionCache(GetCurrentProcess(), page + stub::kGate, stub::kGateEnd - stub::kGate);
  RtlAddFunctionTable((PRUNTIME_FUNCTION)(page + stub::kGateUnwindEntry), 1, (DWORD64)(uintptr_t)page);
  __atomic_store_n((uint64_t*)(page + stub::kGate), *(const uint64_t*)kGateTag, __ATOMIC_RELEASE);
  return true;
}

// After the handler was cleared, a call still inside keeps the handler's
// module loaded: a reference for the last one out to give back.
bool holdModuleForCallsInside(uint8_t* page, uintptr_t handler) {
  auto* inside = (volatile LONG64*)(page + stub::kGateInside);
  if (!handler || InterlockedCompareExchange64(inside, 0, 0) <= 0) return false;
  HMODULE m = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)handler, &m) || !m) return false;
  for (size_t i = 0; i < stub::kGateHoldCount; ++i) {
    auto* slot = (volatile LONG64*)(page + stub::kGateHolds + 8 * i);
    if (InterlockedCompareExchange64(slot, (LONG64)(uintptr_t)m, 0) != 0) continue;
    // The last call may have left before the reference was there to see.
    if (InterlockedCompareExchange64(inside, 0, 0) <= 0 &&
        InterlockedCompareExchange64(slot, 0, (LONG64)(uintptr_t)m) == (LONG64)(uintptr_t)m) {
      FreeLibrary(m);
      return false;
    }
    return true;
  }
  FreeLibrary(m);  // every hold taken: the wait below is all there is
  return false;
}

int32_t& inFlight(uint8_t* page) { return *(int32_t*)(page + stub::kInFlight); }
int32_t patched(const uint8_t* page) { return *(volatile const int32_t*)(page + stub::kPatched); }
void clearHandler(uint8_t* page) { InterlockedExchange64((volatile LONG64*)(page + stub::kHandler), 0); }
}  // namespace

HookRecord& hookRecord(int index) { return g_hooks[index]; }
bool isBound() { return g_bind == kBound; }
const std::string& lockReason() { return g_lock; }
const std::string& poseReason() { return g_pose; }
void setPoseReason(const std::string& reason) { g_pose = reason; }
uintptr_t imageBase() { return gameimage::base(); }

bool checkSignature(const Signature& s) {
  const uintptr_t base = imageBase();
  uint8_t have[sizeof s.bytes];
  if (!base || !ammo::guardedCopy((const void*)(base + s.rva), have, s.length)) return false;
  return memcmp(have, s.bytes, s.length) == 0;
}

bool bind() {
  if (g_bind != kNotTried) return g_bind == kBound;
  g_bind = kFailed;
  const uintptr_t base = imageBase();
  const uintptr_t header = gameimage::header();
  int32_t pe = 0;
  uint32_t stamp = 0, size = 0;
  if (!base || !header || !ammo::guardedCopy((const void*)(header + 0x3C), &pe, 4) || pe < 64 || pe > 4096 ||
      !ammo::guardedCopy((const void*)(header + pe + 8), &stamp, 4) ||
      !ammo::guardedCopy((const void*)(header + pe + 80), &size, 4)) {
    g_lock = "the game image can't be read";
    return false;
  }
  if (stamp != kStamp || size != kImageSize) {
    g_lock = "needs game build 1.0.2.1";
    return false;
  }
  for (int i : {kSigBodyOwner, kSigSetControl})
    if (!checkSignature(kSignatures[i])) {
      g_lock = "the game's body-shape routines aren't where 1.0.2.1 has them";
      util::log("bodyshape: locked: the bytes at RVA %08X don't match", (unsigned)kSignatures[i].rva);
      return false;
    }
  g_pose.clear();
  for (int i : {kSigFindBone, kSigRecompute, kSigBonePosition, kSigBoneRotation})
    if (!checkSignature(kSignatures[i])) {
      g_pose = "the game's skeleton routines aren't where 1.0.2.1 has them";
      util::log("bodyshape: face, fit, bounce and standing locked: the bytes at RVA %08X don't match",
                (unsigned)kSignatures[i].rva);
      break;
    }
  g_lock.clear();
  g_bind = kBound;
  util::log("bodyshape: bound (image %llX)%s", (unsigned long long)base, g_pose.empty() ? "" : "; pose features off");
  return true;
}

uint8_t* findPublishedStub(const HookRecord& r) {
  char text[40] = {};
  const DWORD n = GetEnvironmentVariableA(r.variable, text, sizeof text);
  if (!n || n >= sizeof text) return nullptr;
  const uintptr_t at = (uintptr_t)std::strtoull(text, nullptr, 16);
  if (at <= 0xFFFF || !readable((const void*)at, stub::kRead)) return nullptr;
  // Only a page that runs as a stub does: execute-read-write, and laid out
  // as this copy would lay it out for the routine (the live fields aside).
  MEMORY_BASIC_INFORMATION mbi{};
  if (!VirtualQuery((const void*)at, &mbi, sizeof mbi) || mbi.Protect != PAGE_EXECUTE_READWRITE) return nullptr;
  uint8_t head[stub::kRead], want[stub::kRead];
  if (!ammo::guardedCopy((const void*)at, head, sizeof head)) return nullptr;
  const uintptr_t routine = imageBase() + r.routine->rva;
  layStub(want, at, routine, r.routine->bytes, r.routine->length, r.tag);
  memcpy(want + stub::kHandler, head + stub::kHandler, stub::kFirstBytes - stub::kHandler);
  if (memcmp(head, want, sizeof head)) return nullptr;
  return (uint8_t*)at;
}

void buildStub(uint8_t* page, uintptr_t routine, size_t length, const char* tag) {
  layStub(page, (uintptr_t)page, routine, (const uint8_t*)routine, length, tag);
}

int writeCodeSuspended(uint8_t* address, const uint8_t* bytes, size_t length) {
  return hookapi::codeWrite(address, bytes, (int)length);
}

std::string installHook(int index) {
  HookRecord& r = g_hooks[index];
  const size_t length = r.routine->length;
  uint8_t* routine = (uint8_t*)(imageBase() + r.routine->rva);
  if (!r.stub) r.stub = findPublishedStub(r);
  if (r.stub && patched(r.stub)) {
    uint8_t want[sizeof r.routine->bytes], have[sizeof r.routine->bytes];
    patchFor(r.stub, length, want);
    if (ammo::guardedCopy(routine, have, length) && !memcmp(have, want, length)) return "";
    return std::string("the game's ") + r.name + " routine was changed by something else";
  }
  if (!checkSignature(*r.routine))
    return std::string("the game's ") + r.name + " routine isn't what 1.0.2.1 has (another mod may hook it)";
  if (!r.stub) {
    auto* page = (uint8_t*)VirtualAlloc(nullptr, stub::kSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    if (!page) return "no memory for the stub";
    buildStub(page, (uintptr_t)routine, length, r.tag);
    FlushInstructionCache(GetCurrentProcess(), page, stub::kSize);
    if (!RtlAddFunctionTable((PRUNTIME_FUNCTION)(page + stub::kUnwindEntry), 1, (DWORD64)(uintptr_t)page))
      util::log("bodyshape: %s stub: unwind data not registered (continuing)", r.name);
    char text[40];
    std::snprintf(text, sizeof text, "%llx", (unsigned long long)(uintptr_t)page);
    SetEnvironmentVariableA(r.variable, text);
    r.stub = page;
  }
  uint8_t patch[sizeof r.routine->bytes];
  patchFor(r.stub, length, patch);
  int result = -2;
  for (int i = 0; i < kWriteTries && (result == -2 || result == -4); ++i)
    result = writeCodeSuspended(routine, patch, length);
  if (result == -1) return "could not list the game's threads";
  if (result == -2) return "a game thread stayed inside the routine";
  if (result == -4) return "a game thread could not be held for the write";
  if (result == -6) return "needs a newer Torvalen.dll (it writes the game's code with its threads held)";
  if (result < 0) return "the game's code can't be changed";
  InterlockedExchange((volatile LONG*)(r.stub + stub::kPatched), 1);
  util::log("bodyshape: %s hook in place at %p (stub %p, %d threads held for the write)", r.name, (void*)routine,
            (void*)(r.stub + stub::kCode), result);
  return "";
}

void setHandler(int index, void (*handler)(void*)) {
  uint8_t* page = g_hooks[index].stub;
  if (!page || !patched(page)) return;
  if (!handler) {
    clearHandler(page);
    return;
  }
  if (!gateReady(page)) {
    InterlockedExchange64((volatile LONG64*)(page + stub::kHandler), (LONG64)(uintptr_t)handler);
    return;
  }
  InterlockedExchange64((volatile LONG64*)(page + stub::kGateHandler), (LONG64)(uintptr_t)handler);
  InterlockedExchange64((volatile LONG64*)(page + stub::kHandler), (LONG64)(uintptr_t)(page + stub::kGateCode));
}

int64_t callsInside(int index) {
  const uint8_t* page = g_hooks[index].stub;
  return page ? __atomic_load_n((const int64_t*)(page + stub::kGateInside), __ATOMIC_ACQUIRE) : 0;
}

bool moduleHeld(int index) {
  const uint8_t* page = g_hooks[index].stub;
  if (!page) return false;
  for (size_t i = 0; i < stub::kGateHoldCount; ++i)
    if (__atomic_load_n((const uint64_t*)(page + stub::kGateHolds + 8 * i), __ATOMIC_ACQUIRE)) return true;
  return false;
}

void releaseHooks(bool wait) {
  for (HookRecord& r : g_hooks) {
    if (!r.stub) r.stub = findPublishedStub(r);
    if (!r.stub) continue;
    clearHandler(r.stub);
    const uintptr_t handler =
        (uintptr_t)InterlockedExchange64((volatile LONG64*)(r.stub + stub::kGateHandler), 0);
    if (wait && holdModuleForCallsInside(r.stub, handler))
      util::log("bodyshape: a game thread is still inside the %s handler; the menu stays loaded until it has left",
                r.name);
  }
  if (!wait) return;
  for (HookRecord& r : g_hooks) {
    if (!r.stub) continue;
    for (int i = 0; i < kWaitSleeps && InterlockedCompareExchange((volatile LONG*)&inFlight(r.stub), 0, 0) > 0; ++i)
      Sleep(1);
  }
}

void shutdown(bool processEnding) {
  clearPlans();
  clearStanding();
  if (g_bind == kBound) releaseHooks(!processEnding);
}

void resetHooksForTests() {
  for (HookRecord& r : g_hooks) r.stub = nullptr;
  g_bind = kNotTried;
  g_lock.clear();
  g_pose.clear();
}

}  // namespace bodyshape
