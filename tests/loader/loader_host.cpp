// Loads xinput1_4.dll from its own folder at run time and calls its exports.
//   loader_host <report> layout [<hook to load first>]
//   loader_host <report> real                 every export against the system library
//   loader_host <report> stub [<stub path>]   every export with traceable arguments
//   loader_host <report> free                 loads, frees at once, then calls an export
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/loader/fixture_report.h"
#include "tests/loader/xinput_calls.h"

namespace {

struct Form {
  const xcalls::Export* e;
  bool byName;
  std::wstring label() const {
    std::wstring s = std::to_wstring(e->ordinal) + L".";
    if (!byName) return s + L"ordinal";
    return s + std::wstring(e->name, e->name + strlen(e->name));
  }
};

std::vector<Form> forms() {
  std::vector<Form> out;
  for (const auto& e : xcalls::kExports) {
    if (e.name) out.push_back({&e, true});
    out.push_back({&e, false});
  }
  return out;
}

FARPROC lookup(HMODULE m, const Form& f) {
  return GetProcAddress(m, f.byName ? f.e->name : MAKEINTRESOURCEA(f.e->ordinal));
}

std::wstring argText(int ordinal, const uint64_t* args) {
  int n = 0;
  for (const auto& e : xcalls::kExports)
    if (e.ordinal == ordinal) n = xcalls::argCount(e.shape);
  std::wstring s = std::to_wstring(ordinal) + L":";
  for (int i = 0; i < n; ++i) s += (i ? L"," : L"") + report::hex(args[i]);
  return s;
}

int layout(const wchar_t* preload) {
  DWORD mainThread = GetCurrentThreadId();
  if (preload && !LoadLibraryW(preload)) report::line(L"preload_error", std::to_wstring(GetLastError()));
  std::set<DWORD> before = report::threads();
  HMODULE x = LoadLibraryW(L"xinput1_4.dll");
  report::line(L"xinput", x ? report::modulePath(x) : L"none");
  bool settled = report::settle(before, 10000);
  bool offMain = false;
  report::line(L"settled", settled ? L"1" : L"0");
  report::line(L"hooks", report::hooks(mainThread, &offMain));
  return 0;
}

// One call made on a thread of its own, so that a function that raises (Wine's
// placeholders for what it does not implement) ends only that thread.
struct Probe {
  FARPROC fn;
  xcalls::Shape shape;
  const uint64_t* args;
  DWORD rc;
  DWORD thread;
  DWORD fault;
  std::string faultName;
};
Probe* g_probe = nullptr;

LONG CALLBACK probeHandler(EXCEPTION_POINTERS* ep) {
  if (!g_probe || GetCurrentThreadId() != g_probe->thread) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD* rec = ep->ExceptionRecord;
  g_probe->fault = rec->ExceptionCode;
  if (rec->ExceptionCode == 0x80000100 && rec->NumberParameters >= 2)  // Wine's stub exception
    g_probe->faultName = reinterpret_cast<const char*>(rec->ExceptionInformation[1]);
  ExitThread(1);
}

DWORD WINAPI probeThread(LPVOID p) {
  auto* probe = static_cast<Probe*>(p);
  probe->rc = xcalls::call(probe->fn, probe->shape, probe->args);
  return 0;
}

// The result as text: the number returned, or "fault:<code>:<function>".
std::wstring probe(FARPROC fn, xcalls::Shape shape, const uint64_t* args) {
  Probe pr{fn, shape, args, 0, 0, 0, {}};
  g_probe = &pr;
  HANDLE t = CreateThread(nullptr, 0, probeThread, &pr, CREATE_SUSPENDED, &pr.thread);
  ResumeThread(t);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  g_probe = nullptr;
  if (!pr.fault) return std::to_wstring(pr.rc);
  return L"fault:" + report::hex(pr.fault) + L":" +
         std::wstring(pr.faultName.begin(), pr.faultName.end());
}

int real() {
  AddVectoredExceptionHandler(1, probeHandler);
  HMODULE ours = LoadLibraryW(L"xinput1_4.dll");
  HMODULE sys = report::systemXInput();
  report::line(L"xinput", ours ? report::modulePath(ours) : L"none");
  report::line(L"system", sys ? report::modulePath(sys) : L"none");
  if (!ours || !sys) return 0;
  for (const Form& f : forms()) {
    FARPROC mine = lookup(ours, f);
    FARPROC theirs = lookup(sys, f);
    for (uint64_t user : {0ull, 7ull}) {
      std::vector<uint8_t> bufMine(5 * 512, 0), bufTheirs(5 * 512, 0);
      uint64_t a[5], b[5];
      for (int i = 0; i < 5; ++i) {
        bool ptr = xcalls::isPointer(f.e->shape, i);
        a[i] = ptr ? reinterpret_cast<uintptr_t>(&bufMine[i * 512]) : (i == 0 ? user : 0);
        b[i] = ptr ? reinterpret_cast<uintptr_t>(&bufTheirs[i * 512]) : (i == 0 ? user : 0);
      }
      if (f.e->shape == xcalls::Shape::Bool) a[0] = b[0] = TRUE;
      std::wstring r = mine ? probe(mine, f.e->shape, a) : L"noexport";
      r += L"/";
      r += theirs ? probe(theirs, f.e->shape, b) : L"missing";
      r += bufMine == bufTheirs ? L"/same" : L"/differ";
      report::line(L"real." + f.label() + L"." + std::to_wstring(user), r);
    }
  }
  return 0;
}

struct RaceArg {
  FARPROC fn;
  HANDLE go;
  uint64_t args[2];
  DWORD rc;
};

DWORD WINAPI raceThread(LPVOID p) {
  auto* r = static_cast<RaceArg*>(p);
  WaitForSingleObject(r->go, INFINITE);
  r->rc = xcalls::call(r->fn, xcalls::Shape::U32Ptr, r->args);
  return 0;
}

int stub(const wchar_t* stubPath) {
  HMODULE ours = LoadLibraryW(L"xinput1_4.dll");
  report::line(L"xinput", ours ? report::modulePath(ours) : L"none");
  if (!ours) return 0;

  // The first calls of all arrive at once from several threads.
  constexpr int kRacers = 8;
  static BYTE raceState[kRacers][16];
  RaceArg racers[kRacers];
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE threads[kRacers];
  for (int i = 0; i < kRacers; ++i) {
    racers[i] = {GetProcAddress(ours, "XInputGetState"), go,
                 {0x77700000ull + i, reinterpret_cast<uintptr_t>(raceState[i])}, 0};
    threads[i] = CreateThread(nullptr, 0, raceThread, &racers[i], 0, nullptr);
  }
  Sleep(50);
  SetEvent(go);
  WaitForMultipleObjects(kRacers, threads, TRUE, INFINITE);
  for (int i = 0; i < kRacers; ++i) {
    report::line(L"race." + std::to_wstring(i), report::hex(racers[i].rc));
    report::line(L"race_sent." + std::to_wstring(i), argText(2, racers[i].args));
    CloseHandle(threads[i]);
  }

  static BYTE arena[64 * 5 * 64];
  std::wstring order;
  int seq = 0;
  for (const Form& f : forms()) {
    FARPROC fn = lookup(ours, f);
    std::wstring label = f.label();
    order += (order.empty() ? L"" : L";") + label;
    if (!fn) {
      report::line(L"call." + label, L"noexport");
      continue;
    }
    uint64_t a[5] = {};
    for (int i = 0; i < xcalls::argCount(f.e->shape); ++i) {
      if (xcalls::isPointer(f.e->shape, i))
        a[i] = reinterpret_cast<uintptr_t>(&arena[(seq * 5 + i) * 64]);
      else if (xcalls::isByte(f.e->shape, i))
        a[i] = 0xB0u + (f.byName ? 1 : 2);
      else
        a[i] = 0xA0000000ull | (f.e->ordinal << 8) | ((f.byName ? 1 : 2) << 4) | i;
    }
    if (f.e->shape == xcalls::Shape::Bool) a[0] = f.byName ? 0x5A5A0001 : 0x5A5A0002;
    ++seq;
    report::line(L"call." + label, report::hex(xcalls::call(fn, f.e->shape, a)));
    report::line(L"sent." + label, argText(f.e->ordinal, a));
  }
  report::line(L"order", order);

  if (stubPath) {
    HMODULE s = LoadLibraryW(stubPath);
    auto seenFn = reinterpret_cast<int (*)(xcalls::SeenCall*, int)>(
        reinterpret_cast<void*>(s ? GetProcAddress(s, "stubSeen") : nullptr));
    static xcalls::SeenCall seen[256];
    int n = seenFn ? seenFn(seen, 256) : -1;
    report::line(L"seen_count", std::to_wstring(n));
    for (int i = 0; i < n; ++i)
      report::line(L"seen." + std::to_wstring(i), argText(seen[i].ordinal, seen[i].args));
  }
  return 0;
}

// A game that probes for XInput and frees it again at once, while the loader's thread is
// only starting, then calls through a pointer it kept.
int freed() {
  AddVectoredExceptionHandler(1, probeHandler);
  DWORD mainThread = GetCurrentThreadId();
  std::set<DWORD> before = report::threads();
  HMODULE x = LoadLibraryW(L"xinput1_4.dll");
  report::line(L"xinput", x ? report::modulePath(x) : L"none");
  if (!x) return 0;
  FARPROC getState = GetProcAddress(x, "XInputGetState");
  report::line(L"freed", FreeLibrary(x) ? L"1" : L"0");
  report::line(L"settled", report::settle(before, 10000) ? L"1" : L"0");
  HMODULE after = GetModuleHandleW(L"xinput1_4.dll");
  report::line(L"after_free", after ? report::modulePath(after) : L"none");
  bool offMain = false;
  report::line(L"hooks", report::hooks(mainThread, &offMain));
  static BYTE state[16];
  const uint64_t args[2] = {0, reinterpret_cast<uintptr_t>(state)};
  report::line(L"call", getState ? probe(getState, xcalls::Shape::U32Ptr, args) : L"noexport");
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 2;
  std::wstring mode = argv[2];
  const wchar_t* extra = argc > 3 ? argv[3] : nullptr;
  int rc = 2;
  if (mode == L"layout") rc = layout(extra);
  else if (mode == L"real") rc = real();
  else if (mode == L"stub") rc = stub(extra);
  else if (mode == L"free") rc = freed();
  if (rc != 0) return rc;
  return report::write(argv[1]) ? 0 : 1;
}
