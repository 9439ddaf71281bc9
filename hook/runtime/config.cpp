// Torvalen.ini: the [keys] section and the two hook keys.
#include <share.h>

#include <atomic>
#include <cstdio>

#include "core.h"
#include "keynames.h"
#include "keys.h"
#include "torvalen.h"

namespace core {
namespace {
std::atomic<uint32_t> keys[2] = {192, 45};
constexpr const char* kKeyNames[2] = {"console_key", "reload_key"};
constexpr const wchar_t* kKeyNamesW[2] = {L"console_key", L"reload_key"};
constexpr int kDefaults[2] = {192, 45};
}  // namespace

void readConfig() {
  const std::wstring path = iniPath();
  if (FILE* f = _wfsopen(path.c_str(), L"rb", _SH_DENYNO)) {
    unsigned char bom[3] = {};
    if (fread(bom, 1, 3, f) == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)
      log("Torvalen.ini starts with a UTF-8 BOM, which hides its first section: save it without one");
    fclose(f);
  }
  for (int i = 0; i < 2; ++i) {
    wchar_t value[64];
    GetPrivateProfileStringW(L"keys", kKeyNamesW[i], L"\x01", value, 64, path.c_str());
    if (value[0] == 1 && value[1] == 0) continue;
    std::string text = toUtf8(value);
    if (text.size() > 63) text.resize(63);
    int code = parseKeyName(text);
    if (code >= 0 && hookKeyAllowed(code)) {
      keys[i] = (uint32_t)code;
    } else {
      log("Torvalen.ini: %s = %s is not a key Torvalen knows; keeping %s", kKeyNames[i], text.c_str(),
          keyName(kDefaults[i]).c_str());
      keys[i] = (uint32_t)kDefaults[i];
    }
  }
  if (keys[0] != 0 && keys[0] == keys[1]) {
    log("Torvalen.ini: console_key and reload_key are both %s: the console keeps it, reload_key is none",
        keyName((int)keys[0]).c_str());
    keys[1] = 0;
  }
}

int hookKey(int index) { return index == 0 || index == 1 ? (int)keys[index].load() : -1; }

std::string hookKeyName(int index) { return index == 0 || index == 1 ? keyName((int)keys[index].load()) : "none"; }
}  // namespace core

TORVALEN_API int getHookKey(int index) { return core::hookKey(index); }

TORVALEN_API int setHookKey(int index, unsigned int code) {
  if (!core::onGameThread() || (index != 0 && index != 1)) return 0;
  if (code > 254 || !core::hookKeyAllowed((int)code)) return 0;
  if (code != 0 && code == core::keys[1 - index].load()) return 0;
  const int old = (int)core::keys[index].exchange(code);
  if (code != 0) keys::markDown(code);
  const std::string text = core::iniKeyText((int)code);
  BOOL ok = WritePrivateProfileStringW(L"keys", core::kKeyNamesW[index], core::toWide(text).c_str(),
                                       core::iniPath().c_str());
  core::log("%s: %s -> %s%s", core::kKeyNames[index], core::keyName(old).c_str(), text.c_str(),
            ok ? " (Torvalen.ini)" : " (Torvalen.ini couldn't be written: for this game run only)");
  return 1;
}
