// Keyboard handler chain: once a frame, every key and pad code compared with
// the frame before; changes go to the hook keys, the console or the handlers.
#include "keys.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "common/keytext/pressorder.h"
#include "console.h"
#include "core.h"
#include "gamewindow.h"
#include "input.h"
#include "overlay.h"
#include "pads.h"
#include "pluginlist.h"
#include "plugins.h"
#include "scripts.h"

namespace keys {
namespace {
std::mutex mutex;
std::vector<KeyboardHandler> handlers;
uint8_t states[256] = {};  // game thread
// Keys whose press the console took: their release is the console's too.
uint8_t taken[256] = {};
// Keys held when the console closed: kept from the game until released.
uint8_t heldFromGame[256] = {};
bool consoleWasOpen = false;

struct Call {
  KeyboardHandler handler;
  unsigned code;
  uint8_t scan;
  int alt, down;
};

void callThunk(void* arg) {
  const Call* c = (const Call*)arg;
  c->handler(c->code, 1, c->scan, 0, c->alt, !c->down, !c->down);
}

// The plugin whose image holds the address, or null.
HMODULE pluginAt(const void* address) {
  const uintptr_t a = (uintptr_t)address;
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  for (const plugins::PluginRecord* r : plugins::records)
    if (a >= r->imageStart && a < r->imageEnd) return r->module;
  return nullptr;
}

void unregisterFaulted(KeyboardHandler h) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    handlers.erase(std::remove(handlers.begin(), handlers.end(), h), handlers.end());
  }
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)(void*)h, &module);
  core::log("keyboard handler %p (module %p) faulted: unregistered", (void*)h, (void*)module);
  plugins::fault(module, "its keyboard handler");
}

void deliver(const std::vector<KeyboardHandler>& list, unsigned code, int alt, int down) {
  const uint8_t scan = (uint8_t)MapVirtualKeyW(code, MAPVK_VK_TO_VSC);
  std::vector<KeyboardHandler> faulted;
  for (KeyboardHandler h : list) {
    // Later registrations of a handler that faulted in this pass are gone.
    if (std::find(faulted.begin(), faulted.end(), h) != faulted.end()) continue;
    HMODULE plugin = pluginAt((const void*)h);
    scripts::Context ctx{plugin ? plugin : core::self(), nullptr};
    scripts::Context* prev = scripts::current();
    scripts::setCurrent(&ctx);
    const double t = core::nowMs();
    const bool ok = callHandler(h, code, scan, alt, down);
    const double spent = core::nowMs() - t;
    scripts::setCurrent(prev);
    if (ok) {
      if (plugin) plugins::addTime(plugin, spent);
    } else {
      faulted.push_back(h);
      unregisterFaulted(h);
    }
  }
}

// The console's block lapses in the frame it closes; a key still held then
// (Esc or the console key that closed it, a key typed into it) reaches the
// game only once released.
void holdAfterClose() {
  const bool open = console::isOpen();
  if (consoleWasOpen && !open)
    for (unsigned code = 1; code <= 254; ++code)
      if (states[code]) heldFromGame[code] = 1;
  consoleWasOpen = open;
}

// The window thread's hook: key-downs in a ring that the game thread reads,
// and Caps Lock's toggle.
pressorder::Ring ring;
std::atomic<int> caps{-1};
HHOOK messageHook = nullptr;  // game thread
DWORD hookedThread = 0;
// Posted once the hook is on, for Caps Lock as the thread has it before a key comes.
constexpr LPARAM kAskCaps = 0x546B6579;

LRESULT CALLBACK messageProc(int code, WPARAM removed, LPARAM lp) {
  if (code == HC_ACTION && removed == PM_REMOVE && lp) {
    const MSG* m = (const MSG*)lp;
    const bool key = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN || m->message == WM_KEYUP ||
                     m->message == WM_SYSKEYUP;
    if (key || (m->message == WM_NULL && m->lParam == kAskCaps)) caps.store((GetKeyState(VK_CAPITAL) & 1) ? 1 : 0);
    if ((m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN) && !(m->lParam & 0x40000000)) {
      pressorder::push(ring, (uint8_t)(m->wParam & 0xFF));
    }
  }
  return CallNextHookEx(nullptr, code, removed, lp);
}

// The console's presses of this frame in the order the window took them.
pressorder::State pressOrder;
std::vector<unsigned> consolePresses;
bool neverWaits(int code) { return code >= 195 && code <= 218; }

void dropKeyDowns() {
  uint8_t k[64];
  while (takeKeyDowns(k, 64) > 0) {
  }
  pressorder::reset(pressOrder);
}

// Hands the frame's presses to the console in the order pressed; one the
// console no longer takes (it closed meanwhile) goes to the handlers.
void typeIntoConsole(const std::vector<KeyboardHandler>& list, int alt) {
  std::vector<uint8_t> fresh;
  uint8_t k[64];
  for (int n; (n = takeKeyDowns(k, 64)) > 0;) fresh.insert(fresh.end(), k, k + n);
  bool pressed[256] = {};
  for (unsigned code : consolePresses) pressed[code] = true;
  consolePresses.clear();
  for (int code : pressorder::order(pressOrder, fresh.data(), fresh.size(), pressed, watching(), neverWaits)) {
    if (console::isOpen()) {
      console::keyDown((unsigned)code);
    } else {
      taken[code] = 0;
      if (states[code]) deliver(list, (unsigned)code, alt, 1);
    }
  }
}

bool gameInFront() {
  HWND f = GetForegroundWindow();
  DWORD pid = 0;
  return f && GetWindowThreadProcessId(f, &pid) && pid == GetCurrentProcessId();
}
}  // namespace

bool callHandler(KeyboardHandler handler, unsigned code, uint8_t scan, int alt, int down) {
  Call c{handler, code, scan, alt, down};
  return core::callGuarded(callThunk, &c) == 0;
}

void pollWith(const Reads& r) {
  std::vector<KeyboardHandler> list;
  {
    std::lock_guard<std::mutex> lock(mutex);
    list = handlers;
  }
  holdAfterClose();
  for (unsigned code = 1; code <= 254; ++code) {
    int now = padCodeDown(code, r.padButtons, r.padTriggers);
    if (now < 0) now = r.front && r.keyDown ? (r.keyDown((int)code) ? 1 : 0) : 0;
    if (now == states[code]) continue;
    states[code] = (uint8_t)now;
    if (!now) heldFromGame[code] = 0;
    if (code == (unsigned)core::hookKey(0)) {
      if (now) console::toggle();
    } else if (code == (unsigned)core::hookKey(1)) {
      if (now) plugins::requestReload();
    } else if (now && console::isOpen()) {
      taken[code] = 1;
      consolePresses.push_back(code);
    } else if (!now && taken[code]) {
      taken[code] = 0;  // its press went to the console
    } else {
      // A press while closed, or the release of a key pressed before the
      // console opened: the handlers had its press.
      taken[code] = 0;
      deliver(list, code, r.alt, now);
    }
  }
  if (console::isOpen() || !consolePresses.empty()) {
    if (!consoleWasOpen) dropKeyDowns();  // the window's older key-downs are not the console's
    typeIntoConsole(list, r.alt);
  } else {
    pressorder::reset(pressOrder);
  }
  holdAfterClose();
  for (unsigned code = 1; code <= 254; ++code)
    if (heldFromGame[code]) blockGameKey((int)code);
}

void poll() {
  watchWindow(overlay::gameWindow());
  Reads r;
  r.front = gameInFront();
  r.alt = input::realKeyDown(VK_MENU);
  if (r.front || overlay::gameVisible()) {
    r.padButtons = input::padButtons();
    r.padTriggers = input::padTriggers();
  }
  r.keyDown = input::realKeyDown;
  pollWith(r);
}

void removeRange(const void* begin, const void* end) {
  std::lock_guard<std::mutex> lock(mutex);
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [&](KeyboardHandler h) { return (const void*)h >= begin && (const void*)h < end; }),
                 handlers.end());
}

void watchWindow(HWND window) {
  const DWORD thread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
  if (!thread || thread == hookedThread) return;
  HHOOK h = SetWindowsHookExW(WH_GETMESSAGE, messageProc, core::self(), thread);
  if (!h) return;
  if (messageHook) UnhookWindowsHookEx(messageHook);
  messageHook = h;
  hookedThread = thread;
  PostMessageW(window, WM_NULL, 0, kAskCaps);
}

int takeKeyDowns(uint8_t* out, int max) { return pressorder::take(ring, out, max); }

bool watching() { return messageHook != nullptr; }

int capsLock() { return caps.load(); }

void markDown(unsigned code) {
  if (code >= 1 && code <= 254) states[code] = 1;
}

void holdLockForTests() { mutex.lock(); }

size_t handlerCount() {
  std::lock_guard<std::mutex> lock(mutex);
  return handlers.size();
}
}  // namespace keys

TORVALEN_API void keyboardHandlerRegister(KeyboardHandler handler) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(keys::mutex);
  keys::handlers.push_back(handler);
}

TORVALEN_API void keyboardHandlerUnregister(KeyboardHandler handler) {
  std::lock_guard<std::mutex> lock(keys::mutex);
  keys::handlers.erase(std::remove(keys::handlers.begin(), keys::handlers.end(), handler), keys::handlers.end());
}
