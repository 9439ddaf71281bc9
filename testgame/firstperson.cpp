#include "testgame/firstperson.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace fpcam {
namespace {
constexpr uint32_t kEntry = 0x4224440;  // the caller around the call site
constexpr uint32_t kSite = 0x4224454;
constexpr uint32_t kOperand = 0x4224458;
constexpr uint32_t kUpdate = 0x0AA00F0;
constexpr uint32_t kVtable = 0x65B7D70;
constexpr uint32_t kSlot5Code = 0x42240E0;
constexpr int32_t kOperandValue = (int32_t)(kUpdate - (kSite + 8));  // FC87BC94

std::mutex mutex;
uint8_t* g_base = nullptr;
uint8_t* g_component = nullptr;
bool g_paused = false;
bool g_otherBytes = false;     // fp-bytes given before the code was placed
int32_t g_gameRequest = -1;    // fp-request given before the component existed
int64_t g_runs = 0;

// Two pages, the class pointer at the end of the first and the fields on the
// second (so that tests can take the fields away alone).
uint8_t* newComponent() {
  auto* pages = (uint8_t*)VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!pages) return nullptr;
  uint8_t* c = pages + 4096 - 0x40;
  const uint64_t vt = (uint64_t)(uintptr_t)(g_base + kVtable);
  memcpy(c, &vt, 8);
  const int32_t view = 0, request = g_gameRequest;
  memcpy(c + 0x98, &view, 4);
  memcpy(c + 0xA8, &request, 4);
  return c;
}

void put(uint32_t rva, const uint8_t* bytes, size_t n) {
  DWORD old = 0;
  VirtualProtect(g_base + rva, n, PAGE_EXECUTE_READWRITE, &old);
  memcpy(g_base + rva, bytes, n);
  FlushInstructionCache(GetCurrentProcess(), g_base + rva, n);
}
}  // namespace

bool place(uint8_t* base) {
  const auto* dos = (const IMAGE_DOS_HEADER*)base;
  const auto* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  if (nt->OptionalHeader.SizeOfImage <= kVtable + 0x100) return false;
  std::lock_guard<std::mutex> lock(mutex);
  g_base = base;
  // push rsi; sub rsp,20h; mov rsi,rcx; ... (the call site) ...; add rsp,20h; pop rsi; ret
  const uint8_t entry[] = {0x56, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x89, 0xCE};
  put(kEntry, entry, sizeof entry);
  uint8_t nops[kSite - kEntry - sizeof entry];
  memset(nops, 0x90, sizeof nops);
  put(kEntry + sizeof entry, nops, sizeof nops);
  uint8_t site[] = {0x48, 0x89, 0xF1, 0xE8, 0, 0, 0, 0, 0x48, 0x89, 0xF1, 0x48, 0x83, 0xC4, 0x20, 0x5E, 0xC3};
  memcpy(site + 4, &kOperandValue, 4);
  put(kSite, site, sizeof site);
  // The update: reads +0xA4 and the request, the view follows a request of 0
  // or more, then compares the view with 2.
  const uint8_t update[] = {
      0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x89, 0xCE, 0x8B, 0x89, 0xA4, 0x00, 0x00, 0x00,  // 0x0F0
      0x8B, 0x9E, 0xA8, 0x00, 0x00, 0x00,                                                              // 0x100
      0x85, 0xDB,                                                                                      // test ebx,ebx
      0x78, 0x06,                                                                                      // js +6
      0x89, 0x9E, 0x98, 0x00, 0x00, 0x00,                                                              // mov [rsi+98h],ebx
  };
  put(kUpdate, update, sizeof update);
  uint8_t pad[0x131 - 0x0F0 - sizeof update];
  memset(pad, 0x90, sizeof pad);
  put(kUpdate + sizeof update, pad, sizeof pad);
  const uint8_t tail[] = {0x83, 0xBE, 0x98, 0x00, 0x00, 0x00, 0x02, 0x0F, 0x94, 0xC0,  // cmp; sete al
                          0x48, 0x83, 0xC4, 0x20, 0x5B, 0x5F, 0x5E, 0xC3};
  put(0x0AA0131, tail, sizeof tail);
  // The class: slot 5 of the vtable points at a routine of the class.
  const uint8_t ret[] = {0xC3};
  put(kSlot5Code, ret, 1);
  uint64_t slots[8];
  for (int i = 0; i < 8; ++i) slots[i] = (uint64_t)(uintptr_t)(base + kSlot5Code);
  put(kVtable, (const uint8_t*)slots, sizeof slots);
  g_component = newComponent();
  g_runs = 0;
  if (g_otherBytes) {
    const int32_t op = kOperandValue + 0x10;
    put(kOperand, (const uint8_t*)&op, 4);
  }
  return g_component != nullptr;
}

void frame() {
  uint8_t* c;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!g_base || !g_component || g_paused) return;
    int32_t op;
    memcpy(&op, g_base + kOperand, 4);
    // Another mod's operand leads nowhere runnable here; the menu's stub is fine.
    if (g_base[kSite + 3] != 0xE8 || op == kOperandValue + 0x10) return;
    c = g_component;
    ++g_runs;
  }
  ((void (*)(void*))(g_base + kEntry))(c);
}

int configure(const std::string& key, const std::string& value) {
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 0);
  const bool ok = !value.empty() && *end == 0;
  if (key != "fp-pause" && key != "fp-replace" && key != "fp-bytes" && key != "fp-request") return 0;
  if (!ok) return -1;
  std::lock_guard<std::mutex> lock(mutex);
  if (!g_base) {  // before start-up: kept for place()
    if (key == "fp-pause") g_paused = n != 0;
    if (key == "fp-bytes") g_otherBytes = n != 0;
    if (key == "fp-request") g_gameRequest = (int32_t)n;
    return 1;
  }
  if (key == "fp-pause") {
    g_paused = n != 0;
  } else if (key == "fp-replace") {
    uint8_t* old = g_component;
    g_component = newComponent();
    if (old) memset(old, 0, 8);  // the old one is no camera component any more
  } else if (key == "fp-bytes") {
    const int32_t op = kOperandValue + 0x10;
    put(kOperand, (const uint8_t*)&op, 4);
  } else if (g_component) {
    const int32_t r = (int32_t)n;
    memcpy(g_component + 0xA8, &r, 4);
  }
  return 1;
}

uintptr_t component() { return (uintptr_t)g_component; }
int32_t view() {
  int32_t v = -1;
  if (g_component) memcpy(&v, g_component + 0x98, 4);
  return v;
}
int32_t request() {
  int32_t v = -1;
  if (g_component) memcpy(&v, g_component + 0xA8, 4);
  return v;
}
int32_t callOperand() {
  int32_t v = 0;
  if (g_base) memcpy(&v, g_base + kOperand, 4);
  return v;
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!g_base) return;
  put(kOperand, (const uint8_t*)&kOperandValue, 4);
  g_paused = g_otherBytes = false;
  g_gameRequest = -1;
  g_component = newComponent();
  g_runs = 0;
}

void dump(FILE* f) {
  if (!g_base) return;
  fprintf(f, "firstperson component %llX view %d request %d operand %08X runs %lld paused %d\n",
          (unsigned long long)component(), (int)view(), (int)request(), (unsigned)callOperand(), (long long)g_runs,
          g_paused ? 1 : 0);
}

}  // namespace fpcam
