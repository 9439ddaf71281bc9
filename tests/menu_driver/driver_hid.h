// The driver build's scripted HID pads (the stand-in's tghid.dll).
#pragma once

namespace driverhid {
// Puts them behind the pad reader's seam when the run scripts pads.
void install();
}  // namespace driverhid
