#include "ui/padreader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <memory>

#include "common/guard/guard.h"
#include "core/instance.h"
#include "ui/hiddevices.h"
#include "ui/padreport.h"
#include "ui/padscan.h"
#include "ui/padsemulation.h"

namespace pads {
namespace {

constexpr size_t kQueueLimit = 64;
constexpr size_t kOnceLimit = 64;
constexpr size_t kNotAPadLimit = 512;

std::mutex g_lock;
std::vector<SeenPad> g_seen;
std::vector<std::string> g_queue;
std::vector<std::wstring> g_once;

std::atomic<bool> g_running{false};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_startFailed{false};
std::atomic<uint64_t> g_lastRequest{0};
std::atomic<int> g_openCount{0};
std::atomic<bool> g_xinputConnected{false};

// Lists that last until the menu is unloaded; the reader thread alone uses them.
int g_nextDevice = 0;
std::vector<std::wstring> g_notAPad;
std::vector<std::wstring> g_previousPaths;

// What a read in flight is written into. The system keeps the address of the
// OVERLAPPED and the buffer until the read ends, so they live apart from the
// device list, which moves its records as pads come and go.
struct ReadSlot {
  OVERLAPPED ov{};
  HANDLE event = nullptr;
  std::vector<uint8_t> buffer;
};

struct Device {
  std::wstring path;
  HANDLE read = INVALID_HANDLE_VALUE;
  std::unique_ptr<ReadSlot> slot;
  bool inFlight = false;
  int kind = 0;
  int number = 0;
};

// How long closing a device waits for its cancelled read to end.
constexpr DWORD kCancelWaitMs = 1000;

void closeDevice(Device& d) {
  const HidDevices& hid = hidDevices();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_seen.erase(std::remove_if(g_seen.begin(), g_seen.end(), [&](const SeenPad& p) { return p.device == d.number; }),
                 g_seen.end());
  }
  bool ended = true;
  if (d.read != INVALID_HANDLE_VALUE) {
    if (d.inFlight) {
      DWORD n = 0;
      hid.cancelIo(d.read, &d.slot->ov);
      ended = WaitForSingleObject(d.slot->event, kCancelWaitMs) == WAIT_OBJECT_0 &&
              (hid.overlappedResult(d.read, &d.slot->ov, &n, FALSE) || GetLastError() != ERROR_IO_INCOMPLETE);
    }
    hid.closeHandle(d.read);
  }
  if (ended) {
    if (d.slot && d.slot->event) CloseHandle(d.slot->event);
    d.slot.reset();
  } else {
    // The read may still end: its OVERLAPPED, buffer and event stay for it.
    static_cast<void>(d.slot.release());
  }
  d.read = INVALID_HANDLE_VALUE;
  d.inFlight = false;
}

bool enumerateHidPads(std::vector<Device>& devices) {
  const HidDevices& hid = hidDevices();
  std::vector<std::wstring> paths;
  if (!hid.listPaths(paths)) return false;
  for (const std::wstring& path : paths) {
    bool open = std::any_of(devices.begin(), devices.end(), [&](const Device& d) { return d.path == path; });
    if (open || std::find(g_notAPad.begin(), g_notAPad.end(), path) != g_notAPad.end()) continue;
    HidProbe probe{};
    if (!hid.probe(path, probe)) continue;
    int kind = probe.attributesRead ? kindOfIds(probe.vendor, probe.product) : 0;
    bool pad = kind != 0 && probe.capsRead && isPadUsage(probe.usagePage, probe.usage);
    if (!pad) {
      if (probe.attributesRead && (kind == 0 || probe.capsRead) && g_notAPad.size() < kNotAPadLimit)
        g_notAPad.push_back(path);
      continue;
    }
    int number = g_nextDevice++;
    HANDLE h = hid.openForReading(path);
    char text[320];
    if (h == INVALID_HANDLE_VALUE) {
      if (firstTime(L"x" + path)) {
        std::snprintf(text, sizeof text,
                      "pads: a %s is connected but can't be opened for reading (hidden by HidHide, or held by another "
                      "program): it reaches the menu if a remapper shows it as an Xbox pad",
                      kindName(kind));
        queueMessage(text);
      }
      continue;
    }
    Device d;
    d.path = path;
    d.read = h;
    d.kind = kind;
    d.number = number;
    d.slot.reset(new ReadSlot);
    d.slot->buffer.assign(probe.inputReportLength ? probe.inputReportLength : 128, 0);
    d.slot->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::wstring lower = path;
    for (wchar_t& c : lower) c = wchar_t(std::towlower(c));
    const char* connection = (lower.find(L"00001124-0000-1000-8000-00805f9b34fb") != std::wstring::npos ||
                              lower.find(L"bthledevice") != std::wstring::npos)
                                 ? "Bluetooth"
                                 : "USB";
    if (firstTime(L"o" + path)) {
      std::snprintf(text, sizeof text, "pads: %s (%s) read for the menu by Lumicade itself (HID, read only)",
                    kindName(kind), connection);
      queueMessage(text);
    }
    devices.push_back(std::move(d));
  }
  std::sort(paths.begin(), paths.end());
  bool changed = paths != g_previousPaths;
  g_previousPaths = std::move(paths);
  return changed;
}

void disconnected(Device& d) {
  char text[96];
  std::snprintf(text, sizeof text, "pads: %s disconnected", kindName(d.kind));
  queueMessage(text);
  closeDevice(d);
}

// The device list lives on the thread's routine, outside the guard, so that
// the devices are closed after a fault as well.
void readerLoop(void* arg) {
  const HidDevices& hid = hidDevices();
  std::vector<Device>& devices = *static_cast<std::vector<Device>*>(arg);
  uint64_t nextEnumeration = 0;
  uint64_t nextProbe = 0;
  while (!g_stop) {
    uint64_t now = hid.ticks();
    uint64_t last = g_lastRequest;
    if (now > last && now - last > 3000 && (!emulationActive() || instance::anotherCopyOwns())) break;
    if (now >= nextEnumeration) {
      nextEnumeration = now + 5000;
      if (enumerateHidPads(devices)) nextProbe = 0;
    }
    for (Device& d : devices) {
      if (d.read == INVALID_HANDLE_VALUE || d.inFlight) continue;
      ReadSlot& r = *d.slot;
      ResetEvent(r.event);
      std::memset(&r.ov, 0, sizeof r.ov);
      r.ov.hEvent = r.event;
      if (hid.readFile(d.read, r.buffer.data(), DWORD(r.buffer.size()), &r.ov) || GetLastError() == ERROR_IO_PENDING)
        d.inFlight = true;
      else
        disconnected(d);
    }
    HANDLE events[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    for (Device& d : devices)
      if (d.inFlight && count < MAXIMUM_WAIT_OBJECTS) events[count++] = d.slot->event;
    if (count == 0)
      Sleep(50);
    else
      WaitForMultipleObjects(count, events, FALSE, 20);
    for (Device& d : devices) {
      if (!d.inFlight) continue;
      DWORD n = 0;
      ReadSlot& r = *d.slot;
      if (hid.overlappedResult(d.read, &r.ov, &n, FALSE)) {
        d.inFlight = false;
        PadState s{};
        if (parseReport(d.kind, r.buffer.size(), r.buffer.data(), std::min<size_t>(n, r.buffer.size()), s)) {
          std::lock_guard<std::mutex> lock(g_lock);
          uint64_t t = hid.ticks();
          auto it = std::find_if(g_seen.begin(), g_seen.end(), [&](const SeenPad& p) { return p.device == d.number; });
          if (it != g_seen.end()) {
            it->state = s;
            it->lastReport = t;
          } else {
            g_seen.push_back(SeenPad{d.number, d.kind, s, t});
          }
        }
      } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
        d.inFlight = false;
        disconnected(d);
      }
    }
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [](const Device& d) { return d.read == INVALID_HANDLE_VALUE; }),
                  devices.end());
    g_openCount = int(devices.size());
    if (now >= nextProbe) {
      nextProbe = now + 30000;
      if (XInputGetStateFn probe = systemXInputGetState()) {
        bool connected = false;
        for (unsigned long user = 0; user < 4 && !connected; ++user) {
          uint8_t state[16] = {};
          connected = probe(user, state) == 0;
        }
        g_xinputConnected = connected;
      }
    }
    feedEmulatedPad(now);
  }
}

void closeAll(std::vector<Device>& devices) {
  for (Device& d : devices) closeDevice(d);
  devices.clear();
  g_openCount = 0;
}

}  // namespace

std::mutex& readerLock() { return g_lock; }
std::vector<SeenPad>& seenPads() { return g_seen; }

void queueMessage(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_queue.size() < kQueueLimit) g_queue.push_back(text);
}

std::vector<std::string> takeMessages() {
  std::lock_guard<std::mutex> lock(g_lock);
  std::vector<std::string> out;
  out.swap(g_queue);
  return out;
}

bool firstTime(const std::wstring& key) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_once.size() >= kOnceLimit) return true;
  if (std::find(g_once.begin(), g_once.end(), key) != g_once.end()) return false;
  g_once.push_back(key);
  return true;
}

DWORD WINAPI readerThread(LPVOID module) {
  guard::Fault fault;
  std::vector<Device> devices;
  uint32_t code = guard::callGuardedEx(readerLoop, &devices, &fault);
  closeAll(devices);
  if (code != 0) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "pads: the HID reader stopped (exception 0x%08lX); pads read through Torvalen still work",
                  static_cast<unsigned long>(fault.code));
    queueMessage(text);
  }
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_seen.clear();
  }
  g_running = false;
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
  return 0;
}

void requestReader(uint64_t now) {
  g_lastRequest = now;
  if (g_running || g_stop || g_startFailed) return;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&readerThread), &module)) {
    g_startFailed = true;
    return;
  }
  g_running = true;
  HANDLE t = CreateThread(nullptr, 0, readerThread, module, 0, nullptr);
  if (!t) {
    g_running = false;
    g_startFailed = true;
    FreeLibrary(module);
    return;
  }
  CloseHandle(t);
}

bool readerRunning() { return g_running; }
int openDeviceCount() { return g_openCount; }
bool xinputPadConnected() { return g_xinputConnected; }
void stopReader() { g_stop = true; }

}  // namespace pads
