// The pads module: one merged pad state for the menu and its features, the
// pad family for button names, the module's settings and its frame step.
#pragma once

#include <cstdint>

#include "ui/inputkeep.h"
#include "ui/padstate.h"

namespace util {
// One merged state of the hook's pads (or XInput) and the HID pads; zeroed
// first. True when any source answered.
bool readPadState(pads::PadState& state);
}  // namespace util

namespace pads {

// Merges the HID pads that reported within 500 ms into `state`; writes the
// family (1 PlayStation, 2 Switch Pro) only when such a pad holds a button.
bool readHidPads(PadState& state, int* family);
// 1 when a PlayStation pad reported within 500 ms, else 2 for a Switch Pro
// controller, else 0.
int hidPadKind();
void notePadInUse();
bool padInUse();
void readSettings();
// Tests: the next readSettings reads settings.ini again.
void forgetSettingsForTests();
void tick();
// At unload: every stub passes the input through; the IGameInput is given
// back unless the process is ending.
void shutdown(bool processEnding = false);

struct Settings {
  bool gameFilter;
  bool emulation;
  bool emulationForced;
  bool menuKeysOnly;
  bool keyboardDriving;
};
const Settings& settings();

// Buttons of fresh HID pads the layer is not known to read, and the kind of
// the last of them.
uint16_t candidateButtons();
int candidateKind();

// The sources of step 1 of readPadState; tests put their own here before the
// first call (null leaves the source unbound).
using GetPadStateFn = int (*)(PadState* out);
using XInputGetStateFn = unsigned long(__stdcall*)(unsigned long user, void* state);
void setSources(GetPadStateFn hook, XInputGetStateFn xinput);

}  // namespace pads
