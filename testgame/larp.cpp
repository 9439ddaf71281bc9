// A layer-like host: a small main module that maps the game image as a module named
// larp-image-game.exe (beside it) and runs the game from there.
//   larp.exe [--load-hook] [--map-delay-ms N] [--read-hid-pad] [--ws-triggers] [game options...]
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "testgame/larp/larpinput.h"

namespace {

// The result has no trailing separator, so callers add one; a path without a separator gives ".".
std::wstring exeDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  size_t cut = p.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring(L".") : p.substr(0, cut);
}

using Run = int (*)(int, wchar_t**);

}  // namespace

// Runs a pass on the caller's own thread; it does nothing until larpinput::start() has created its
// thread.
extern "C" __declspec(dllexport) void larpInputPass() { larpinput::passNow(); }

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<wchar_t*> pass{argv[0]};
  bool loadHook = false;
  unsigned long delayMs = 0;
  larpinput::Options options;
  // The host's own switches are taken out and the rest goes to the game in order, including a
  // --map-delay-ms that has no value after it.
  for (int i = 1; i < argc; ++i) {
    if (!wcscmp(argv[i], L"--load-hook")) {
      loadHook = true;
    } else if (!wcscmp(argv[i], L"--read-hid-pad")) {
      options.readHidPad = true;
    } else if (!wcscmp(argv[i], L"--ws-triggers")) {
      options.wsTriggers = true;
    } else if (!wcscmp(argv[i], L"--map-delay-ms") && i + 1 < argc) {
      delayMs = wcstoul(argv[++i], nullptr, 10);
    } else {
      pass.push_back(argv[i]);
    }
  }
  std::wstring dir = exeDir();
  // Comes before the game image is mapped, with the delay between the two; a failed load is
  // reported and the run goes on.
  if (loadHook && !LoadLibraryW((dir + L"\\mods\\Torvalen.dll").c_str())) {
    fwprintf(stderr, L"larp: mods\\Torvalen.dll did not load (%lu)\n", GetLastError());
  }
  if (delayMs) Sleep(delayMs);
  HMODULE image = LoadLibraryW((dir + L"\\larp-image-game.exe").c_str());
  if (!image) {
    fwprintf(stderr, L"larp: larp-image-game.exe did not load (%lu)\n", GetLastError());
    return 5;
  }
  auto run = reinterpret_cast<Run>(reinterpret_cast<void*>(GetProcAddress(image, "testgameRun")));
  if (!run) {
    fwprintf(stderr, L"larp: larp-image-game.exe has no testgameRun\n");
    return 5;
  }
  // The list ends in a null like a normal argv, and the count leaves it out: three entries here
  // make an argc of 2.
  pass.push_back(nullptr);
  larpinput::start(dir, options);
  int rc = run(static_cast<int>(pass.size()) - 1, pass.data());
  larpinput::stop();
  // pass points into this memory, so it is freed only after the game has returned.
  LocalFree(argv);
  return rc;
}
