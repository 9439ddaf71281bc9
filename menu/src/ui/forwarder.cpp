// The forwarder's block and its x86-64 code.
#include "ui/forwarder.h"

#include <cstring>
#include <initializer_list>

namespace spooner {

namespace {
struct Emit {
  uint8_t* at;
  void bytes(std::initializer_list<uint8_t> b) {
    for (uint8_t x : b) *at++ = x;
  }
  void u32(uint32_t v) {
    memcpy(at, &v, 4);
    at += 4;
  }
  void u64(uint64_t v) {
    memcpy(at, &v, 8);
    at += 8;
  }
  // mov rax, imm64
  void raxIs(uint64_t v) {
    bytes({0x48, 0xB8});
    u64(v);
  }
  // A jump or call whose 8- or 32-bit distance is patched once its target is known.
  uint8_t* rel8(uint8_t op) {
    bytes({op, 0});
    return at - 1;
  }
  uint8_t* rel32(uint8_t op) {
    bytes({op});
    u32(0);
    return at - 4;
  }
  void land8(uint8_t* field) { *field = (uint8_t)(at - (field + 1)); }
  static void land32(uint8_t* field, const uint8_t* target) {
    const int32_t d = (int32_t)(target - (field + 4));
    memcpy(field, &d, 4);
  }
};
}  // namespace

WndProcForwarder* makeWndProcForwarder() {
  void* mem = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  if (!mem) return nullptr;
  auto* f = new (mem) WndProcForwarder;
  f->handler.store(nullptr);
  f->previous = nullptr;
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  f->callWindowProc = user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "CallWindowProcW")) : nullptr;
  f->inside.store(0);
  f->layout = kForwarderLayout;
  f->reserved = 0;
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  f->freeLibrary = kernel32 ? reinterpret_cast<void*>(GetProcAddress(kernel32, "FreeLibrary")) : nullptr;
  for (auto& h : f->holds) h.store(nullptr);
  const uint64_t base = reinterpret_cast<uint64_t>(mem);
  Emit e{f->code};
  // The procedure: (window, message, wParam, lParam) in rcx, rdx, r8, r9.
  e.bytes({0x48, 0x83, 0xEC, 0x38});        // sub rsp, 38h
  e.bytes({0x48, 0x89, 0x4C, 0x24, 0x40});  // mov [rsp+40h], rcx: the four arguments in their home slots
  e.bytes({0x48, 0x89, 0x54, 0x24, 0x48});  // mov [rsp+48h], rdx
  e.bytes({0x4C, 0x89, 0x44, 0x24, 0x50});  // mov [rsp+50h], r8
  e.bytes({0x4C, 0x89, 0x4C, 0x24, 0x58});  // mov [rsp+58h], r9
  e.raxIs(base);
  e.bytes({0xF0, 0x48, 0xFF, 0x40, 0x18});  // lock inc qword [rax+24]: counted in before the handler is read
  e.bytes({0x48, 0x8B, 0x00});              // mov rax, [rax]: the handler
  e.bytes({0x48, 0x85, 0xC0});              // test rax, rax
  uint8_t* toPass = e.rel8(0x74);           // jz pass
  e.bytes({0xFF, 0xD0});                    // call rax: the handler with the procedure's own arguments
  e.bytes({0x48, 0x89, 0x44, 0x24, 0x28});  // mov [rsp+28h], rax
  uint8_t* outFromHandler = e.rel32(0xE8);  // call out
  e.bytes({0x48, 0x8B, 0x44, 0x24, 0x28});  // mov rax, [rsp+28h]
  e.bytes({0x48, 0x83, 0xC4, 0x38});        // add rsp, 38h
  e.bytes({0xC3});                          // ret
  e.land8(toPass);
  // pass: CallWindowProcW(previous, window, message, wParam, lParam), counted out first.
  uint8_t* outFromPass = e.rel32(0xE8);     // call out
  e.bytes({0x48, 0x8B, 0x44, 0x24, 0x58});  // mov rax, [rsp+58h]
  e.bytes({0x48, 0x89, 0x44, 0x24, 0x20});  // mov [rsp+20h], rax: lParam is the fifth argument
  e.bytes({0x4C, 0x8B, 0x4C, 0x24, 0x50});  // mov r9, [rsp+50h]
  e.bytes({0x4C, 0x8B, 0x44, 0x24, 0x48});  // mov r8, [rsp+48h]
  e.bytes({0x48, 0x8B, 0x54, 0x24, 0x40});  // mov rdx, [rsp+40h]
  e.raxIs(base);
  e.bytes({0x48, 0x8B, 0x48, 0x08});        // mov rcx, [rax+8]: the previous procedure
  e.bytes({0xFF, 0x50, 0x10});              // call [rax+16]: CallWindowProcW
  e.bytes({0x48, 0x83, 0xC4, 0x38});        // add rsp, 38h
  e.bytes({0xC3});                          // ret
  // out: counts this thread out; the last one out gives back what the block holds.
  const uint8_t* out = e.at;
  Emit::land32(outFromHandler, out);
  Emit::land32(outFromPass, out);
  e.bytes({0x48, 0x83, 0xEC, 0x28});        // sub rsp, 28h
  e.raxIs(base);
  e.bytes({0xF0, 0x48, 0xFF, 0x48, 0x18});  // lock dec qword [rax+24]
  uint8_t* toDone = e.rel8(0x75);           // jnz done
  for (int i = 0; i < kForwarderHolds; ++i) {
    const uint32_t slot = (uint32_t)(offsetof(WndProcForwarder, holds) + 8 * (size_t)i);
    e.bytes({0x31, 0xC9});                  // xor ecx, ecx
    e.bytes({0x48, 0x87, 0x88});            // xchg rcx, [rax+slot]: taken once, by one thread
    e.u32(slot);
    e.bytes({0x48, 0x85, 0xC9});            // test rcx, rcx
    uint8_t* toNext = e.rel8(0x74);         // jz next
    e.bytes({0xFF, 0x90});                  // call [rax+freeLibrary]
    e.u32((uint32_t)offsetof(WndProcForwarder, freeLibrary));
    e.raxIs(base);
    e.land8(toNext);
  }
  e.land8(toDone);
  e.bytes({0x48, 0x83, 0xC4, 0x28});        // add rsp, 28h
  e.bytes({0xC3});                          // ret
  FlushInstructionCache(GetCurrentProcess(), mem, 4096);
  return f;
}

bool forwarderCurrent(const WndProcForwarder* f) { return f && f->layout == kForwarderLayout; }

int64_t forwarderInside(const WndProcForwarder* f) { return f ? f->inside.load() : 0; }

int holdModuleWhileInside(WndProcForwarder* f, const void* inModule) {
  if (!f || f->inside.load() == 0) return 0;
  HMODULE m = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(inModule), &m) || !m)
    return 0;
  if (f->freeLibrary) {
    for (auto& slot : f->holds) {
      HMODULE empty = nullptr;
      if (!slot.compare_exchange_strong(empty, m)) continue;
      // The last thread may have left before the reference was there to see.
      HMODULE mine = m;
      if (f->inside.load() == 0 && slot.compare_exchange_strong(mine, nullptr)) {
        FreeLibrary(m);
        return 0;
      }
      return 1;
    }
  }
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     static_cast<LPCWSTR>(inModule), &m);
  FreeLibrary(m);
  return 2;
}

}  // namespace spooner
