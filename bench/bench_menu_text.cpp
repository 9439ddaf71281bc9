// NEW tags over a 300-page tree beside the 16.7 ms frame (the drawing asks
// pageHasNew for every link row shown and newCount once a frame), and the
// text guard's window procedure per message against the game's procedure
// alone.
#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "ui/menu.h"
#include "ui/newtags.h"
#include "ui/textentry.h"

namespace {
LRESULT CALLBACK gameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_MOUSEMOVE) return (LRESULT)(wp + (WPARAM)lp);
  return DefWindowProcW(h, m, wp, lp);
}

HWND makeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = gameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchTextGuard";
    RegisterClassExW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, L"BenchTextGuard", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}
}  // namespace

int main() {
  // 300 pages of 12 rows: every page links the next three, one row in four is new.
  const int kPages = 300;
  for (int p = 0; p < kPages; ++p) ui::addPage("Page " + std::to_string(p), "page_" + std::to_string(p));
  for (int p = 0; p < kPages; ++p) {
    ui::Menu& m = ui::page(p);
    for (int l = 1; l <= 3; ++l) m.addLink("Link " + std::to_string(l), (p + l) % kPages, "", nullptr);
    for (int r = 0; r < 9; ++r) {
      m.addAction("Row " + std::to_string(r), "", nullptr);
      if (r % 4 == 0) m.since(p % 2 ? "0.13.1" : "0.12.0");
    }
  }
  volatile int sink = 0;
  uint32_t fresh = 0x10000000u;  // hashes never seen before, across runs
  auto freshHasNew = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      ui::markSeen(++fresh);  // a change: the cache starts again
      sink = sink + ui::pageHasNew((int32_t)(i % kPages));
    }
  };
  bench::report("ui::pageHasNew after a change (300 pages) vs the 16.7 ms frame", bench::bestNs(freshHasNew, 50),
                16.7e6, 0.02);
  auto cachedHasNew = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) sink = sink + ui::pageHasNew((int32_t)(i % kPages));
  };
  bench::report("ui::pageHasNew cached, 20 links a frame vs the 16.7 ms frame", bench::bestNs(cachedHasNew, 2000) * 20,
                16.7e6, 0.001);
  auto freshCount = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      ui::markSeen(++fresh);
      sink = sink + ui::newCount();
    }
  };
  bench::report("ui::newCount after a change (300 pages) vs the 16.7 ms frame", bench::bestNs(freshCount, 50), 16.7e6,
                0.02);
  auto cachedCount = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) sink = sink + ui::newCount();
  };
  bench::report("ui::newCount cached vs the 16.7 ms frame", bench::bestNs(cachedCount, 2000), 16.7e6, 0.0001);

  // The same message to the game's procedure alone and through the forwarder
  // and the guard (which passes it on).
  // The guard installs itself on the window in front, as while typing.
  HWND plain = makeWindow(), guarded = makeWindow();
  if (!plain || !guarded) {
    printf("text guard: no window\n");
    return 1;
  }
  ShowWindow(guarded, SW_SHOW);
  SetForegroundWindow(guarded);
  ui::textGuardStep(true);
  if (!GetPropW(guarded, L"Lumicade.TextGuard.WndProcForwarder.1")) {
    printf("text guard: not installed on the window in front\n");
    return 1;
  }
  auto send = [&](HWND w) {
    return [&, w](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) sink = sink + (int)SendMessageW(w, WM_MOUSEMOVE, (WPARAM)i, 1);
    };
  };
  bench::compare("a window message through the text guard vs the game's procedure alone", 2.0, 20000, send(guarded),
                 send(plain));
  return bench::finish();
}
