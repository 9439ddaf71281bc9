#include "testgame/game.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testgame/engine.h"
#include "testgame/flowworld.h"
#include "testgame/gameinput/reads.h"
#include "testgame/input.h"
#include "testgame/keymessages.h"
#include "testgame/natives.h"
#include "testgame/options.h"
#include "testgame/scripts.h"
#include "testgame/story.h"
#include "testgame/traffic.h"
#include "testgame/window.h"
#include "testgame/world.h"
#include "testgame/worldtable.h"
#include "testgame/world_custody.h"

namespace game {

namespace {

struct LoadResult {
  int64_t frame;
  std::wstring path;
  DWORD error;  // 0: loaded
};

std::wstring exeDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  size_t cut = p.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring(L".") : p.substr(0, cut);
}

std::wstring besideExe(const std::wstring& p) {
  bool absolute = (p.size() > 1 && p[1] == L':') || (!p.empty() && (p[0] == L'\\' || p[0] == L'/'));
  return absolute ? p : exeDir() + L"\\" + p;
}

// The module that holds the handlers: the game image, whoever mapped it.
std::wstring imageName() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&tgHandlerAddrs), &m);
  wchar_t buf[MAX_PATH];
  DWORD n = m ? GetModuleFileNameW(m, buf, MAX_PATH) : 0;
  std::wstring p(buf, n);
  size_t cut = p.find_last_of(L"\\/");
  return cut == std::wstring::npos ? p : p.substr(cut + 1);
}

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

bool readFile(const std::wstring& path, std::string* text) {
  FILE* f = _wfopen(besideExe(path).c_str(), L"rb");
  if (!f) f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  fclose(f);
  return true;
}

LoadResult load(int64_t frame, const std::wstring& path) {
  HMODULE m = LoadLibraryW(besideExe(path).c_str());
  return {frame, path, m ? 0 : GetLastError()};
}

void writeDump(const std::wstring& path, const options::Options& o, int64_t frames, const char* exit,
               bool windowShown, const LoadResult* hook, const std::vector<LoadResult>& loads) {
  FILE* f = _wfopen(path.c_str(), L"w");
  if (!f) {
    fwprintf(stderr, L"testgame: cannot write %ls\n", path.c_str());
    return;
  }
  fprintf(f, "testgame-state 1\n");
  fprintf(f, "image %s\n", utf8(imageName()).c_str());
  fprintf(f, "frames %lld\n", static_cast<long long>(frames));
  fprintf(f, "exit %s\n", exit);
  fprintf(f, "fps %g\n", o.fps);
  if (windowShown) {
    fprintf(f, "window %dx%d\n", window::kWidth, window::kHeight);
  } else {
    fprintf(f, "window none\n");
  }
  if (!hook) {
    fprintf(f, "hook none\n");
  } else if (hook->error == 0) {
    fprintf(f, "hook loaded\n");
  } else {
    fprintf(f, "hook failed %lu\n", hook->error);
  }
  for (const LoadResult& l : loads) {
    if (l.error == 0) {
      fprintf(f, "load %lld %s ok\n", static_cast<long long>(l.frame), utf8(l.path).c_str());
    } else {
      fprintf(f, "load %lld %s failed %lu\n", static_cast<long long>(l.frame), utf8(l.path).c_str(), l.error);
    }
  }
  scripts::dump(f);
  natives::dump(f);
  input::dump(f);
  keymessages::dump(f);
  engine::dump(f);
  story::dump(f);
  flowworld::dump(f);
  traffic::dump(f);
  world::dump(f);
  gireads::dump(f);
  fprintf(f, "end\n");
  fclose(f);
}

// Waits until the frame's deadline at the set rate. A frame that ends more
// than a frame's time late (a stall, a slow message) starts the schedule
// again from then: as a game does, the stand-in never runs the frames it fell
// behind on back to back, so N frames always take at least N / rate seconds.
class Pacer {
 public:
  explicit Pacer(double fps) : fps_(fps) {
    QueryPerformanceFrequency(&freq_);
    next_ = seconds();
  }
  void wait() {
    if (fps_ <= 0) return;
    const double period = 1.0 / fps_;
    next_ += period;
    double t = seconds();
    if (t > next_ + period) {
      next_ = t;
      return;
    }
    while (t < next_) {
      const double left = next_ - t;
      Sleep(left > 0.002 ? static_cast<DWORD>((left - 0.001) * 1000) : 0);
      t = seconds();
    }
  }

 private:
  double seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(freq_.QuadPart);
  }
  double fps_;
  LARGE_INTEGER freq_{};
  double next_ = 0;
};

}  // namespace

int run(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  options::Options o;
  std::wstring error;
  if (!options::parse(args, readFile, &o, &error)) {
    fwprintf(stderr, L"testgame: %ls\n", error.c_str());
    return 2;
  }
  std::wstring dumpPath = o.dump.empty() ? exeDir() + L"\\testgame-state.txt" : besideExe(o.dump);

  // Everything a library may look at is in place before any is loaded.
  world::reset();
  std::vector<story::Setting> storySettings;
  if (!flowworld::configure(o.story, &storySettings, &error) || !story::configure(storySettings, &error)) {
    fwprintf(stderr, L"testgame: %ls\n", error.c_str());
    return 2;
  }
  story::start();
  flowworld::start();
  if (!traffic::configure(o.traffic, &error)) {
    fwprintf(stderr, L"testgame: %ls\n", error.c_str());
    return 2;
  }
  if (!o.dropPattern.empty() && !engine::dropPattern(o.dropPattern)) {
    fwprintf(stderr, L"testgame: --drop-pattern: no engine pattern %ls\n", o.dropPattern.c_str());
    return 2;
  }
  for (const std::string& name : o.dropNatives) {
    if (!natives::drop(name.c_str())) {
      fwprintf(stderr, L"testgame: --drop-native: no native %hs\n", name.c_str());
      return 2;
    }
  }
  timeBeginPeriod(1);
  if (!scripts::start(o.threads, o.stopThread, o.stopFrame)) {
    fwprintf(stderr, L"testgame: the tick natives have no handlers\n");
    return 3;
  }
  bool shown = window::create();
  input::start(o.input);

  std::vector<LoadResult> loads;
  for (const auto& l : o.loads) {
    if (l.frame == 0) loads.push_back(load(0, l.path));
  }
  LoadResult hook{0, L"mods\\Torvalen.dll", 0};
  if (o.loadHook) hook = load(0, hook.path);

  Pacer pacer(o.fps);
  const char* exit = "ok";
  int64_t done = 0;
  for (int64_t f = 1; o.frames == 0 || f <= o.frames; ++f) {
    for (const auto& l : o.loads) {
      if (l.frame == f) loads.push_back(load(f, l.path));
    }
    for (const auto& c : o.changes) {
      if (c.frame == f && !worldtable::place(c.key, c.value)) world::change(c.key.c_str(), c.value);
    }
    if (!input::frameBegin(f)) break;
    story::frame(f);
    flowworld::frame(f);
    traffic::frame(f);
    if (!scripts::runFrame(f)) {
      exit = "stalled";
      break;
    }
    input::read(f);
    gireads::frame(f);
    keymessages::noteFrame(f);
    done = f;
    // A close queued behind a slow message: the frames it ran on another
    // thread end first.
    const bool open = window::pump();
    done = f = keymessages::frameAfterMessages(f);
    if (!open) {
      exit = "closed";
      break;
    }
    if (custody::endNow()) break;
    pacer.wait();
  }
  bool stalled = exit[0] == 's';
  input::finish();
  scripts::stop(!stalled);
  writeDump(dumpPath, o, done, exit, shown, o.loadHook ? &hook : nullptr, loads);
  // The window goes with the process: hiding it first would wait for an X window manager.
  timeEndPeriod(1);
  return stalled ? 4 : 0;
}

}  // namespace game
