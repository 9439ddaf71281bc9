// The window-procedure forwarder: a block of executable memory put in front
// of a window's procedure. It calls its handler when one is set and passes
// the message to the window's previous procedure otherwise. The block and
// the subclassing outlive the menu's module, so that a window never calls
// into unloaded code and a reloaded copy can plug its new handler in.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace spooner {

struct WndProcForwarder {
  std::atomic<WNDPROC> handler;  // none: pass every message on
  WNDPROC previous;              // the procedure the block was put in front of
  void* callWindowProc;          // CallWindowProcW of user32.dll
  uint64_t reserved;
  uint8_t code[65];              // what the window's procedure slot points at
};
static_assert(offsetof(WndProcForwarder, previous) == 8, "forwarder layout");
static_assert(offsetof(WndProcForwarder, callWindowProc) == 16, "forwarder layout");
static_assert(offsetof(WndProcForwarder, code) == 32, "forwarder layout");

// A new block (4 KB, read-write-execute, never freed), its handler none;
// null when no executable memory was available.
WndProcForwarder* makeWndProcForwarder();

// The address the window's procedure slot gets.
inline LONG_PTR forwarderEntry(WndProcForwarder* f) { return reinterpret_cast<LONG_PTR>(f->code); }

}  // namespace spooner
