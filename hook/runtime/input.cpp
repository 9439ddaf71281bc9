// Game input interception: GetAsyncKeyState, XInputGetState and SDL 3's
// gamepad reads detoured; a low-level mouse hook; the block state.
#include "input.h"

#include <windows.h>
#include <xinput.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "torvalen.h"

namespace input {
namespace {
using KeyFn = SHORT(WINAPI*)(int);
using XInputFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using SdlButtonFn = bool (*)(void*, int);
using SdlAxisFn = int16_t (*)(void*, int);
using SdlTypeFn = int (*)(void*);

// ---- block state ----
std::atomic<uint32_t> pendingKinds{0}, activeKinds{0};
// One bit per virtual key, 64 to a word: key 65 is bit 1 of word 1. Requests collect in the
// pending set; the detours look only at the active one, which update replaces.
std::atomic<uint64_t> pendingKeys[4], activeKeys[4];
std::atomic<uint64_t> lastUpdate{0};

// True when one of the given kinds is active. inForce also gets the time of the last update, so
// the answer depends on how old the block state is.
bool kindInForce(uint32_t kinds) {
  return inForce((activeKinds.load(std::memory_order_relaxed) & kinds) != 0,
                 lastUpdate.load(std::memory_order_relaxed), GetTickCount64());
}

bool keyInForce(int vk) {
  if (vk < 1 || vk > 255) return false;
  const bool active = (activeKeys[vk >> 6].load(std::memory_order_relaxed) >> (vk & 63)) & 1;
  return inForce(active, lastUpdate.load(std::memory_order_relaxed), GetTickCount64());
}

// ---- the real functions ----
std::atomic<KeyFn> realKey{nullptr};
// refreshPads reads through this too, past the detour, so plugins still see the buttons that are
// kept from the game.
std::atomic<XInputFn> readXInput{nullptr};  // trampoline, or the unhooked function
std::atomic<SdlButtonFn> realSdlButton{nullptr};
std::atomic<SdlAxisFn> realSdlAxis{nullptr};
SdlTypeFn sdlType = nullptr;

SHORT WINAPI keyDetour(int vk) {
  if (keyBlocked(vk)) return 0;
  return realKey.load(std::memory_order_relaxed)(vk);
}

DWORD WINAPI xinputDetour(DWORD user, XINPUT_STATE* state) {
  const DWORD r = readXInput.load(std::memory_order_relaxed)(user, state);
  // Only the button bits are masked, down to those in kPadBlockKeep; sticks and triggers reach the
  // caller unchanged. On failure the state is left alone.
  if (r == ERROR_SUCCESS && state && kindInForce(kPads)) state->Gamepad.wButtons &= kPadBlockKeep;
  return r;
}

// ---- SDL ----
struct Slot {
  // Filled by the SDL detours on whatever thread the layer reads its pads, and read by refreshPads
  // on the game thread, hence the atomics.
  std::atomic<void*> pad{nullptr};
  std::atomic<uint32_t> buttons{0};
  std::atomic<int16_t> axes[6];
  std::atomic<uint64_t> lastRead{0};
};
Slot slots[8];
// Game thread: what each slot's pad was classified as, and whether it counted as read.
void* classified[8] = {};
int slotKind[8] = {};
bool slotRead[8] = {};

HMODULE sdlModule = nullptr;
void* sdlButtonTarget = nullptr;
void* sdlAxisTarget = nullptr;
uint64_t lastSdlCheck = 0;
bool sdlChecked = false;
std::mutex sdlMutex;

// Finds the slot of a pad, or claims one that is empty or was not read for 5 seconds. Gives -1 for
// a null pad or when eight other pads are all in recent use; the detours then still pass the read
// on but record nothing.
int sdlSlot(void* pad) {
  if (!pad) return -1;
  for (int i = 0; i < 8; ++i)
    if (slots[i].pad.load(std::memory_order_relaxed) == pad) return i;
  const uint64_t now = GetTickCount64();
  for (int i = 0; i < 8; ++i) {
    void* old = slots[i].pad.load();
    if (old && now - slots[i].lastRead.load() < 5000) continue;
    // The exchange fails when another thread took the slot since old was loaded; the search then
    // goes on with the next one.
    if (!slots[i].pad.compare_exchange_strong(old, pad)) continue;
    // A reused slot still holds the former pad's buttons and sticks, which would otherwise show up
    // as input of the new pad.
    slots[i].buttons = 0;
    for (auto& a : slots[i].axes) a = 0;
    slots[i].lastRead = now;
    return i;
  }
  return -1;
}

bool sdlButtonDetour(void* pad, int button) {
  // The real state is recorded before the block is applied, so plugins see presses the game does
  // not.
  const bool r = realSdlButton.load(std::memory_order_relaxed)(pad, button);
  // The cast turns negative numbers into large ones, so one test keeps the shift below within 0 to
  // 31.
  if ((unsigned)button < 32) {
    const int s = sdlSlot(pad);
    if (s >= 0) {
      if (r)
        slots[s].buttons.fetch_or(1u << button);
      else
        slots[s].buttons.fetch_and(~(1u << button));
      slots[s].lastRead = GetTickCount64();
    }
  }
  if (r && sdlBlockable(button) && kindInForce(kPads)) return false;
  return r;
}

// Records the value and hands it on unchanged: a pad block does not touch SDL axes.
int16_t sdlAxisDetour(void* pad, int axis) {
  const int16_t v = realSdlAxis.load(std::memory_order_relaxed)(pad, axis);
  if (axis >= 0 && axis < 6) {
    const int s = sdlSlot(pad);
    if (s >= 0) {
      slots[s].axes[axis] = v;
      slots[s].lastRead = GetTickCount64();
    }
  }
  return v;
}

// Creates and enables a detour (a refused hold tried again), storing the
// trampoline before the detour can run; a created hook that cannot be enabled
// is removed.
template <typename Fn>
bool detour(void* target, void* fn, std::atomic<Fn>& original) {
  void* tramp = nullptr;
  if (!target || MH_CreateHook(target, fn, &tramp) != MH_OK) return false;
  original = (Fn)tramp;
  if (codewrite::retried(codewrite::enable, target, codewrite::kRetryMs) == MH_OK) return true;
  codewrite::remove(target);
  return false;
}

// ---- pads ----
Merged merged;
int padKind = 0;
uint64_t lastRefresh = ~0ull;
bool xConnected[4] = {true, true, true, true};
uint64_t xNextTry[4] = {};
Stats stats;

// ---- mouse ----
std::atomic<uint32_t> mouseButtons{0};
std::atomic<int32_t> wheelSum{0};
// Per button, whether the last press was let through. mouseProc uses it to decide about the
// release.
bool gameGotPress[3] = {};  // mouse thread

// Sets *out only when it returns true: the foreground window must belong to this process.
bool foregroundOfGame(HWND* out) {
  HWND f = GetForegroundWindow();
  DWORD pid = 0;
  if (!f || !GetWindowThreadProcessId(f, &pid) || pid != GetCurrentProcessId()) return false;
  *out = f;
  return true;
}

// pt is in screen coordinates, so the client rectangle is converted first. The right and bottom
// edges lie outside.
bool inGameClient(POINT pt) {
  HWND f;
  RECT r;
  if (!foregroundOfGame(&f) || !GetClientRect(f, &r)) return false;
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  if (!ClientToScreen(f, &tl) || !ClientToScreen(f, &br)) return false;
  return pt.x >= tl.x && pt.x < br.x && pt.y >= tl.y && pt.y < br.y;
}

// Runs for mouse events of the whole desktop. Buttons and wheel are recorded first, whatever
// happens next, then the event is swallowed or passed on; returning 1 swallows it.
LRESULT CALLBACK mouseProc(int code, WPARAM wp, LPARAM lp) {
  if (code != HC_ACTION) return CallNextHookEx(nullptr, code, wp, lp);
  const MSLLHOOKSTRUCT* m = (const MSLLHOOKSTRUCT*)lp;
  int button = -1;
  bool press = false, wheel = false;
  switch (wp) {
    case WM_LBUTTONDOWN: button = 0, press = true; break;
    case WM_LBUTTONUP: button = 0; break;
    case WM_RBUTTONDOWN: button = 1, press = true; break;
    case WM_RBUTTONUP: button = 1; break;
    case WM_MBUTTONDOWN: button = 2, press = true; break;
    case WM_MBUTTONUP: button = 2; break;
    case WM_MOUSEWHEEL: wheel = true; break;
    default: break;
  }
  if (button >= 0) {
    if (press)
      mouseButtons.fetch_or(1u << button);
    else
      mouseButtons.fetch_and(~(1u << button));
  }
  // The high word is a signed delta: 0xFF88 has to become -120, not 65416.
  if (wheel) wheelSum.fetch_add((int16_t)HIWORD(m->mouseData));
  if ((button >= 0 || wheel) && kindInForce(kMouse) && !core::standingDown() && inGameClient(m->pt)) {
    // A release is swallowed only if its press was too; a game that got the press before the block
    // began would otherwise keep the button down. The wheel test comes first, so button is not -1
    // when it is used as an index.
    if (wheel || press || !gameGotPress[button]) return 1;
  }
  if (button >= 0) gameGotPress[button] = press;
  return CallNextHookEx(nullptr, code, wp, lp);
}

// Windows calls a low-level mouse hook on the thread that set it, while that thread fetches
// messages. So the loop below has to keep running for mouseProc to be called.
DWORD WINAPI mouseThread(void*) {
  HHOOK h = SetWindowsHookExW(WH_MOUSE_LL, mouseProc, GetModuleHandleW(nullptr), 0);
  if (!h) {
    core::log("input: no mouse hook (error %lu): the mouse can't be kept from the game", GetLastError());
    return 0;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
}  // namespace

void install() {
  // Both detours are created first and switched on together: one pass over the process's threads.
  void* key = (void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetAsyncKeyState");
  void* keyTramp = nullptr;
  if (key && MH_CreateHook(key, (void*)&keyDetour, &keyTramp) == MH_OK)
    realKey = (KeyFn)keyTramp;
  else
    key = nullptr;

  HMODULE xi = GetModuleHandleW(L"xinput1_4.dll");
  if (!xi) xi = LoadLibraryW(L"xinput1_4.dll");
  void* get = xi ? (void*)GetProcAddress(xi, "XInputGetState") : nullptr;
  void* getTramp = nullptr;
  bool getCreated = get && MH_CreateHook(get, (void*)&xinputDetour, &getTramp) == MH_OK;
  // Set before the hook goes on, since the detour calls through it. Without a hook it is the plain
  // function, so pads can still be read; without XInput it is null and refreshPads skips this
  // part.
  readXInput = getCreated ? (XInputFn)getTramp : (XInputFn)get;

  bool queued = (!key || MH_QueueEnableHook(key) == MH_OK) && (!getCreated || MH_QueueEnableHook(get) == MH_OK);
  // When the joint switch-on fails, each hook is tried alone, so one that can't be enabled does
  // not cost the other. A hook that fails again is removed.
  if (!queued || codewrite::retried(codewrite::applyQueuedArg, nullptr, codewrite::kRetryMs) != MH_OK) {
    if (key && codewrite::enable(key) != MH_OK) {
      codewrite::remove(key);
      realKey = nullptr;
      key = nullptr;
    }
    if (getCreated && codewrite::enable(get) != MH_OK) {
      codewrite::remove(get);
      // The trampoline went with the hook, so reads go back to the function itself.
      readXInput = (XInputFn)get;
      getCreated = false;
    }
  }
  if (!key) core::log("input: GetAsyncKeyState not hooked, blockGameInput cannot block the keyboard");
  if (!get)
    core::log("input: XInputGetState %s", "missing, no XInput pads");
  else if (!getCreated)
    core::log("input: XInputGetState %s", "not hooked, pads cannot be blocked");

  // SDL is only looked for, not loaded. If the layer loads it later, the call in refreshPads finds
  // it.
  watchSdl();
  if (HANDLE t = CreateThread(nullptr, 0, mouseThread, nullptr, 0, nullptr)) CloseHandle(t);
}

void watchSdl() {
  // The init thread's check and the game thread's may meet: one is enough.
  std::unique_lock<std::mutex> lock(sdlMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const uint64_t now = GetTickCount64();
  // sdlChecked lets the first check through even when the tick count is still below 2000.
  if (sdlChecked && now - lastSdlCheck < 2000) return;
  sdlChecked = true;
  lastSdlCheck = now;
  HMODULE m = GetModuleHandleW(L"SDL3.dll");
  if (!m || m == sdlModule) return;
  // Stored before the hooks are tried, so a failure is logged once for this module and not tried
  // again every 2 seconds.
  sdlModule = m;
  void* button = (void*)GetProcAddress(m, "SDL_GetGamepadButton");
  void* axis = (void*)GetProcAddress(m, "SDL_GetGamepadAxis");
  sdlType = (SdlTypeFn)(void*)GetProcAddress(m, "SDL_GetGamepadType");
  // The same library again at the same place: its old hooks are in the way
  // (one still there makes the new one fail, and that is logged).
  if (sdlButtonTarget && sdlButtonTarget == button)
    codewrite::retried(codewrite::remove, sdlButtonTarget, codewrite::kRetryMs);
  if (sdlAxisTarget && sdlAxisTarget == axis) codewrite::retried(codewrite::remove, sdlAxisTarget, codewrite::kRetryMs);
  sdlButtonTarget = sdlAxisTarget = nullptr;
  if (!button) {
    core::log("input: SDL3.dll is loaded but lacks SDL_GetGamepadButton: its pads are not read");
    return;
  }
  if (!detour(button, (void*)&sdlButtonDetour, realSdlButton)) {
    core::log("input: SDL_GetGamepadButton not hooked: the layer's SDL pads are not read and cannot be blocked");
    return;
  }
  sdlButtonTarget = button;
  // Sticks are optional: without this hook the buttons are still read, and the slot's axes stay 0.
  if (axis && detour(axis, (void*)&sdlAxisDetour, realSdlAxis)) sdlAxisTarget = axis;
  core::log("input: SDL 3 loaded by the layer: the pads it reads are read too, from its own reads%s",
            sdlAxisTarget ? "" : " (SDL_GetGamepadAxis not hooked: no sticks or triggers from them)");
}

// Rebuilds merged from the XInput pads and the recorded SDL reads. Must run on the game thread, as
// merged, padKind and the retry times are plain variables: getPadState and getPadKind check this,
// padButtons and padTriggers leave it to their caller.
void refreshPads() {
  const uint64_t now = GetTickCount64();
  // Calls within the same tick value share one result, so several plugins asking in a frame cost
  // about one read.
  if (now == lastRefresh) return;
  lastRefresh = now;
  const bool perf = core::perfOn();
  const double t0 = perf ? core::nowMs() : 0;
  merged = Merged{};
  if (XInputFn read = readXInput.load()) {
    int failed = 0;
    for (DWORD u = 0; u < 4; ++u) {
      if (!xConnected[u] && now < xNextTry[u]) continue;
      XINPUT_STATE s{};
      if (read(u, &s) == ERROR_SUCCESS) {
        xConnected[u] = true;
        Pad p;
        p.buttons = s.Gamepad.wButtons;
        p.leftTrigger = s.Gamepad.bLeftTrigger;
        p.rightTrigger = s.Gamepad.bRightTrigger;
        p.lx = s.Gamepad.sThumbLX, p.ly = s.Gamepad.sThumbLY;
        p.rx = s.Gamepad.sThumbRX, p.ry = s.Gamepad.sThumbRY;
        merge(merged, p);
        // The pad used last decides the kind. An idle pad sets it only while none is known, so a
        // second pad lying on the table changes nothing.
        if (p.buttons || triggerBits(p) || padKind == 0) padKind = 1;
      } else {
        xConnected[u] = false;
        // Empty ports are asked again later, and spread out: with all four empty the waits are
        // 2000, 2500, 3000 and 3500 ms, so their probes don't fall into one frame.
        xNextTry[u] = now + 2000 + 500 * (uint64_t)failed++;
      }
    }
  }
  watchSdl();
  for (int i = 0; i < 8; ++i) {
    void* pad = slots[i].pad.load();
    // A slot counts only while the layer read it within the last second; after that its stored
    // buttons may be stale and are left out. The slot itself can be claimed by another pad only
    // after 5 seconds.
    const bool read = pad && now - slots[i].lastRead.load() < 1000;
    if (read != slotRead[i]) {
      slotRead[i] = read;
      core::log(read ? "input: SDL pad %d: the layer reads it" : "input: SDL pad %d: the layer stopped reading it", i + 1);
    }
    if (!read) continue;
    int16_t axes[6];
    for (int a = 0; a < 6; ++a) axes[a] = slots[i].axes[a].load();
    const uint32_t buttons = slots[i].buttons.load();
    merge(merged, fromSdl(buttons, axes));
    // The type is asked once per pad pointer, not on every refresh.
    if (pad != classified[i]) {
      classified[i] = pad;
      const int type = sdlType ? sdlType(pad) : 0;
      // Types 4 to 6 are the PS3, PS4 and PS5 pads in SDL 3 and give kind 2. Everything else gives
      // 3, also when SDL_GetGamepadType is missing.
      slotKind[i] = type >= 4 && type <= 6 ? 2 : 3;
    }
    if (buttons || padKind == 0) padKind = slotKind[i];
  }
  if (perf) {
    const double ms = core::nowMs() - t0;
    stats.sumMs += ms;
    if (ms > stats.maxMs) stats.maxMs = ms;
    ++stats.count;
  }
}

// Makes the collected requests the active block and empties the collection in one exchange, so a
// request made meanwhile from another thread counts for the next update. A block not requested
// again therefore ends at the following update.
void update() {
  activeKinds = pendingKinds.exchange(0);
  for (int i = 0; i < 4; ++i) activeKeys[i] = pendingKeys[i].exchange(0);
  lastUpdate = GetTickCount64();
}

// Hands out the timings gathered since the last call and starts again from zero.
Stats takeStats() {
  Stats s = stats;
  stats = Stats{};
  return s;
}

bool isBlocked(uint32_t kinds) { return kindInForce(kinds); }

bool keyBlocked(int vk) { return kindInForce(kKeyboard) || keyInForce(vk); }

// Goes through the trampoline, so a blocked key still reads as held. Without the hook
// GetAsyncKeyState itself is called. The top bit means down now.
int realKeyDown(int vk) {
  KeyFn fn = realKey.load(std::memory_order_relaxed);
  return ((fn ? fn : GetAsyncKeyState)(vk) & 0x8000) ? 1 : 0;
}

uint16_t padButtons() {
  refreshPads();
  return merged.pad.buttons;
}

unsigned padTriggers() {
  refreshPads();
  return triggerBits(merged.pad);
}
}  // namespace input

// getPadState copies the merged pad out byte for byte, which needs equal sizes.
static_assert(sizeof(GamepadState) == sizeof(input::Pad), "GamepadState is the XInput gamepad layout");
static_assert(sizeof(MouseState) == 24, "MouseState is 24 bytes");

// Adds to the requests of other plugins and takes effect at the next update; it has to be called
// again before each further update to last.
TORVALEN_API void blockGameInput(int kinds) { input::pendingKinds.fetch_or((uint32_t)kinds); }

TORVALEN_API void blockGameKey(int vk) {
  if (vk < 1 || vk > 255) return;
  // 1ull, since the shift goes up to 63.
  input::pendingKeys[vk >> 6].fetch_or(1ull << (vk & 63));
}

TORVALEN_API int getPadState(GamepadState* out) {
  // Off the game thread the caller gets a zeroed state and 0, without touching the shared pad
  // data.
  if (!core::onGameThread()) {
    if (out) memset(out, 0, sizeof *out);
    return 0;
  }
  if (!out) return 0;
  input::refreshPads();
  memcpy(out, &input::merged.pad, sizeof *out);
  return input::merged.any ? 1 : 0;
}

TORVALEN_API int getPadKind(void) {
  if (!core::onGameThread()) return 0;
  input::refreshPads();
  return input::padKind;
}

TORVALEN_API int getMouseState(MouseState* out) {
  // The caller fills in size first; a smaller struct is refused before anything is written.
  if (!out || out->size < 24) return 0;
  out->buttons = input::mouseButtons.load();
  // A running sum that is not reset by reading: callers compare it with their previous value.
  // Wheel and buttons are filled in even when 0 is returned below.
  out->wheel = input::wheelSum.load();
  out->x = out->y = 0;
  out->inside = 0;
  HWND f;
  RECT r;
  POINT p;
  if (!input::foregroundOfGame(&f) || !GetClientRect(f, &r) || r.right - r.left <= 0 || r.bottom - r.top <= 0 ||
      !GetCursorPos(&p) || !ScreenToClient(f, &p))
    return 0;
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  // A fraction of the client area: 480 in a width of 1920 gives 0.25. Outside the window it goes
  // below 0 or reaches 1 and more, with inside 0 and still a return of 1.
  out->x = (float)p.x / (float)w;
  out->y = (float)p.y / (float)h;
  out->inside = p.x >= 0 && p.x < w && p.y >= 0 && p.y < h ? 1 : 0;
  return 1;
}
