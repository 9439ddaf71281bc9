/*
 * Gives the menu tests a game they fully control: a tick count, a visibility answer and a pad
 * reading held in globals that the fakes hand to the ui code. A test changes a global, sends keys
 * with press and release, runs a frame and reads the result. SetUp installs the fakes and then
 * clears the ui state, so tests can run in any order.
 */
#include "keys_fixture.h"

#include "core/process.h"
#include "hook_double.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/overlaywindow.h"

namespace keysfx {

uint32_t ticks = 0;
bool visible = true;
ui::PadReading pad{0, 0, 0};
bool padAnswers = false;

namespace {
uint32_t fakeTicks() { return ticks; }
bool fakeVisible() { return visible; }
// A failed reading leaves out untouched, so pad input then reaches the key table only through the
// hook's key events.
bool fakePad(ui::PadReading& out) {
  if (!padAnswers) return false;
  out = pad;
  return true;
}
}  // namespace

void press(int vk, bool alt) { ui::keyboardHandler(uint32_t(vk), 1, 0, 0, alt ? 1 : 0, 0, 0); }
// The last two arguments set a release apart from a press: 1, 1 here and 0, 0 in press.
void release(int vk) { ui::keyboardHandler(uint32_t(vk), 1, 0, 0, 0, 1, 1); }

// Counts lines, not occurrences: a line that holds the text twice adds one.
int countLog(const std::string& text) {
  int n = 0;
  for (const std::string& l : hookdouble::logLines())
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

ui::LayerInfo layerOf(int kind, bool miniXs, bool vrel, bool lmb, bool bandaid) {
  ui::LayerInfo l;
  l.kind = kind;
  l.miniXs = miniXs;
  l.vrel = vrel;
  l.larpMoreBetter = lmb;
  l.bandaid = bandaid;
  return l;
}

void Keys::SetUp() {
  ticks = 1000000;
  visible = true;
  pad = ui::PadReading{0, 0, 0};
  padAnswers = false;
  ui::setTickSource(fakeTicks);
  ui::setVisibleSource(fakeVisible);
  ui::setPadReader(fakePad);
  ui::setComboFormed(nullptr);
  ui::setOpen(false);
  ui::setTyping(false);
  ui::setCapturingKey(false);
  ui::resetKeys();
  ui::resetHotkeySettings();
  ui::resetOverlayWindow();
  const ui::LayerInfo none;
  ui::useLayer(&none);
  hookdouble::reset();
  // Set after the reset, so these values hold whatever the reset leaves. -1 means the hook gives
  // no answer about the view.
  hookdouble::inView = -1;
  hookdouble::hookKeys[0] = 192;
  hookdouble::hookKeys[1] = 45;
  hookdouble::acceptKeys = true;
  hookdouble::canReload = true;
  app::cleanRecording = false;
}

void Keys::TearDown() {
  ui::setTickSource(nullptr);
  ui::setVisibleSource(nullptr);
  ui::setPadReader(nullptr);
  ui::useLayer(nullptr);
}

}  // namespace keysfx
