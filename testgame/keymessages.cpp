/*
 * Counts the keyboard messages the game's window receives, and can keep the window's thread busy
 * in one long message while frames run on another. parseOption() stores the settings that start()
 * and message() use, so the options have to be read first. A marked message reaches slow(), which
 * numbers its frames from what noteFrame() last stored; frameAfterMessages() later joins that
 * thread and tells the frame loop where to go on. dump() prints the counts.
 */
#include "testgame/keymessages.h"

#include <atomic>
#include <map>
#include <thread>

#include "testgame/scripts.h"

namespace keymessages {

namespace {

HWND g_window = nullptr;
std::wstring g_clipboard;
bool g_setClipboard = false;
int g_slowMs = 0;
bool g_rawRegistered = false;

struct KeyCounts {
  int64_t down = 0, up = 0, input = 0;
};
KeyCounts g_keys[256];
std::map<unsigned, int64_t> g_chars;  // by character

int64_t g_lastFrame = 0;
std::thread g_frames;
std::atomic<bool> g_stop{false};
std::atomic<int64_t> g_lastRun{0};
int g_slowHandled = 0;
HANDLE g_insideEvent = nullptr;

// A backslash before any other character drops out and the character stays, so two backslashes
// give one; a lone backslash at the end is kept.
std::wstring unescape(const std::wstring& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\\' && i + 1 < s.size()) {
      const wchar_t n = s[++i];
      out += n == L't' ? L'\t' : n == L'n' ? L'\n' : n == L'r' ? L'\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

void setClipboard() {
  if (!OpenClipboard(g_window)) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (g_clipboard.size() + 1) * sizeof(wchar_t));
  if (mem) {
    memcpy(GlobalLock(mem), g_clipboard.c_str(), (g_clipboard.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    // After a successful SetClipboardData the system owns the memory, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

// The marked message: the window thread stays inside it while the frames go
// on from another thread; it returns without waiting for the frame running then.
void slow() {
  ++g_slowHandled;
  // The thread stays joinable until frameAfterMessages() joins it, so a second marked message
  // before that is counted but starts nothing.
  if (g_frames.joinable()) return;
  g_stop = false;
  g_lastRun = g_lastFrame;
  g_frames = std::thread([] {
    for (int64_t f = g_lastRun + 1; !g_stop; ++f) {
      if (!scripts::runFrame(f)) break;
      g_lastRun = f;
      Sleep(16);
    }
  });
  // Manual-reset, so it stays signalled for the whole sleep; the process id in the name keeps
  // processes running side by side apart.
  if (!g_insideEvent) {
    const std::wstring name = L"Local\\TorvalenSlowMessage-" + std::to_wstring(GetCurrentProcessId());
    g_insideEvent = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  }
  SetEvent(g_insideEvent);
  Sleep((DWORD)g_slowMs);
  ResetEvent(g_insideEvent);
  g_stop = true;
}

// The window's properties, taken while it exists (last when it closes).
std::vector<std::string> g_props;

BOOL CALLBACK takeProp(HWND, LPWSTR name, HANDLE, ULONG_PTR) {
  // A value up to 0xFFFF is an atom, not a pointer to text, and must not be read as a string.
  if ((ULONG_PTR)name > 0xFFFF) {
    char text[256];
    WideCharToMultiByte(CP_UTF8, 0, name, -1, text, sizeof text, nullptr, nullptr);
    g_props.push_back(text);
  }
  return TRUE;
}

void takeProps(HWND w) {
  g_props.clear();
  EnumPropsExW(w, takeProp, 0);
}

}  // namespace

int parseOption(const std::vector<std::wstring>& args, size_t& i, std::wstring* error) {
  const std::wstring& a = args[i];
  if (a == L"--clipboard") {
    if (i + 1 >= args.size()) return *error = L"--clipboard: a text", 0;
    g_clipboard = unescape(args[++i]);
    g_setClipboard = true;
    return 1;
  }
  if (a == L"--slow-message") {
    wchar_t* end = nullptr;
    // A missing value becomes -1 and is refused below; "250" passes, while "250ms" leaves end at
    // the "m" and is refused too.
    const long ms = i + 1 < args.size() ? wcstol(args[i + 1].c_str(), &end, 10) : -1;
    if (ms < 1 || ms > 60000 || !end || *end) return *error = L"--slow-message: milliseconds, 1 to 60000", 0;
    g_slowMs = (int)ms;
    ++i;
    return 1;
  }
  return -1;
}

void start(HWND window) {
  g_window = window;
  if (!window) return;
  if (g_setClipboard) setClipboard();
  // No flags are set, so the ordinary key messages keep coming beside WM_INPUT.
  RAWINPUTDEVICE dev{};
  dev.usUsagePage = 1;
  dev.usUsage = 6;  // keyboard
  dev.hwndTarget = window;
  g_rawRegistered = RegisterRawInputDevices(&dev, 1, sizeof dev) != FALSE;
}

void message(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: ++g_keys[wp & 0xFF].down; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: ++g_keys[wp & 0xFF].up; break;
    case WM_CHAR: ++g_chars[(unsigned)wp]; break;
    case WM_INPUT: {
      RAWINPUT raw{};
      UINT size = sizeof raw;
      const UINT got = GetRawInputData((HRAWINPUT)lp, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER));
      if (got != (UINT)-1 && raw.header.dwType == RIM_TYPEKEYBOARD && !(raw.data.keyboard.Flags & RI_KEY_BREAK))
        ++g_keys[raw.data.keyboard.VKey & 0xFF].input;
      break;
    }
    case WM_CLOSE: takeProps(g_window); break;
    default:
      if (msg == kSlowMessage && g_slowMs > 0) slow();
      break;
  }
}

void noteFrame(int64_t f) { g_lastFrame = f; }

// With frame 100 noted and the second thread done up to 112, the loop goes on from 112. The join
// comes first, so g_lastRun is final when it is read.
int64_t frameAfterMessages(int64_t f) {
  if (!g_frames.joinable()) return f;
  g_stop = true;
  g_frames.join();
  return g_lastRun > f ? (int64_t)g_lastRun : f;
}

void dump(FILE* f) {
  fprintf(f, "raw-keyboard %s\n", g_rawRegistered ? "registered" : "not-registered");
  for (int vk = 1; vk < 256; ++vk)
    if (g_keys[vk].down || g_keys[vk].up || g_keys[vk].input)
      fprintf(f, "window-key 0x%02X keydown %lld keyup %lld input %lld\n", vk, (long long)g_keys[vk].down,
              (long long)g_keys[vk].up, (long long)g_keys[vk].input);
  for (const auto& c : g_chars) fprintf(f, "window-char 0x%04X %lld\n", c.first, (long long)c.second);
  fprintf(f, "slow-message handled %d\n", g_slowHandled);
  // A window that is already gone keeps the properties taken at WM_CLOSE.
  if (g_window && IsWindow(g_window)) takeProps(g_window);
  for (const std::string& p : g_props) fprintf(f, "window-prop %s\n", p.c_str());
}

}  // namespace keymessages
