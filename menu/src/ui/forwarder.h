// The window-procedure forwarder: a block of executable memory put in front
// of a window's procedure. It calls its handler when one is set and passes
// the message to the window's previous procedure otherwise. The block and
// the subclassing outlive the menu's module, so that a window never calls
// into unloaded code and a reloaded copy can plug its new handler in.
//
// The block counts the threads inside its handler (raised before the handler
// is read, lowered after it returned), so that an unload sees every thread
// that may still return into the module; a module reference left with the
// block is given back by the last of them on its way out.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace spooner {

constexpr size_t kForwarderCode = 320;
constexpr int kForwarderHolds = 4;
// Marks a block of this layout (older blocks left by earlier builds lack it).
constexpr uint32_t kForwarderLayout = 0x32464C57;

struct WndProcForwarder {
  std::atomic<WNDPROC> handler;  // none: pass every message on
  WNDPROC previous;              // the procedure the block was put in front of
  void* callWindowProc;          // CallWindowProcW of user32.dll
  std::atomic<int64_t> inside;   // threads between the count's raise and its lower
  uint8_t code[kForwarderCode];  // what the window's procedure slot points at
  uint32_t layout;               // kForwarderLayout
  uint32_t reserved;
  void* freeLibrary;             // FreeLibrary of kernel32.dll
  // Module references the last thread out gives back (FreeLibrary).
  std::atomic<HMODULE> holds[kForwarderHolds];
};
static_assert(offsetof(WndProcForwarder, previous) == 8, "forwarder layout");
static_assert(offsetof(WndProcForwarder, callWindowProc) == 16, "forwarder layout");
static_assert(offsetof(WndProcForwarder, inside) == 24, "forwarder layout");
static_assert(offsetof(WndProcForwarder, code) == 32, "forwarder layout");
static_assert(offsetof(WndProcForwarder, layout) == 352, "forwarder layout");
static_assert(offsetof(WndProcForwarder, freeLibrary) == 360, "forwarder layout");
static_assert(offsetof(WndProcForwarder, holds) == 368, "forwarder layout");
static_assert(sizeof(WndProcForwarder) <= 4096, "forwarder layout");

// A new block (4 KB, read-write-execute, never freed), its handler none;
// null when no executable memory was available.
WndProcForwarder* makeWndProcForwarder();

// The address the window's procedure slot gets.
inline LONG_PTR forwarderEntry(WndProcForwarder* f) { return reinterpret_cast<LONG_PTR>(f->code); }

// A block of this layout (one an older build made counts nothing and is
// better left passing everything on).
bool forwarderCurrent(const WndProcForwarder* f);

// Threads inside the block's handler now.
int64_t forwarderInside(const WndProcForwarder* f);

// After the handler was set to none: when threads are still inside it, takes
// a reference on the module that holds `inModule` and leaves it with the
// block, for the last of them to give back. 0 nothing was inside; 1 the
// reference is with the block; 2 no room for it: the module stays for good.
int holdModuleWhileInside(WndProcForwarder* f, const void* inModule);

}  // namespace spooner
