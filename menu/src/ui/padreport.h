// HID pad identification and report parsing into the XInput layout: pure,
// without windows.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/padstate.h"

namespace pads {

enum PadKind { kUnknownPad = 0, kDualShock4 = 1, kDualSense = 2, kSwitchPro = 3 };

// The pad kind of a vendor and product id, 0 when it is not a supported pad.
int kindOfIds(uint16_t vendor, uint16_t product);
// Whether a top-level collection is a pad's (generic desktop, joystick or gamepad).
bool isPadUsage(uint16_t usagePage, uint16_t usage);
// "DualShock 4", "DualSense", "Switch Pro controller", else "pad".
const char* kindName(int kind);

// Parses the first report of a read of `bytesRead` bytes from a device of
// `kind` whose report buffer holds `bufferSize` bytes. False for a report
// that is too short or of another id; `out` is then left as it was.
bool parseReport(int kind, size_t bufferSize, const uint8_t* data, size_t bytesRead, PadState& out);

}  // namespace pads
