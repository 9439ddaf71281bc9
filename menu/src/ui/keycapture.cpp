/*
 * Runs one capture at a time: key-downs and pad buttons both put their outcome into g_result,
 * where -1 means still waiting, and captureStep() hands it to the stored callback. A key-down is
 * judged as it arrives but delivered at the next step. The step compares the pad's current and
 * previous buttons, so it has to follow the pad poll of the same frame. A reset drops the callback
 * without calling it.
 */
#include "ui/keycapture.h"

#include <cstdint>

#include "core/clock.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/tick.h"

namespace ui {
namespace {

constexpr int kEscape = 0x20000;
constexpr int kCombo = 0x10000;
constexpr uint16_t kB = 0x2000;

bool g_bindMode = false;
int g_result = -1;
int g_modifiers = 0;
uint16_t g_first = 0;
bool g_wantsSecond = false;
double g_start = 0.0;
CaptureCallback g_callback = nullptr;

uint16_t lowest(uint16_t bits) { return uint16_t(bits & -bits); }

void start(bool bindMode, CaptureCallback callback) {
  g_bindMode = bindMode;
  g_modifiers = 0;
  g_callback = callback;
  g_result = -1;
  g_first = 0;
  g_wantsSecond = false;
  PadButtons& p = padButtons();
  // Buttons already down, such as the one that started the capture, don't count until they are let
  // go.
  p.ignored = uint16_t(p.ignored | p.buttons);
  g_start = util::now();
  setCapturingKey(true);
}

}  // namespace

void captureHotkey(CaptureCallback callback) { start(false, callback); }
void captureBindKey(CaptureCallback callback) { start(true, callback); }
bool captureWantsSecondButton() { return isCapturingKey() && g_wantsSecond; }
int capturedModifiers() { return g_modifiers; }

bool captureKeyDown(int vk, int modifiers) {
  if (!isCapturingKey() || g_result != -1) return false;
  if ((vk >= 16 && vk <= 18) || (vk >= 160 && vk <= 165) || isPadKey(vk)) return false;
  if (vk == 27) {
    g_result = kEscape;
  } else if (vk == 8 || vk == 0xBD || vk == 0x60) {
    g_result = 0;
  } else if (!(g_bindMode ? bindKeyName(vk) : hotkeyKeyName(vk)).empty()) {
    g_result = vk;
    if (g_bindMode) g_modifiers = modifiers;
  } else {
    // A key without a name gives no result, so the capture goes on waiting.
    return false;
  }
  swallowedRelease = vk;
  return true;
}

void captureStep(double now) {
  if (!isCapturingKey()) return;
  PadButtons& p = padButtons();
  if (g_result == -1) {
    const uint16_t freeButtons = uint16_t(p.buttons & ~p.ignored);
    const uint16_t fresh = uint16_t(freeButtons & ~p.prevButtons);
    if (!g_first) {
      if (fresh) {
        g_first = lowest(fresh);
        const uint16_t other = uint16_t(fresh & ~g_first);
        // Two buttons fresh in one frame make the combo at once: 0x0300 splits into 0x0100 and
        // 0x0200 and gives 0x10300.
        if (other) g_result = kCombo + lowest(other) + g_first;
      }
    } else if (freeButtons & g_first) {
      const uint16_t other = uint16_t(fresh & ~g_first);
      if (other) g_result = kCombo + lowest(other) + g_first;
    } else {
      // The first button was let go alone: B means nothing chosen, another button asks for a
      // second one and the search starts over.
      if (g_first == kB && freeButtons == 0)
        g_result = 0;
      else
        g_wantsSecond = true;
      g_first = 0;
    }
  }
  int result = g_result;
  if (result == -1) {
    if (now - g_start <= 10.0) return;
    result = 0;
  }
  // All state is cleared before the callback runs, so the callback can start another capture.
  // g_modifiers stays, for capturedModifiers().
  setCapturingKey(false);
  g_result = -1;
  g_first = 0;
  g_wantsSecond = false;
  p.ignored = uint16_t(p.ignored | p.buttons);
  if (result == kEscape) keepInputUntil = now + 0.5;
  CaptureCallback callback = g_callback;
  g_callback = nullptr;
  if (callback) callback(result);
}

void resetCapture() {
  setCapturingKey(false);
  g_bindMode = false;
  g_result = -1;
  g_modifiers = 0;
  g_first = 0;
  g_wantsSecond = false;
  g_start = 0.0;
  g_callback = nullptr;
}

}  // namespace ui
