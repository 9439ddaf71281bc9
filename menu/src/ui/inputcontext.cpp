// The input's view of the menu's other parts.
#include "ui/inputcontext.h"

#include <windows.h>

#include "ui/overlaywindow.h"
#include "ui/pads.h"

namespace ui {

namespace {
bool g_typing = false;
bool g_capturing = false;
// The menu's pads: the merged state of util::readPadState.
bool readMenuPads(PadReading& out) {
  pads::PadState s;
  bool any = util::readPadState(s);
  // Filled even when no pad answered, so callers must go by the return value.
  out = PadReading{s.buttons, s.leftTrigger, s.rightTrigger};
  return any;
}
// readOwnPad works on the menu's pads before any setPadReader call.
PadReader g_reader = readMenuPads;
ComboFormed g_formed = nullptr;
uint32_t (*g_ticks)() = nullptr;
bool (*g_visible)() = nullptr;
}  // namespace

bool isTyping() { return g_typing; }
void setTyping(bool typing) { g_typing = typing; }
bool isCapturingKey() { return g_capturing; }
void setCapturingKey(bool capturing) { g_capturing = capturing; }

void setPadReader(PadReader reader) { g_reader = reader ? reader : readMenuPads; }
bool readOwnPad(PadReading& out) {
  // Zeroed first, so a reader that fails without writing leaves no old buttons behind.
  out = PadReading{0, 0, 0};
  return g_reader && g_reader(out);
}

void setComboFormed(ComboFormed formed) { g_formed = formed; }
// Without a callback no combo counts as formed, so padComboDone needs one whenever padComboWindow
// is above 0.
bool comboFormed(int mask) { return g_formed && g_formed(mask); }

void setTickSource(uint32_t (*ticks)()) { g_ticks = ticks; }
// A test source replaces the clock for every caller, so times from before and after a switch don't
// compare.
uint32_t tickCount() { return g_ticks ? g_ticks() : GetTickCount(); }
void setVisibleSource(bool (*visible)()) { g_visible = visible; }
bool gameInViewNow() { return g_visible ? g_visible() : gameVisible(); }

}  // namespace ui
