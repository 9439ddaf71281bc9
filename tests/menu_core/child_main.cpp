// Child process of the file tests.
//   menu_core_child writeloop PATH   rewrites PATH whole, again and again, until killed
//   menu_core_child datafolder       makes the data folder beside itself
//   menu_core_child refusedexit PATH queues a text for PATH whose write is
//                                    refused, then returns from main (3: the
//                                    writer still runs after 5 s)
//   menu_core_child keptexit PROBE PATH HOW
//                                    the probe library (a copy of the menu)
//                                    keeps a refused text for PATH, then main
//                                    returns with HOW: works (the disk takes
//                                    writes again), refused (it still refuses),
//                                    stuck (and another file's write holds the
//                                    write lock), queuelock (a thread holds the
//                                    queue lock); 1: not kept, 3: the writer
//                                    still runs, 4: the probe is not there
//   menu_core_child handedexit PROBE PATH
//                                    a copy of the menu keeps a refused text
//                                    for PATH and hands it on at a reload; the
//                                    next copy loads, takes nothing (no read,
//                                    no write), and main returns; 1: not
//                                    kept, 3: the writer still runs, 4: the
//                                    probe is not there, 6: it stays loaded
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "core/files.h"
#include "core/folders.h"

namespace {
void* procOf(HMODULE probe, const char* name) { return reinterpret_cast<void*>(GetProcAddress(probe, name)); }

// The probe's writer refuses, and a text for path is queued and kept:
// 0, or 4 (the probe lacks its calls), 3 (the writer still runs after 5 s).
int keepRefusedText(HMODULE probe, const wchar_t* path) {
  auto refuse = reinterpret_cast<void (*)(int)>(procOf(probe, "probeRefuse"));
  auto queue = reinterpret_cast<void (*)(const wchar_t*, const char*, size_t)>(procOf(probe, "probeQueue"));
  auto idle = reinterpret_cast<int (*)()>(procOf(probe, "probeIdle"));
  if (!refuse || !queue || !idle) return 4;
  refuse(1);
  queue(path, "kept=1\n", 7);
  for (int i = 0; i < 5000 && !idle(); ++i) Sleep(1);
  return idle() ? 0 : 3;
}
}  // namespace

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
  if (mode == L"keptexit" && argc >= 5) {
    HMODULE probe = LoadLibraryW(argv[2]);
    if (!probe) return 4;
    auto refuse = reinterpret_cast<void (*)(int)>(procOf(probe, "probeRefuse"));
    auto read = reinterpret_cast<int (*)(const wchar_t*, char*, int)>(procOf(probe, "probeRead"));
    auto stuck = reinterpret_cast<int (*)(const wchar_t*, const char*)>(procOf(probe, "probeStuckWrite"));
    auto holdQueue = reinterpret_cast<int (*)()>(procOf(probe, "probeHoldQueueLock"));
    if (!refuse || !read || !stuck || !holdQueue) return 4;
    const std::wstring path = argv[3], how = argv[4];
    if (const int kept = keepRefusedText(probe, path.c_str())) return kept;
    char text[64];
    if (read(path.c_str(), text, sizeof text) != 7 || std::string(text) != "kept=1\n") return 1;
    if (how != L"refused") refuse(0);
    if (how == L"stuck" && !stuck((path + L"_other").c_str(), "stuck=1\n")) return 5;
    if (how == L"queuelock" && !holdQueue()) return 5;
    return 0;
  }
  if (mode == L"handedexit" && argc >= 4) {
    HMODULE probe = LoadLibraryW(argv[2]);
    if (!probe) return 4;
    auto reload = reinterpret_cast<void (*)()>(procOf(probe, "probeReload"));
    if (!reload) return 4;
    if (const int kept = keepRefusedText(probe, argv[3])) return kept;
    reload();
    FreeLibrary(probe);
    for (int i = 0; i < 5000 && GetModuleHandleW(L"menu_core_probe.dll"); ++i) Sleep(1);
    if (GetModuleHandleW(L"menu_core_probe.dll")) return 6;
    return LoadLibraryW(argv[2]) ? 0 : 4;
  }
  return 2;
}
