#include "ui/hiddevices.h"

#include <setupapi.h>

#include <cstring>

namespace pads {
namespace {

// hid.dll and setupapi.dll, bound on first use so that the menu has no
// import on them.
struct HidAttributes {
  ULONG size;
  USHORT vendor, product, version;
};
struct HidCaps {
  USHORT usage, usagePage, inputReportLength, outputReportLength, featureReportLength;
  USHORT reserved[17];
  USHORT counts[10];
};
using GetHidGuidFn = void(WINAPI*)(GUID*);
using GetAttributesFn = BOOLEAN(WINAPI*)(HANDLE, HidAttributes*);
using GetPreparsedFn = BOOLEAN(WINAPI*)(HANDLE, void**);
using FreePreparsedFn = BOOLEAN(WINAPI*)(void*);
using GetCapsFn = LONG(WINAPI*)(void*, HidCaps*);
using GetClassDevsFn = HDEVINFO(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
using EnumInterfacesFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
using InterfaceDetailFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_W,
                                        DWORD, PDWORD, PSP_DEVINFO_DATA);
using DestroyListFn = BOOL(WINAPI*)(HDEVINFO);

struct Api {
  bool tried = false;
  GetHidGuidFn getGuid = nullptr;
  GetAttributesFn getAttributes = nullptr;
  GetPreparsedFn getPreparsed = nullptr;
  FreePreparsedFn freePreparsed = nullptr;
  GetCapsFn getCaps = nullptr;
  GetClassDevsFn getClassDevs = nullptr;
  EnumInterfacesFn enumInterfaces = nullptr;
  InterfaceDetailFn interfaceDetail = nullptr;
  DestroyListFn destroyList = nullptr;
};
Api g_api;

template <class T>
void bind(T& fn, HMODULE m, const char* name) {
  fn = m ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

const Api& api() {
  if (!g_api.tried) {
    g_api.tried = true;
    HMODULE hid = LoadLibraryW(L"hid.dll");
    HMODULE setup = LoadLibraryW(L"setupapi.dll");
    bind(g_api.getGuid, hid, "HidD_GetHidGuid");
    bind(g_api.getAttributes, hid, "HidD_GetAttributes");
    bind(g_api.getPreparsed, hid, "HidD_GetPreparsedData");
    bind(g_api.freePreparsed, hid, "HidD_FreePreparsedData");
    bind(g_api.getCaps, hid, "HidP_GetCaps");
    bind(g_api.getClassDevs, setup, "SetupDiGetClassDevsW");
    bind(g_api.enumInterfaces, setup, "SetupDiEnumDeviceInterfaces");
    bind(g_api.interfaceDetail, setup, "SetupDiGetDeviceInterfaceDetailW");
    bind(g_api.destroyList, setup, "SetupDiDestroyDeviceInfoList");
  }
  return g_api;
}

bool systemListPaths(std::vector<std::wstring>& out) {
  const Api& a = api();
  if (!a.getGuid || !a.getClassDevs || !a.enumInterfaces || !a.interfaceDetail || !a.destroyList) return false;
  GUID guid;
  a.getGuid(&guid);
  HDEVINFO set = a.getClassDevs(&guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return false;
  SP_DEVICE_INTERFACE_DATA data;
  data.cbSize = sizeof data;
  for (DWORD i = 0; a.enumInterfaces(set, nullptr, &guid, i, &data); ++i) {
    DWORD needed = 0;
    a.interfaceDetail(set, &data, nullptr, 0, &needed, nullptr);
    if (needed == 0) continue;
    std::vector<uint8_t> buffer(needed + sizeof(wchar_t), 0);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
    detail->cbSize = 8;
    if (!a.interfaceDetail(set, &data, detail, needed, nullptr, nullptr)) continue;
    out.emplace_back(detail->DevicePath);
  }
  a.destroyList(set);
  return true;
}

bool systemProbe(const std::wstring& path, HidProbe& out) {
  const Api& a = api();
  std::memset(&out, 0, sizeof out);
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  HidAttributes attr{};
  attr.size = 12;
  if (a.getAttributes && a.getAttributes(h, &attr)) {
    out.attributesRead = true;
    out.vendor = attr.vendor;
    out.product = attr.product;
    void* preparsed = nullptr;
    if (a.getPreparsed && a.getCaps && a.freePreparsed && a.getPreparsed(h, &preparsed)) {
      HidCaps caps{};
      if (a.getCaps(preparsed, &caps) == 0x00110000) {
        out.capsRead = true;
        out.usagePage = caps.usagePage;
        out.usage = caps.usage;
        out.inputReportLength = caps.inputReportLength;
      }
      a.freePreparsed(preparsed);
    }
  }
  CloseHandle(h);
  return true;
}

HANDLE systemOpen(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}
BOOL WINAPI_read(HANDLE h, void* b, DWORD n, OVERLAPPED* ov) { return ReadFile(h, b, n, nullptr, ov); }
BOOL systemResult(HANDLE h, OVERLAPPED* ov, DWORD* n, BOOL wait) { return GetOverlappedResult(h, ov, n, wait); }
BOOL systemCancel(HANDLE h, OVERLAPPED* ov) { return CancelIoEx(h, ov); }
BOOL systemClose(HANDLE h) { return CloseHandle(h); }
ULONGLONG systemTicks() { return GetTickCount64(); }

const HidDevices kSystem = {systemListPaths, systemProbe, systemOpen,  WINAPI_read,
                            systemResult,    systemCancel, systemClose, systemTicks};
const HidDevices* g_devices = &kSystem;

}  // namespace

const HidDevices& systemHidDevices() { return kSystem; }
void setHidDevices(const HidDevices* devices) { g_devices = devices ? devices : &kSystem; }
const HidDevices& hidDevices() { return *g_devices; }

}  // namespace pads
