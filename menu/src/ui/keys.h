// The menu's view of the keyboard and the pad buttons: the key table fed by
// the hook's keyboard handler, the per-frame input step and the seven
// navigation actions with auto-repeat.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

struct KeyState {
  bool down[256];
  int32_t pressCount[256];
  bool pressed[256];
  int32_t pressModifiers[256];
  uint32_t lastHookPadPress[256];
  uint32_t lastOwnPadPress[256];
  bool heldIgnored[256];
  double heldSince[256];
  bool warned[256];
  bool lastPressWasPad;
  bool menuWasOpen;
};

// Pad buttons in the XInput layout, 0x0400 and 0x0800 the trigger latches.
struct PadButtons {
  uint16_t buttons;
  uint16_t prevButtons;
  uint16_t ignored;
  uint16_t ownEdge;
  bool leftTriggerOn;
  bool rightTriggerOn;
};

enum NavId { kNavUp, kNavDown, kNavLeft, kNavRight, kNavSelect, kNavBack, kNavMenu, kNavCount };

struct NavAction {
  bool held;
  bool pressed;
  bool fire;
  double heldFrom;
  double nextRepeat;
};

struct ActionState {
  bool held;
  bool pressed;
};

KeyState& keyState();
PadButtons& padButtons();
NavAction& navAction(int action);
// Set when text entry ends: the action is held but ignored until released.
extern bool actionIgnored[kNavCount];

inline bool isPadKey(int vk) { return vk >= 195 && vk <= 218; }

// The handler registered with the hook.
void keyboardHandler(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended, int32_t isWithAlt,
                     int32_t wasDownBefore, int32_t isUpNow);
// The key whose release the handler swallows (a key that ended a capture).
extern int swallowedRelease;

bool keyDown(int vk);
bool keyPressed(int vk);
int keyPressModifiers(int vk);
int modifiersNow();
std::string modifierPrefix(int bits);
std::string fallbackKeyName(int vk);

// The menu's own pad reading folded into the key table.
void pollPadKeys();
// Once a frame, before key capture, navigation and text entry.
void inputFrame(double now);
ActionState actionState(int action);
// The menu toggle's pad combo: hotkey 0's combo, RB + d-pad Left by default.
int menuPadCombo();

// Everything back to the start (tests).
void resetKeys();

}  // namespace ui
