// The forwarder's block and its x86-64 code.
#include "ui/forwarder.h"

#include <cstring>

namespace spooner {

namespace {
// mov rax, [imm64]
uint8_t* loadRax(uint8_t* p, uint64_t address) {
  *p++ = 0x48;
  *p++ = 0xA1;
  memcpy(p, &address, 8);
  return p + 8;
}
uint8_t* put(uint8_t* p, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) *p++ = b;
  return p;
}
}  // namespace

WndProcForwarder* makeWndProcForwarder() {
  void* mem = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  if (!mem) return nullptr;
  auto* f = new (mem) WndProcForwarder;
  f->handler.store(nullptr);
  f->previous = nullptr;
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  f->callWindowProc = user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "CallWindowProcW")) : nullptr;
  f->reserved = 0;
  const uint64_t base = reinterpret_cast<uint64_t>(mem);
  uint8_t* p = f->code;
  p = loadRax(p, base + 0);                  // the handler
  p = put(p, {0x48, 0x85, 0xC0});            // test rax, rax
  p = put(p, {0x74, 0x02});                  // jz +2
  p = put(p, {0xFF, 0xE0});                  // jmp rax: the handler with the procedure's own arguments
  p = put(p, {0x48, 0x83, 0xEC, 0x38});      // sub rsp, 38h
  p = put(p, {0x4C, 0x89, 0x4C, 0x24, 0x20});  // mov [rsp+20h], r9: lParam is the fifth argument
  p = put(p, {0x4D, 0x89, 0xC1});            // mov r9, r8
  p = put(p, {0x49, 0x89, 0xD0});            // mov r8, rdx
  p = put(p, {0x48, 0x89, 0xCA});            // mov rdx, rcx
  p = loadRax(p, base + 8);                  // the previous procedure
  p = put(p, {0x48, 0x89, 0xC1});            // mov rcx, rax
  p = loadRax(p, base + 16);                 // CallWindowProcW
  p = put(p, {0xFF, 0xD0});                  // call rax
  p = put(p, {0x48, 0x83, 0xC4, 0x38});      // add rsp, 38h
  p = put(p, {0xC3});                        // ret
  FlushInstructionCache(GetCurrentProcess(), mem, 4096);
  return f;
}

}  // namespace spooner
