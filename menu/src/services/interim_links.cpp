// Link-only stand-ins for interfaces of other areas that are not in the tree
// yet; each goes when its area lands.
#include <cstdint>
#include <string>

#include "core/addons.h"
#include "core/updates.h"
#include "spawner/spooner.h"
#include "ui/keycapture.h"
#include "ui/inputkeep.h"
#include "ui/newtags.h"

namespace ui {
// Replaced when the text area lands (NEW tags seen list).
void loadSeenList(const std::string&) {}
// Replaced when the text area lands.
std::string seenListText() { return ""; }
// Replaced when the input area lands (key capture): no capture starts.
void captureHotkey(CaptureCallback) {}
// Replaced when the input area lands.
void captureBindKey(CaptureCallback) {}
// Replaced when the input area lands.
bool captureWantsSecondButton() { return false; }
// Replaced when the input area lands.
int capturedModifiers() { return 0; }
}  // namespace ui

namespace pads {
// Replaced when the input area lands (keyboard filter): no filter.
bool keepKeyFromGame(int) { return false; }
}  // namespace pads

namespace updates {
// Replaced when the update check lands.
bool& checkSetting() {
  static bool on = true;
  return on;
}
}  // namespace updates

namespace addons {
// Off until the addon host lands: no keys of its own.
void loadSettings(const util::Ini&) {}
// Off until the addon host lands.
void saveSettings(util::Ini&) {}
}  // namespace addons

namespace spooner {
// Off until the spooner lands.
bool isActive() { return false; }
}  // namespace spooner
