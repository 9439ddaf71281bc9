// Interfaces of other areas that the pad side calls, in their off state
// until those areas land.
#include "services/keybinds.h"

namespace keybinds {
// Replaced when the key bindings land: no binding has a pad combo yet.
int padCombos(int*, int) { return 0; }
}  // namespace keybinds

#include <windows.h>

#include <string>

#include "core/wine.h"

namespace wine {
// Replaced when the Wine environment lands: Wine found through ntdll's
// wine_get_version, the two script names swapped.
std::string adaptScriptNames(const std::string& text) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return text;
  std::string out = text;
  for (const char* name : {"update.bat", "install.bat"}) {
    const std::string from = name;
    const std::string to = from.substr(0, from.size() - 3) + "sh";
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  }
  return out;
}
}  // namespace wine
