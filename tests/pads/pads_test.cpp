// The merged pad state and the HID reader, on scripted HID devices and a
// test clock. The reader's lists last for the whole program, so the tests
// build on each other in the order written.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "hook_double.h"
#include "ui/hiddevices.h"
#include "ui/inputcontext.h"
#include "ui/padreader.h"
#include "ui/padreport.h"
#include "ui/pads.h"
#include "ui/padscan.h"
#include "ui/padsemulation.h"

namespace {

// --- scripted HID devices -------------------------------------------------

struct Scripted {
  std::wstring path;
  pads::HidProbe probe;
  bool openFails = false;
  std::deque<std::vector<uint8_t>> reports;
  bool unplugged = false;
  bool faults = false;
  bool ignoresCancel = false;  // a driver that never ends a cancelled read
  int probes = 0;
  // The read in flight, as the system holds it: the OVERLAPPED and buffer
  // handed to ReadFile, written when the read ends.
  bool open = false;
  void* buffer = nullptr;
  DWORD size = 0;
  OVERLAPPED* ov = nullptr;
};

constexpr ULONG_PTR kPending = 0x103;         // STATUS_PENDING
constexpr ULONG_PTR kCancelled = 0xC0000120;  // STATUS_CANCELLED
constexpr ULONG_PTR kGone = 0xC000009D;       // STATUS_DEVICE_NOT_CONNECTED

std::mutex g_devLock;
std::vector<Scripted> g_devices;
std::atomic<uint64_t> g_now{1000000};
// Waiting GetOverlappedResult calls that found their read still running after 3 s.
std::atomic<int> g_stuckWaits{0};

HANDLE handleOf(size_t i) { return reinterpret_cast<HANDLE>(0x7000 + i * 4); }
Scripted* deviceOf(HANDLE h) {
  size_t i = (reinterpret_cast<uintptr_t>(h) - 0x7000) / 4;
  return i < g_devices.size() ? &g_devices[i] : nullptr;
}

bool listPaths(std::vector<std::wstring>& out) {
  std::lock_guard<std::mutex> lock(g_devLock);
  for (const Scripted& d : g_devices)
    if (!d.unplugged) out.push_back(d.path);
  return true;
}
bool probe(const std::wstring& path, pads::HidProbe& out) {
  std::lock_guard<std::mutex> lock(g_devLock);
  for (Scripted& d : g_devices)
    if (d.path == path) {
      ++d.probes;
      out = d.probe;
      return true;
    }
  return false;
}
HANDLE openForReading(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_devLock);
  for (size_t i = 0; i < g_devices.size(); ++i)
    if (g_devices[i].path == path && !g_devices[i].openFails && !g_devices[i].unplugged) {
      g_devices[i].open = true;
      return handleOf(i);
    }
  return INVALID_HANDLE_VALUE;
}
// Ends the read in flight through the OVERLAPPED it was given, as the system
// does: its status and length, then its event.
void finish(Scripted& d, ULONG_PTR status, DWORD bytes) {
  OVERLAPPED* ov = d.ov;
  d.ov = nullptr;
  ov->InternalHigh = bytes;
  ov->Internal = status;
  SetEvent(ov->hEvent);
}
// Ends the read in flight with the next scripted report, when there are both.
void deliver(Scripted& d) {
  if (d.reports.empty() || !d.ov) return;
  std::vector<uint8_t> r = d.reports.front();
  d.reports.pop_front();
  DWORD n = DWORD(std::min<size_t>(r.size(), d.size));
  std::memcpy(d.buffer, r.data(), n);
  finish(d, 0, n);
}
BOOL readFile(HANDLE h, void* buffer, DWORD size, OVERLAPPED* ov) {
  std::unique_lock<std::mutex> lock(g_devLock);
  Scripted* d = deviceOf(h);
  if (d->faults) {
    lock.unlock();
    *static_cast<volatile int*>(nullptr) = 1;
  }
  if (d->unplugged) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return FALSE;
  }
  ov->Internal = kPending;
  ov->InternalHigh = 0;
  d->buffer = buffer;
  d->size = size;
  d->ov = ov;
  deliver(*d);
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}
// Reads the OVERLAPPED it is handed, as the system does.
BOOL overlappedResult(HANDLE, OVERLAPPED* ov, DWORD* bytes, BOOL wait) {
  std::unique_lock<std::mutex> lock(g_devLock);
  if (ov->Internal == kPending) {
    if (!wait) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    lock.unlock();
    WaitForSingleObject(ov->hEvent, 3000);  // the system's wait has no end
    lock.lock();
    if (ov->Internal == kPending) {
      ++g_stuckWaits;
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
  }
  *bytes = DWORD(ov->InternalHigh);
  if (ov->Internal == 0) return TRUE;
  SetLastError(ov->Internal == kCancelled ? ERROR_OPERATION_ABORTED : ERROR_DEVICE_NOT_CONNECTED);
  return FALSE;
}
BOOL cancelIo(HANDLE h, OVERLAPPED* ov) {
  std::lock_guard<std::mutex> lock(g_devLock);
  Scripted* d = deviceOf(h);
  if (!d->ov || d->ov != ov) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  if (!d->ignoresCancel) finish(*d, kCancelled, 0);
  return TRUE;
}
// Closing the handle ends its read as cancelled (a driver that ignores
// cancelling ends it later, through the same OVERLAPPED).
BOOL closeHandle(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_devLock);
  Scripted* d = deviceOf(h);
  d->open = false;
  if (d->ov && !d->ignoresCancel) finish(*d, kCancelled, 0);
  return TRUE;
}
ULONGLONG ticks() { return g_now.load(); }

const pads::HidDevices kScripted = {listPaths, probe, openForReading, readFile, overlappedResult, cancelIo, closeHandle,
                                    ticks};

Scripted* find(const wchar_t* path) {
  for (Scripted& d : g_devices)
    if (d.path == path) return &d;
  return nullptr;
}
void push(const wchar_t* path, std::vector<uint8_t> report) {
  std::lock_guard<std::mutex> lock(g_devLock);
  Scripted* d = find(path);
  d->reports.push_back(std::move(report));
  deliver(*d);
}
// Unplugging ends the read in flight with an error.
void unplug(const wchar_t* path) {
  std::lock_guard<std::mutex> lock(g_devLock);
  Scripted* d = find(path);
  d->unplugged = true;
  if (d->ov) finish(*d, kGone, 0);
}
void plugIn(const wchar_t* path) {
  std::lock_guard<std::mutex> lock(g_devLock);
  find(path)->unplugged = false;
}
bool readPending(const wchar_t* path) {
  std::lock_guard<std::mutex> lock(g_devLock);
  return find(path)->ov != nullptr;
}

const wchar_t kDualSense[] = L"\\\\?\\hid#vid_054c&pid_0ce6&mi_03#7&1#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kSwitch[] =
    L"\\\\?\\HID#{00001124-0000-1000-8000-00805F9B34FB}_VID&0002057e_PID&2009#9&2#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kDualShock[] = L"\\\\?\\hid#vid_054c&pid_09cc#8&1#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kHidden[] = L"\\\\?\\hid#vid_054c&pid_05c4#8&2#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kKeyboard[] = L"\\\\?\\hid#vid_046d&pid_c31c&mi_00#8&3#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kMouseLike[] = L"\\\\?\\hid#vid_054c&pid_0ce6&mi_01#8&4#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// Plugged in late, one at a time.
const wchar_t kLateDualSense[] = L"\\\\?\\hid#vid_054c&pid_0ce6#a&1#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kLateDualShock[] = L"\\\\?\\hid#vid_054c&pid_09cc#a&2#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kLateSwitch[] = L"\\\\?\\hid#vid_057e&pid_2009#a&3#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kStubborn[] = L"\\\\?\\hid#vid_054c&pid_0ce6#a&4#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Recorded report forms: DualSense USB (id 0x01, 64 bytes), DualShock 4 USB,
// Switch Pro full report (id 0x30).
std::vector<uint8_t> dualSenseUsb(uint8_t face, uint8_t lx = 0x80, uint8_t ly = 0x80) {
  std::vector<uint8_t> r(64, 0);
  r[0] = 0x01;
  r[1] = lx;
  r[2] = ly;
  r[3] = 0x80;
  r[4] = 0x80;
  r[8] = uint8_t(0x08 | face);
  return r;
}
std::vector<uint8_t> dualShockUsb(uint8_t face) {
  std::vector<uint8_t> r(64, 0);
  r[0] = 0x01;
  r[1] = r[2] = r[3] = r[4] = 0x80;
  r[5] = uint8_t(0x08 | face);
  return r;
}
std::vector<uint8_t> switchFull(uint8_t b3) {
  std::vector<uint8_t> r(64, 0);
  r[0] = 0x30;
  r[3] = b3;
  // Sticks at rest, 2048 each.
  r[6] = 0x00; r[7] = 0x08; r[8] = 0x80;
  r[9] = 0x00; r[10] = 0x08; r[11] = 0x80;
  return r;
}

template <class F>
bool waitFor(F cond, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (cond()) return true;
    Sleep(5);
  }
  return cond();
}

int countLines(const std::string& needle) {
  pads::tick();
  int n = 0;
  for (const std::string& l : hookdouble::logLines()) n += l.find(needle) != std::string::npos;
  return n;
}

bool seenKind(int kind) {
  std::lock_guard<std::mutex> lock(pads::readerLock());
  for (const pads::SeenPad& p : pads::seenPads())
    if (p.kind == kind) return true;
  return false;
}

// --- the hook's or XInput's pads --------------------------------------------

pads::PadState g_xinput[4];
bool g_xinputThere[4];
int g_xinputCalls = 0;
unsigned long __stdcall fakeXInput(unsigned long user, void* state) {
  ++g_xinputCalls;
  if (user > 3 || !g_xinputThere[user]) return 1167;  // ERROR_DEVICE_NOT_CONNECTED
  std::memcpy(static_cast<uint8_t*>(state) + 4, &g_xinput[user], sizeof(pads::PadState));
  return 0;
}
int g_hookAnswer = 0;
int fakeHook(pads::PadState* out) {
  *out = pads::PadState{};
  return g_hookAnswer;
}

class Pads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pads::setHidDevices(&kScripted);
    // The layer's markers are looked for in a module without them (this
    // program holds the menu's own table of them).
    pads::setMarkerModule(GetModuleHandleW(L"kernel32.dll"));
    pads::HidProbe pad{true, true, 0x054C, 0x0CE6, 1, 5, 64};
    pads::HidProbe sw{true, true, 0x057E, 0x2009, 1, 4, 64};
    pads::HidProbe ds4{true, true, 0x054C, 0x09CC, 1, 5, 64};
    pads::HidProbe hidden{true, true, 0x054C, 0x05C4, 1, 5, 64};
    pads::HidProbe keyboard{true, true, 0x046D, 0xC31C, 1, 6, 9};
    pads::HidProbe padKeyboard{true, true, 0x054C, 0x0CE6, 1, 6, 9};  // a pad's non-pad collection
    std::lock_guard<std::mutex> lock(g_devLock);
    g_devices.resize(10);
    g_devices[0].path = kDualSense; g_devices[0].probe = pad;
    g_devices[1].path = kSwitch; g_devices[1].probe = sw;
    g_devices[2].path = kDualShock; g_devices[2].probe = ds4;
    g_devices[3].path = kHidden; g_devices[3].probe = hidden; g_devices[3].openFails = true;
    g_devices[4].path = kKeyboard; g_devices[4].probe = keyboard;
    g_devices[5].path = kMouseLike; g_devices[5].probe = padKeyboard;
    const wchar_t* late[4] = {kLateDualSense, kLateDualShock, kLateSwitch, kStubborn};
    const pads::HidProbe lateProbe[4] = {pad, ds4, sw, pad};
    for (int i = 0; i < 4; ++i) {
      g_devices[6 + i].path = late[i];
      g_devices[6 + i].probe = lateProbe[i];
      g_devices[6 + i].unplugged = true;
    }
    g_devices[9].ignoresCancel = true;
  }
  static bool read(pads::PadState& s) { return util::readPadState(s); }
};

TEST_F(Pads, HookSourceIsReadAloneAndAnswersWithoutButtons) {
  pads::setSources(fakeHook, fakeXInput);
  g_hookAnswer = 1;
  pads::PadState s;
  EXPECT_TRUE(read(s));
  g_hookAnswer = 0;
  EXPECT_FALSE(read(s));
  EXPECT_EQ(g_xinputCalls, 0);
  EXPECT_TRUE(pads::padInUse());
}

TEST_F(Pads, XInputUsersMergeWholeSticks) {
  pads::setSources(nullptr, fakeXInput);
  g_xinputThere[0] = g_xinputThere[2] = true;
  g_xinput[0] = pads::PadState{0x1000, 0, 30, 10000, 0, 0, 0};
  g_xinput[2] = pads::PadState{0x0001, 40, 0, 0, -10000, 0, 0};
  pads::PadState s;
  g_xinputCalls = 0;
  ASSERT_TRUE(read(s));
  EXPECT_EQ(g_xinputCalls, 4);  // all four users read
  EXPECT_EQ(s.buttons, 0x1001);
  EXPECT_EQ(s.leftTrigger, 40);
  EXPECT_EQ(s.rightTrigger, 30);
  EXPECT_EQ(s.leftX, 10000);
  EXPECT_EQ(s.leftY, 0);
  g_xinput[2].leftY = -12000;
  ASSERT_TRUE(read(s));
  EXPECT_EQ(s.leftX, 0);
  EXPECT_EQ(s.leftY, -12000);
  g_xinputThere[0] = g_xinputThere[2] = false;
  EXPECT_FALSE(read(s));
  EXPECT_EQ(s.buttons, 0);
}

TEST_F(Pads, ReaderOpensPadsAndLogsEachPathOnce) {
  pads::PadState s;
  read(s);  // the first request starts the reader
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 3; }));
  EXPECT_TRUE(pads::readerRunning());
  EXPECT_EQ(countLines("pads: DualSense (USB) read for the menu by Lumicade itself (HID, read only)"), 1);
  EXPECT_EQ(countLines("pads: Switch Pro controller (Bluetooth) read for the menu by Lumicade itself"), 1);
  EXPECT_EQ(countLines("pads: DualShock 4 (USB) read for the menu"), 1);
  EXPECT_EQ(countLines("pads: a DualShock 4 is connected but can't be opened for reading (hidden by HidHide, or held "
                       "by another program): it reaches the menu if a remapper shows it as an Xbox pad"),
            1);
  // Two more enumerations: the blocked pad is tried again but logged once,
  // the keyboard and the pad's other collection are not probed again.
  for (int pass = 0; pass < 2; ++pass) {
    int before;
    {
      std::lock_guard<std::mutex> lock(g_devLock);
      before = g_devices[3].probes;
    }
    g_now += 5001;
    read(s);
    ASSERT_TRUE(waitFor([&] {
      std::lock_guard<std::mutex> lock(g_devLock);
      return g_devices[3].probes > before;
    }));
  }
  EXPECT_EQ(countLines("can't be opened for reading"), 1);
  EXPECT_EQ(countLines("read for the menu"), 3);
  std::lock_guard<std::mutex> lock(g_devLock);
  EXPECT_EQ(g_devices[3].probes, 3);
  EXPECT_EQ(g_devices[4].probes, 1);
  EXPECT_EQ(g_devices[5].probes, 1);
  EXPECT_EQ(g_devices[0].probes, 1);  // open: not probed again
}

TEST_F(Pads, FamilyFollowsTheHidPadWithAButton) {
  pads::setSources(nullptr, fakeXInput);
  pads::PadState s;
  push(kDualSense, dualSenseUsb(0));  // first in the reader's list
  ASSERT_TRUE(waitFor([&] {
    read(s);
    return seenKind(2);
  }));
  push(kSwitch, switchFull(0x04));  // the Switch's B, at the bottom: A
  push(kDualShock, dualShockUsb(0));
  ASSERT_TRUE(waitFor([&] {
    read(s);
    return seenKind(1) && seenKind(2) && seenKind(3);
  }));
  util::setPadFamily(0);
  ASSERT_TRUE(read(s));
  EXPECT_EQ(s.buttons, 0x1000);
  EXPECT_EQ(util::padFamily(), 2);
  EXPECT_EQ(pads::candidateButtons(), 0x1000);
  EXPECT_EQ(pads::candidateKind(), 3);
  EXPECT_EQ(countLines("pads: menu buttons come from Lumicade's own HID reader (Switch Pro pad)"), 1);
  // Both holding: the one first in the reader's list (the DualSense).
  push(kDualSense, dualSenseUsb(0x40));  // circle: B
  ASSERT_TRUE(waitFor([&] { return read(s) && s.buttons == 0x3000; }));
  EXPECT_EQ(util::padFamily(), 1);
  // Buttons released: the family keeps its value.
  push(kSwitch, switchFull(0));
  ASSERT_TRUE(waitFor([&] { return read(s) && s.buttons == 0x2000; }));
  EXPECT_EQ(util::padFamily(), 1);
  push(kDualSense, dualSenseUsb(0));
  ASSERT_TRUE(waitFor([&] { return read(s) && s.buttons == 0; }));
  EXPECT_EQ(util::padFamily(), 1);
}

TEST_F(Pads, XboxButtonsNameTheConnectedPadWhileItIsFresh) {
  pads::setSources(nullptr, fakeXInput);
  g_xinputThere[1] = true;
  g_xinput[1] = pads::PadState{0x1000, 0, 0, 0, 0, 0, 0};
  pads::PadState s;
  // Unplug the Switch so that only PlayStation pads are left.
  unplug(kSwitch);
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 2; }));
  EXPECT_FALSE(seenKind(3));  // its record goes at once
  EXPECT_EQ(countLines("pads: Switch Pro controller disconnected"), 1);

  g_now += 1000;  // earlier reports are old now
  uint64_t t0 = g_now;
  push(kDualShock, dualShockUsb(0));
  push(kDualSense, dualSenseUsb(0));
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard<std::mutex> lock(pads::readerLock());
    int fresh = 0;
    for (const pads::SeenPad& p : pads::seenPads()) fresh += p.lastReport == t0;
    return fresh == 2;
  }));
  g_now = t0 + 200;
  util::setPadFamily(2);
  ASSERT_TRUE(read(s));
  EXPECT_EQ(util::padFamily(), 1);
  EXPECT_EQ(countLines("pads: menu buttons come through XInput"), 1);
  g_now = t0 + 500;
  EXPECT_EQ(pads::hidPadKind(), 1);
  g_now = t0 + 501;  // 501 ms old counts nowhere
  pads::PadState hid{};
  EXPECT_FALSE(pads::readHidPads(hid, nullptr));
  EXPECT_EQ(pads::hidPadKind(), 0);
  g_now = t0 + 600;
  ASSERT_TRUE(read(s));
  EXPECT_EQ(util::padFamily(), 0);
  g_xinputThere[1] = false;
  EXPECT_FALSE(read(s));
}

TEST_F(Pads, MessageQueueHoldsSixtyFour) {
  pads::tick();
  for (int i = 0; i < 65; ++i) pads::queueMessage("pads: queued " + std::to_string(i));
  hookdouble::reset();
  EXPECT_EQ(countLines("pads: queued "), 64);
  EXPECT_EQ(countLines("pads: queued 64"), 0);
}

TEST_F(Pads, FaultInTheLoopIsLoggedAndTheNextRequestStartsAFreshThread) {
  pads::PadState s;
  read(s);
  {
    std::lock_guard<std::mutex> lock(g_devLock);
    find(kDualShock)->faults = true;
  }
  push(kDualShock, dualShockUsb(0));
  ASSERT_TRUE(waitFor([] { return !pads::readerRunning(); }));
  EXPECT_EQ(countLines("pads: the HID reader stopped (exception 0xC0000005); pads read through Torvalen still work"), 1);
  {
    std::lock_guard<std::mutex> lock(pads::readerLock());
    EXPECT_TRUE(pads::seenPads().empty());
  }
  {
    std::lock_guard<std::mutex> lock(g_devLock);
    find(kDualShock)->faults = false;
  }
  unplug(kDualShock);
  read(s);
  EXPECT_TRUE(pads::readerRunning());
  push(kDualSense, dualSenseUsb(0x20));
  ASSERT_TRUE(waitFor([&] { return read(s) && s.buttons == 0x1000; }));
  EXPECT_EQ(countLines("read for the menu"), 0);  // its path was logged before
}

TEST_F(Pads, ReaderProbesXInputEveryThirtySeconds) {
  pads::setSystemXInputGetState(fakeXInput);
  pads::PadState s;
  g_xinputThere[2] = true;
  g_now += 30001;
  read(s);
  EXPECT_TRUE(waitFor([] { return pads::xinputPadConnected(); }));
  g_xinputThere[2] = false;
  g_now += 1000;
  read(s);
  Sleep(200);
  EXPECT_TRUE(pads::xinputPadConnected());  // not due yet
  g_now += 29001;
  read(s);
  EXPECT_TRUE(waitFor([] { return !pads::xinputPadConnected(); }));
  pads::setSystemXInputGetState(nullptr);
}

TEST_F(Pads, ReaderEndsThreeSecondsAfterTheLastRequest) {
  pads::PadState s;
  read(s);
  ASSERT_TRUE(pads::readerRunning());
  g_now += 2900;
  Sleep(200);
  EXPECT_TRUE(pads::readerRunning());
  g_now += 200;
  ASSERT_TRUE(waitFor([] { return !pads::readerRunning(); }));
  EXPECT_EQ(pads::openDeviceCount(), 0);
  std::lock_guard<std::mutex> lock(g_devLock);
  for (const Scripted& d : g_devices) EXPECT_FALSE(d.open);
}

// The buttons of the seen record of that kind, -1 without one.
int seenButtons(int kind) {
  std::lock_guard<std::mutex> lock(pads::readerLock());
  for (const pads::SeenPad& p : pads::seenPads())
    if (p.kind == kind) return p.state.buttons;
  return -1;
}

// The next enumeration, with a request that keeps the reader going.
void enumerateAgain() {
  pads::requestReader(g_now + 5001);
  g_now += 5001;
}

// The system keeps the address of a read's OVERLAPPED until the read ends:
// a pad plugged in (the device list grows) or an earlier one unplugged (the
// later ones move down) must not move the reads in flight.
TEST_F(Pads, ReadsInFlightStayWherePadsComeAndGo) {
  ASSERT_FALSE(pads::readerRunning());
  for (const wchar_t* early : {kDualSense, kSwitch, kDualShock}) unplug(early);
  plugIn(kLateDualSense);
  pads::requestReader(g_now);
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 1 && readPending(kLateDualSense); }));

  plugIn(kLateDualShock);
  enumerateAgain();
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 2 && readPending(kLateDualShock); }));
  ASSERT_TRUE(readPending(kLateDualSense));  // in flight while the list grew
  push(kLateDualSense, dualSenseUsb(0x20));
  EXPECT_TRUE(waitFor([] { return seenButtons(2) == 0x1000; })) << "the first pad's next report was lost";

  plugIn(kLateSwitch);
  enumerateAgain();
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 3 && readPending(kLateSwitch); }));
  unplug(kLateDualShock);  // the middle one
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 2; }));
  push(kLateSwitch, switchFull(0x04));
  EXPECT_TRUE(waitFor([] { return seenButtons(3) == 0x1000; })) << "the last pad's report was lost";
  push(kLateDualSense, dualSenseUsb(0));
  EXPECT_TRUE(waitFor([] { return seenButtons(2) == 0; }));
  EXPECT_EQ(seenButtons(1), -1);

  // The reader idles out: every read ends, and no wait is left hanging.
  g_now += 3001;
  ASSERT_TRUE(waitFor([] { return !pads::readerRunning(); }));
  EXPECT_EQ(g_stuckWaits.load(), 0);
  std::lock_guard<std::mutex> lock(g_devLock);
  for (const Scripted& d : g_devices) {
    EXPECT_FALSE(d.open);
    EXPECT_EQ(d.ov, nullptr);
  }
}

// A driver that never ends a cancelled read: the stop waits a bounded time
// and leaves the read's memory to it.
TEST_F(Pads, TheStopWaitsABoundedTimeForAReadThatNeverEnds) {
  for (const wchar_t* other : {kDualSense, kSwitch, kDualShock, kLateDualSense, kLateDualShock, kLateSwitch})
    unplug(other);
  plugIn(kStubborn);
  pads::requestReader(g_now);
  ASSERT_TRUE(waitFor([] { return pads::openDeviceCount() == 1 && readPending(kStubborn); }));
  const ULONGLONG start = GetTickCount64();
  g_now += 3001;
  ASSERT_TRUE(waitFor([] { return !pads::readerRunning(); }));
  EXPECT_LT(GetTickCount64() - start, 2900u);
  EXPECT_EQ(g_stuckWaits.load(), 0);
  EXPECT_TRUE(readPending(kStubborn));
  push(kStubborn, dualSenseUsb(0x20));  // it ends at last, into what the reader left
  EXPECT_FALSE(readPending(kStubborn));
}

TEST_F(Pads, AfterTheStopNoReaderStarts) {
  pads::shutdown();
  pads::PadState s;
  read(s);
  Sleep(100);
  EXPECT_FALSE(pads::readerRunning());
}

TEST(PadsMenuReader, TheMenuReadsTheMergedState) {
  pads::setSources(nullptr, fakeXInput);
  g_xinputThere[3] = true;
  g_xinput[3] = pads::PadState{0x2000, 7, 9, 0, 0, 0, 0};
  ui::setPadReader(nullptr);
  ui::PadReading r;
  ASSERT_TRUE(ui::readOwnPad(r));
  EXPECT_EQ(r.buttons, 0x2000);
  EXPECT_EQ(r.leftTrigger, 7);
  EXPECT_EQ(r.rightTrigger, 9);
  g_xinputThere[3] = false;
}

}  // namespace
