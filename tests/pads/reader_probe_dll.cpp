// A plugin-like DLL holding the pad reader over an empty device layer: it
// starts the reader thread and is freed by its loader at once.
#include <windows.h>

#include "ui/hiddevices.h"
#include "ui/padreader.h"

namespace {
bool listPaths(std::vector<std::wstring>&) { return true; }
bool probe(const std::wstring&, pads::HidProbe&) { return false; }
HANDLE openForReading(const std::wstring&) { return INVALID_HANDLE_VALUE; }
BOOL readFile(HANDLE, void*, DWORD, OVERLAPPED*) { return FALSE; }
BOOL overlappedResult(HANDLE, OVERLAPPED*, DWORD*, BOOL) { return FALSE; }
BOOL cancelIo(HANDLE, OVERLAPPED*) { return TRUE; }
BOOL closeHandle(HANDLE) { return TRUE; }
ULONGLONG ticks() { return GetTickCount64(); }
const pads::HidDevices kNone = {listPaths, probe, openForReading, readFile, overlappedResult, cancelIo, closeHandle,
                                ticks};
}  // namespace

extern "C" __declspec(dllexport) int probeStartReader() {
  pads::setHidDevices(&kNone);
  pads::requestReader(GetTickCount64());
  return pads::readerRunning() ? 1 : 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
