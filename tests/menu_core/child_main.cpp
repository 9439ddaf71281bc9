// Child process of the file tests.
//   menu_core_child writeloop PATH   rewrites PATH whole, again and again, until killed
//   menu_core_child datafolder       makes the data folder beside itself
//   menu_core_child refusedexit PATH queues a text for PATH whose write is
//                                    refused, then returns from main (3: the
//                                    writer still runs after 5 s)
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
  if (mode == L"refusedexit" && argc >= 3) {
    util::writeCalls().move = util::refusedMove;
    util::writeFileAsync(argv[2], "a=1\n");
    for (int i = 0; i < 5000 && util::writerRunning(); ++i) Sleep(1);
    if (util::writerRunning()) return 3;
    if (!util::pendingText(argv[2], nullptr)) return 1;
    util::writeFileAsync(argv[2], "a=2\n");  // and one still in the writer's hands
    return 0;
  }
  return 2;
}
