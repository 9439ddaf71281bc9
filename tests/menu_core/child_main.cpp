// Child process of the file tests.
//   menu_core_child writeloop PATH   rewrites PATH whole, again and again, until killed
//   menu_core_child datafolder       makes the data folder beside itself
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "core/files.h"
#include "core/folders.h"

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  std::wstring mode = argv[1];
  if (mode == L"datafolder") {
    util::dataFolder();
    return 0;
  }
  if (mode == L"writeloop" && argc >= 3) {
    std::wstring path = argv[2];
    std::string a(1 << 20, 'A'), b(1 << 20, 'B');
    a += "\nEND-A\n";
    b += "\nEND-B\n";
    ULONGLONG start = GetTickCount64();
    for (unsigned i = 0; GetTickCount64() - start < 60000; ++i) {
      if (i % 3 == 2)
        util::writeFileAsync(path, i % 2 ? a : b);
      else
        util::writeFileNow(path, i % 2 ? a : b);
    }
    return 0;
  }
  return 2;
}
