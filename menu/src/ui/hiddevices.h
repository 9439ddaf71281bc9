// The HID device layer the pad reader stands on: enumeration, queries and
// overlapped reads. The real one is Windows' HID stack; tests and the menu
// driver put scripted devices here.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pads {

struct HidProbe {
  bool attributesRead;
  bool capsRead;
  unsigned short vendor, product;
  unsigned short usagePage, usage;
  unsigned short inputReportLength;
};

struct HidDevices {
  // The present HID interface paths; false when the list can't be had.
  bool (*listPaths)(std::vector<std::wstring>& out);
  // Opens the path for queries and reads its ids and, for supported ids,
  // its top-level collection. False when it can't be opened.
  bool (*probe)(const std::wstring& path, HidProbe& out);
  // Opens for overlapped reading; INVALID_HANDLE_VALUE on failure.
  HANDLE (*openForReading)(const std::wstring& path);
  BOOL (*readFile)(HANDLE h, void* buffer, DWORD size, OVERLAPPED* ov);
  BOOL (*overlappedResult)(HANDLE h, OVERLAPPED* ov, DWORD* bytes, BOOL wait);
  BOOL (*cancelIo)(HANDLE h, OVERLAPPED* ov);
  BOOL (*closeHandle)(HANDLE h);
  ULONGLONG (*ticks)();
};

// Windows' HID stack (SetupAPI and hid.dll, loaded on first use).
const HidDevices& systemHidDevices();
// Puts a device layer in place (null puts the system's back).
void setHidDevices(const HidDevices* devices);
const HidDevices& hidDevices();

}  // namespace pads
