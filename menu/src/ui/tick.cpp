// The UI step: trainer check, capture hiding, the input frame, opening,
// closing and navigating, keeping input from the game, the fade, the eased
// selection and the game window's size. Key capture joins here at its place.
#include "ui/tick.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "core/notices.h"
#include "core/world.h"
#include "ui/draw.h"
#include "ui/drawmenu.h"
#include "ui/fontscale.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/inputkeep.h"
#include "ui/keycapture.h"
#include "ui/keys.h"
#include "ui/layer.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/newtags.h"
#include "ui/overlaywindow.h"
#include "ui/textentry.h"

namespace ui {

double keepInputUntil = 0.0;

namespace {
constexpr int kEsc = 27;

float g_fade = 0.0f;
float g_drawn = 0.0f;
float g_w = 1920.0f, g_h = 1080.0f;
HWND g_window = nullptr;
int g_windowChecks = 0;
double g_nextWindowCheck = 0.0;
// The last key that went down was Esc, and it went down while the menu was
// open, typing or capturing a key (an Esc the player gave the game is not kept).
bool g_menuEsc = false;

void noteEsc(bool menuHadInput) {
  const KeyState& k = keyState();
  bool other = false;
  for (int vk = 1; vk < 256; ++vk)
    if (vk != kEsc && k.pressed[vk]) other = true;
  if (k.pressed[kEsc])
    g_menuEsc = menuHadInput;
  else if (other)
    g_menuEsc = false;
}

bool anyNavHeld() {
  for (int a = 0; a < kNavCount; ++a)
    if (navAction(a).held) return true;
  return false;
}

void keepInput(double now) {
  if (g_menuEsc && keyDown(kEsc) && keepInputUntil < now + 0.25) keepInputUntil = now + 0.25;
  // An Esc that ended a key capture, still held (its release is swallowed).
  if (swallowedRelease == kEsc && keepInputUntil < now + 0.25) keepInputUntil = now + 0.25;
  const bool held = keysHeldAfterTyping(now);
  const bool keep = isCapturingKey() || now < keepInputUntil || held;
  if (isOpen() || keep) {
    pads::keepInputFromGame(keep ? 3 : 0x102);
  } else if (justClosed()) {
    if (anyNavHeld())
      pads::keepInputFromGame(0x102);
    else
      clearJustClosed();
  }
}

// The typing branch: a search's typing ends with its page, the result list
// scrolls, the menu key closes, then the entry takes its keys.
void typingFrame(double now) {
  auto& stack = navStack();
  if (isLiveTyping() && (!isOpen() || stack.empty() || !page(stack.back().page).searchText)) endTyping();
  if (isLiveTyping() && !stack.empty()) {
    NavEntry& e = stack.back();
    const int32_t n = (int32_t)page(e.page).rows.size();
    int32_t d = 0;
    if (navAction(kNavUp).fire && !keyDown(104)) d = -1;
    if (navAction(kNavDown).fire && !keyDown(98)) d = 1;
    if (keyPressed(33)) d = 1 - rowsVisible;
    if (keyPressed(34)) d = rowsVisible - 1;
    if (d != 0 && n > 0) {
      e.selected = std::clamp(e.selected + d, 0, n - 1);
      keepSelectionVisible(e, n);
    }
  }
  if (isTyping()) {
    const int menuKey = hotkeyKey(0);
    const bool keyCloses = keyPressed(menuKey) && usLayoutChar(menuKey, false).empty() &&
                           !(menuKey >= 'A' && menuKey <= 'Z');
    if (keyCloses || navAction(kNavMenu).pressed) {
      endTyping();
      close();
    }
  }
  if (isTyping()) textEntryStep(now);
}

void easeSelection(float dt) {
  auto& stack = navStack();
  if (stack.empty()) return;
  NavEntry& e = stack.back();
  keepSelectionVisible(e, (int32_t)page(e.page).rows.size());
  const float v = (float)(e.selected - e.top);
  if (takeSnap()) {
    g_drawn = v;
    return;
  }
  g_drawn += (1.0f - std::exp(-24.0f * dt)) * (v - g_drawn);
  if (std::fabs(v - g_drawn) < 0.002f) g_drawn = v;
}

void checkWindow(double now) {
  if (now < g_nextWindowCheck) return;
  const bool keep = g_window && IsWindow(g_window) && IsWindowVisible(g_window) && ++g_windowChecks < 20;
  if (!keep) {
    g_windowChecks = 0;
    GameWindowPick pick;
    EnumWindows(pickGameWindow, reinterpret_cast<LPARAM>(&pick));
    g_window = pick.window;
    if (!g_window) {
      HWND fg = GetForegroundWindow();
      DWORD pid = 0;
      if (fg) GetWindowThreadProcessId(fg, &pid);
      g_window = fg && pid == GetCurrentProcessId() ? fg : nullptr;
    }
  }
  RECT rc;
  if (g_window && GetClientRect(g_window, &rc) && rc.right - rc.left > 64 && rc.bottom - rc.top > 64) {
    g_w = (float)(rc.right - rc.left);
    g_h = (float)(rc.bottom - rc.top);
  }
  setDrawSize(g_w, g_h);
  // The game layer's own projection takes the window's aspect from here.
  game::setAspectSource(aspect);
  measureDrawnFont(now);
  g_nextWindowCheck = now + 0.5;
}
}  // namespace

float aspect() { return g_w / g_h; }
float windowWidth() { return g_w; }
float windowHeight() { return g_h; }
float fade() { return g_fade; }
float drawnSelection() { return g_drawn; }

void tick(double now, float dt) {
  countUiFrame();
  brovinmarkNote(now);
  applyCaptureHiding(now);
  inputFrame(now);
  captureStep(now);
  noteEsc(isOpen() || isTyping() || isCapturingKey());
  if (isTyping()) {
    typingFrame(now);
    pads::keepInputFromGame(3);
  } else {
    if (navAction(kNavMenu).pressed) {
      if (isOpen())
        close();
      else
        open();
    } else if (isOpen()) {
      navigate();
    }
    newTagsTick(now);
    keepInput(now);
  }
  textGuardStep(isTyping());
  const float target = isOpen() ? 1.0f : 0.0f;
  const float stepBy = dt / 0.14f;
  if (g_fade < target)
    g_fade = std::fmin(target, g_fade + stepBy);
  else if (g_fade > target)
    g_fade = std::fmax(target, g_fade - stepBy);
  easeSelection(dt);
  checkWindow(now);
  if (g_fade > 0.001f) drawMenu();
  if (drawNotices(dt, noticeLook())) noteDrew();
}

void setWindowSizeForTests(float w, float h) {
  g_w = w;
  g_h = h;
  setDrawSize(w, h);
}

void resetTick() {
  keepInputUntil = 0.0;
  g_fade = 0.0f;
  g_drawn = 0.0f;
  g_w = 1920.0f;
  g_h = 1080.0f;
  g_window = nullptr;
  g_windowChecks = 0;
  g_nextWindowCheck = 0.0;
  g_menuEsc = false;
  setDrawSize(1920.0f, 1080.0f);
  resetDrawnFont();
}

}  // namespace ui
