// The emulated Xbox pad for a layer that reads only XInput pads: which kinds
// of pad the layer reads itself (its program's markers, its switches, SDL3,
// and what reaches the game), the per-frame decision, the feeding from the
// HID reader thread, and the note about a stale SDL3.dll.
#pragma once

#include <cstdint>
#include <string>

namespace pads {

void emulationStep();
// The decision for this frame's candidate pad buttons and kind.
void emulationDecide(uint16_t candidates, int kind, uint64_t now);
void feedEmulatedPad(uint64_t now);
void detectLayerReaders(uint64_t now);
bool layerSwitchOff(const char* name);
void markLayerReads(int kind, const char* reason);
void emulationOff(const char* reason);
void checkSdl3Copy();

// A kind the layer reads itself (its program's list or learned); never with
// pad_emulation=2.
bool kindReadByLayer(int kind);
bool emulationActive();
// 0 undecided, 1 on, 2 given up for this load.
int emulationState();
// From the import scan: give up (no XInput import after 6 scans, a fault),
// or carry on the adopted pad of the copy before.
void emulationGiveUp();
void emulationCarryOn();

// 64-bit FNV-1a over a whole file; false when it can't be read.
bool fileDigest(const std::wstring& path, uint64_t& digest);

// Test seams: whether the foreground window is the game's, and the digest of
// the earlier installer's SDL3.dll.
void setForegroundSource(bool (*foreground)());
void setSdl3CopyDigest(uint64_t digest);
// The module searched for the layer's markers (null: the main module).
void setMarkerModule(struct HINSTANCE__* module);
void resetEmulation();

}  // namespace pads
