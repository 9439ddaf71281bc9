// A game that imports XInputGetState from xinput1_4.dll by name and by ordinal 2, like the
// real one; it reports what the loader did into fixture-report.txt beside itself.
#include <windows.h>

#include <string>

#include "tests/loader/fixture_report.h"

extern "C" __declspec(dllimport) DWORD WINAPI XInputGetState(DWORD user, void* state);
// The same export, bound by ordinal 2 (see game_imports.def).
extern "C" __declspec(dllimport) DWORD WINAPI gameXInputGetStateOrdinal2(DWORD user, void* state);

int main() {
  DWORD mainThread = GetCurrentThreadId();
  // Static imports are loaded before main, so every other thread is the loader's.
  bool settled = report::settle({mainThread}, 10000);

  bool offMain = false;
  std::wstring hooks = report::hooks(mainThread, &offMain);
  report::line(L"settled", settled ? L"1" : L"0");
  report::line(L"hooks", hooks);
  report::line(L"hook_off_main", offMain ? L"1" : L"0");
  report::line(L"xinput_by_name", report::moduleOf(reinterpret_cast<void*>(&XInputGetState)));
  report::line(L"xinput_by_ordinal",
               report::moduleOf(reinterpret_cast<void*>(&gameXInputGetStateOrdinal2)));

  HMODULE sys = report::systemXInput();
  auto sysGetState = reinterpret_cast<DWORD(WINAPI*)(DWORD, void*)>(
      reinterpret_cast<void*>(sys ? GetProcAddress(sys, "XInputGetState") : nullptr));
  for (DWORD user : {0u, 7u}) {
    BYTE state[16] = {};
    std::wstring u = std::to_wstring(user);
    report::line(L"by_name_" + u, std::to_wstring(XInputGetState(user, state)));
    report::line(L"by_ordinal_" + u, std::to_wstring(gameXInputGetStateOrdinal2(user, state)));
    report::line(L"system_" + u, sysGetState ? std::to_wstring(sysGetState(user, state)) : L"none");
  }

  std::wstring out = report::modulePath(nullptr);
  out = out.substr(0, out.find_last_of(L'\\')) + L"\\fixture-report.txt";
  return report::write(out.c_str()) ? 0 : 1;
}
