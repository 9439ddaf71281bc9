// Torvalen.log: time-stamped lines, flushed each, the last 512 kept in memory.
#include <share.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "core.h"
#include "input.h"
#include "logtext.h"
#include "plugmem.h"
#include "torvalen.h"

namespace core {
namespace {
std::mutex logMutex;
FILE* logFile = nullptr;
std::mutex onceMutex;
// Ids that have had their one line; nothing here removes them.
std::unordered_set<uint64_t> reported;
std::atomic<uint8_t> perfFlag{0};

struct Segment {
  double sum = 0, max = 0;
  long frames = 0;
  void add(double ms) {
    sum += ms;
    if (ms > max) max = ms;
    ++frames;
  }
  double avg() const { return frames ? sum / frames : 0; }
};
// In milliseconds; 0 means that no window has begun, and the next perfAccount starts one.
double windowStart = 0;
Segment seg[3];
bool figuresDirty = false;

void clearFigures() {
  windowStart = 0;
  for (Segment& s : seg) s = Segment{};
}
}  // namespace

// Empties an existing file; the share mode lets other programs open it while it is being written.
// Until this succeeds, lines are kept in memory only.
void openLog(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(logMutex);
  logFile = _wfsopen(path.c_str(), L"w", _SH_DENYNO);
}

void log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  {
    // Held over both writes, so that memory and file get the lines in the same order.
    std::lock_guard<std::mutex> lock(logMutex);
    logtext::keep(logtext::format(fmt, ap));
    if (logFile) {
      SYSTEMTIME t;
      GetLocalTime(&t);
      char stamp[32];
      snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d] ", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
      logtext::writeLine(logFile, stamp, fmt, ap);
    }
  }
  va_end(ap);
}

uint64_t logSince(uint64_t after, std::vector<logtext::Line>& out) {
  std::lock_guard<std::mutex> lock(logMutex);
  return logtext::since(after, out);
}

void logNativeOnce(uint64_t id, const char* what) {
  {
    // Released before log takes its own mutex, so the two are never held together here. The first
    // reason reported for an id wins: a native refused once and faulting later gets no second line
    // from here.
    std::lock_guard<std::mutex> lock(onceMutex);
    if (!reported.insert(id).second) return;
  }
  log("native 0x%016llX: %s", (unsigned long long)id, what);
}

// Returns the length of the whole converted text, even when out is null or too small, so a caller
// can tell that its copy was cut. Null text, or text that does not fit buf with its terminator,
// gives an empty string and 0.
int utf8Out(const wchar_t* text, char* out, int outSize) {
  char buf[1024];
  int n = text ? WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, nullptr, nullptr) : 0;
  if (n <= 0) buf[0] = 0;
  if (out && outSize > 0) snprintf(out, (size_t)outSize, "%s", buf);
  return (int)strlen(buf);
}

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // Asks for the size first; with the length passed explicitly, no terminator is counted.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring toWide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
  std::wstring s(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), s.data(), n);
  return s;
}

bool perfOn() { return perfFlag.load(std::memory_order_relaxed) != 0; }
void setPerf(bool on) { perfFlag.store(on ? 1 : 0); }

// The four times bound one frame's three segments. A window opened at 5000 is logged by the first
// frame that ends at 15000 or later, that frame included.
void perfAccount(double t0, double t1, double t2, double t3) {
  figuresDirty = true;
  if (windowStart == 0) windowStart = t0;
  seg[0].add(t1 - t0);
  seg[1].add(t2 - t1);
  seg[2].add(t3 - t2);
  if (t3 - windowStart < 10000) return;
  input::Stats pads = input::takeStats();
  log("perf: game thread, %.0f s, %ld frames: keys and pads avg %.3f ms, max %.3f (of it the pads avg %.3f, max "
      "%.3f); plugins avg %.2f ms, max %.2f; end of frame avg %.3f ms, max %.3f",
      (t3 - windowStart) / 1000, seg[0].frames, seg[0].avg(), seg[0].max, pads.count ? pads.sumMs / pads.count : 0.0,
      pads.maxMs, seg[1].avg(), seg[1].max, seg[2].avg(), seg[2].max);
  clearFigures();
  // The next window starts where this one ended, so time between frames counts towards its length.
  windowStart = t3;
}

// Drops a partly filled window, so that a later one does not average over the gap. The pad times
// are taken and thrown away for the same reason.
void perfIdle() {
  if (!figuresDirty) return;
  figuresDirty = false;
  clearFigures();
  input::takeStats();
}
}  // namespace core

TORVALEN_API void logLine(const char* text) {
  if (!text) {
    core::log("%s", "");
    return;
  }
  const std::string line = plugmem::textIn(text);  // read before the log mutex is taken
  // Passed as an argument, so a percent sign in a plugin's text is not read as a format.
  core::log("%s", line.c_str());
}

TORVALEN_API int getLogPath(char* out, int outSize) {
  return core::utf8Out((core::hookDir() + L"\\Torvalen.log").c_str(), out, outSize);
}

TORVALEN_API void setPerfLog(int on) {
  uint8_t want = on != 0;
  // The exchange lets only a call that changes the setting log it.
  if (core::perfFlag.exchange(want) == want) return;
  core::log(want ? "perf: on (a plugin asked): the game thread's share and the overlay's repaints, every 10 s"
                 : "perf: off (a plugin asked)");
}
