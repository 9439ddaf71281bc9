// A plugin for the in-process reload test of refused code changes: its
// TorvalenOnLoad hooks twelve routines of its own and watches two natives. It
// takes the hook's exports from the test program.
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace {
HMODULE self = nullptr;
std::atomic<int> loads{0}, installed{0}, watched{0};

template <class F>
F hookExport(const char* name) {
  return (F)(void*)GetProcAddress(GetModuleHandleW(nullptr), name);
}

// Long enough for the hook's first bytes, and not folded into their callers.
template <int N>
__attribute__((noinline)) int routine(int x) {
  volatile int v = x;
  v = v * 3 + N;
  v = v + 1;
  return v;
}
template <int N>
int (*original)(int) = nullptr;
template <int N>
int detour(int x) {
  return original<N>(x) + 1000;
}

struct Routine {
  int (*fn)(int);
  void* detour;
  void** original;
};
template <int... N>
auto table(std::integer_sequence<int, N...>) {
  return std::array<Routine, sizeof...(N)>{Routine{&routine<N>, (void*)&detour<N>, (void**)&original<N>}...};
}
const auto routines = table(std::make_integer_sequence<int, 12>());

void watcher(uint64_t, const uint64_t*, int32_t, uint64_t*) {}
}  // namespace

extern "C" __declspec(dllexport) void TorvalenOnLoad(void) {
  ++loads;
  auto install = hookExport<int (*)(HMODULE, void*, void*, void**, const void*, int)>("hookInstall");
  auto watch = hookExport<int (*)(uint64_t, void (*)(uint64_t, const uint64_t*, int32_t, uint64_t*))>("nativeWatch");
  int n = 0, w = 0;
  for (const Routine& r : routines) n += install(self, (void*)r.fn, r.detour, r.original, nullptr, 0) > 0;
  for (uint64_t id : {0xB001ull, 0xB002ull}) w += watch(id, watcher);
  installed = n;
  watched = w;
}

extern "C" __declspec(dllexport) int manyLoads(void) { return loads; }
extern "C" __declspec(dllexport) int manyInstalled(void) { return installed; }
extern "C" __declspec(dllexport) int manyWatched(void) { return watched; }
extern "C" __declspec(dllexport) int manyRoutines(void) { return (int)routines.size(); }
extern "C" __declspec(dllexport) int manyCall(int i, int x) { return routines[(size_t)i].fn(x); }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = module;
  return TRUE;
}
