// XInput exports, each forwarded to the system's xinput1_4.dll.
#include <windows.h>

#include "loader.h"

// Stands in for the system's XInput library by passing calls on through a table of function
// pointers. The first call to an export runs the one-time binding, which loads the system's copy
// and looks up its entry points; later calls only read the table. A slot stays null when the
// library or that entry point could not be found, and the export then answers as if no controller
// were connected, or does nothing if it returns no value.
extern HMODULE g_loaderModule;

namespace {

constexpr DWORD kNotConnected = ERROR_DEVICE_NOT_CONNECTED;  // 1167

using FnEnable = void(WINAPI*)(BOOL);
using FnGetAudioDeviceIds = DWORD(WINAPI*)(DWORD, LPWSTR, UINT*, LPWSTR, UINT*);
using FnGetBatteryInformation = DWORD(WINAPI*)(DWORD, BYTE, void*);
using FnGetCapabilities = DWORD(WINAPI*)(DWORD, DWORD, void*);
using FnGetKeystroke = DWORD(WINAPI*)(DWORD, DWORD, void*);
using FnGetState = DWORD(WINAPI*)(DWORD, void*);
using FnSetState = DWORD(WINAPI*)(DWORD, void*);
using FnUintPtr = DWORD(WINAPI*)(DWORD, void*);
using FnUintUintPtr = DWORD(WINAPI*)(DWORD, DWORD, void*);
using FnUint = DWORD(WINAPI*)(DWORD);
using FnUint3Ptr = DWORD(WINAPI*)(DWORD, DWORD, DWORD, void*);

// One slot for each forwarded export; ord100 to ord108 are looked up by number, the others by
// name.
struct Binding {
  FnEnable enable;
  FnGetAudioDeviceIds getAudioDeviceIds;
  FnGetBatteryInformation getBatteryInformation;
  FnGetCapabilities getCapabilities;
  FnGetKeystroke getKeystroke;
  FnGetState getState;
  FnSetState setState;
  FnUintPtr ord100;
  FnUintUintPtr ord101;
  FnUint ord102;
  FnUint ord103;
  FnUintPtr ord104;
  FnUint3Ptr ord108;
};

// Zeroed at start, so a binding that gives up early leaves null slots, which the exports check
// for. Written only inside bindOnce.
Binding g_bound{};
INIT_ONCE g_bindOnce = INIT_ONCE_STATIC_INIT;

template <typename Fn>
void bind(HMODULE lib, LPCSTR nameOrOrdinal, Fn& slot) {
  // A missing export gives null here, which is kept as the mark for "not available" and affects
  // that one slot only.
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, nameOrOrdinal)));
}

#ifdef TORVALEN_LOADER_TEST_SEAM
// Test variant only: the "system" library's full path from the environment.
bool testLibraryPath(wchar_t (&path)[MAX_PATH]) {
  // When the buffer is too small the call returns the size it needs, so a result of MAX_PATH or
  // more means the path was not written.
  DWORD n = GetEnvironmentVariableW(L"TORVALEN_LOADER_SYSTEM_XINPUT", path, MAX_PATH);
  return n != 0 && n < MAX_PATH;
}
#endif

bool systemLibraryPath(wchar_t (&path)[MAX_PATH]) {
#ifdef TORVALEN_LOADER_TEST_SEAM
  // An unset or overlong variable falls through to the normal system folder.
  if (testLibraryPath(path)) return true;
#endif
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // The appended name takes 14 characters plus the terminator: 244 + 14 + 1 = 259, which fits in
  // 260. The same test catches a folder too long for the buffer, where n is the size needed.
  if (n == 0 || n > 244) return false;
  lstrcatW(path, L"\\xinput1_4.dll");
  return true;
}

// Returns TRUE on failure as well: FALSE would leave the one-time block open and repeat the load
// attempt on every later XInput call.
BOOL CALLBACK bindOnce(PINIT_ONCE, PVOID, PVOID*) {
  wchar_t path[MAX_PATH];
  if (!systemLibraryPath(path)) return TRUE;
  // Never through the normal search order: that would find this library again.
  HMODULE lib = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Getting this module back would make each export call itself without end. The library is never
  // freed after this point, so the stored pointers stay valid.
  if (!lib || lib == g_loaderModule) return TRUE;

  Binding b{};
  bind(lib, "XInputEnable", b.enable);
  bind(lib, "XInputGetAudioDeviceIds", b.getAudioDeviceIds);
  bind(lib, "XInputGetBatteryInformation", b.getBatteryInformation);
  bind(lib, "XInputGetCapabilities", b.getCapabilities);
  bind(lib, "XInputGetKeystroke", b.getKeystroke);
  bind(lib, "XInputGetState", b.getState);
  bind(lib, "XInputSetState", b.setState);
  // These entry points are requested by number: MAKEINTRESOURCEA puts the ordinal where the name
  // pointer would go.
  bind(lib, MAKEINTRESOURCEA(100), b.ord100);
  bind(lib, MAKEINTRESOURCEA(101), b.ord101);
  bind(lib, MAKEINTRESOURCEA(102), b.ord102);
  bind(lib, MAKEINTRESOURCEA(103), b.ord103);
  bind(lib, MAKEINTRESOURCEA(104), b.ord104);
  bind(lib, MAKEINTRESOURCEA(108), b.ord108);
  g_bound = b;
  return TRUE;
}

// Every export gets its pointer through here, so none can read the table before the binding has
// finished.
const Binding& bound() {
  loader::bindSystem();
  return g_bound;
}

}  // namespace

namespace loader {

// Threads that arrive during the first call wait until bindOnce is done; afterwards this returns
// at once.
void bindSystem() { InitOnceExecuteOnce(&g_bindOnce, bindOnce, nullptr, nullptr); }

}  // namespace loader

extern "C" {

DWORD WINAPI XInputGetState(DWORD user, void* state) {
  auto fn = bound().getState;
  return fn ? fn(user, state) : kNotConnected;
}

DWORD WINAPI XInputSetState(DWORD user, void* vibration) {
  auto fn = bound().setState;
  return fn ? fn(user, vibration) : kNotConnected;
}

DWORD WINAPI XInputGetCapabilities(DWORD user, DWORD flags, void* caps) {
  auto fn = bound().getCapabilities;
  return fn ? fn(user, flags, caps) : kNotConnected;
}

// There is no result to report a missing function with, so the call is silently dropped.
void WINAPI XInputEnable(BOOL enable) {
  auto fn = bound().enable;
  if (fn) fn(enable);
}

DWORD WINAPI XInputGetBatteryInformation(DWORD user, BYTE deviceType, void* battery) {
  auto fn = bound().getBatteryInformation;
  return fn ? fn(user, deviceType, battery) : kNotConnected;
}

DWORD WINAPI XInputGetKeystroke(DWORD user, DWORD reserved, void* keystroke) {
  auto fn = bound().getKeystroke;
  return fn ? fn(user, reserved, keystroke) : kNotConnected;
}

DWORD WINAPI XInputGetAudioDeviceIds(DWORD user, LPWSTR renderIds, UINT* renderCount,
                                     LPWSTR captureIds, UINT* captureCount) {
  // In the fallback neither the id buffers nor the counts are written, so the return code is all a
  // caller can go by.
  auto fn = bound().getAudioDeviceIds;
  return fn ? fn(user, renderIds, renderCount, captureIds, captureCount) : kNotConnected;
}

// Exported by ordinal only (see xinput1_4.def).
DWORD WINAPI xinputOrdinal100(DWORD a, void* p) {
  auto fn = bound().ord100;
  return fn ? fn(a, p) : kNotConnected;
}

DWORD WINAPI xinputOrdinal101(DWORD a, DWORD b, void* p) {
  auto fn = bound().ord101;
  return fn ? fn(a, b, p) : kNotConnected;
}

DWORD WINAPI xinputOrdinal102(DWORD a) {
  auto fn = bound().ord102;
  return fn ? fn(a) : kNotConnected;
}

DWORD WINAPI xinputOrdinal103(DWORD a) {
  auto fn = bound().ord103;
  return fn ? fn(a) : kNotConnected;
}

DWORD WINAPI xinputOrdinal104(DWORD a, void* p) {
  auto fn = bound().ord104;
  return fn ? fn(a, p) : kNotConnected;
}

DWORD WINAPI xinputOrdinal108(DWORD a, DWORD b, DWORD c, void* p) {
  auto fn = bound().ord108;
  return fn ? fn(a, b, c, p) : kNotConnected;
}

}  // extern "C"
