/*
 * Makes test native calls from chosen script threads once a set frame is reached, and counts how
 * the results come back. configure sets that frame, scriptFrame makes the calls on the thread it
 * is given, and dump prints the counters. Saving goes to the saves module, which gets its own
 * settings, frames, natives and dump through here.
 */
#include "testgame/traffic.h"

#include <atomic>
#include <cwchar>

#include "testgame/natives.h"
#include "testgame/saves.h"

namespace traffic {
namespace {
constexpr uint64_t kEcho = 0x7E57EC4000000001ull;     // TEST_ECHO
constexpr uint64_t kContext = 0x7E57C07E00000002ull;  // TEST_CONTEXT
constexpr uint64_t kFaultIf = 0x7E57FA1100000005ull;  // TEST_FAULT_IF
constexpr uint64_t kMark = 0x7A;                      // first word of the traffic's echo calls
constexpr uint32_t kWideArgs = 40;

int64_t from = 0;  // 0: no traffic

// Written only by its own script thread.
struct Echoes {
  int32_t id;
  uint64_t calls = 0, changed = 0;
  int64_t first = 0, last = 0;
  uint64_t value = 0;  // the first result word of the last changed call
};
Echoes echoes[] = {{12}, {7}, {3}};
// Running counts, except wideSeen, which holds the first result word of the latest wide call.
std::atomic<uint64_t> wideCalls{0}, wideSeen{0}, faultIfCalls{0}, faultIfOk{0}, negative{0};

// Looks the handler up anew for each call. The count is passed on as given, whatever the array's
// real size.
void call(uint64_t id, uint64_t* args, uint32_t count, uint64_t* results) {
  NativeContext ctx{args, results, count, 0};
  natives::handler(natives::rowOf(id))(&ctx);
}

bool number(const std::wstring& s, int64_t lo, int64_t* out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  const long long v = wcstoll(s.c_str(), &end, 10);
  // The whole text must be a number, so "12x" fails. Empty text is refused above because wcstoll
  // would read it as 0; on failure out is untouched.
  if (*end || v < lo) return false;
  *out = v;
  return true;
}

// A thread whose id isn't in echoes makes no echo call.
void echo(int32_t id, int64_t f) {
  for (Echoes& e : echoes) {
    if (e.id != id) continue;
    uint64_t args[3] = {kMark, (uint64_t)id, (uint64_t)f};
    uint64_t r[16] = {};
    call(kEcho, args, 3, r);
    ++e.calls;
    // The echo should give its three arguments back, so a difference in any word counts as one
    // changed call.
    if (r[0] != args[0] || r[1] != args[1] || r[2] != args[2]) {
      ++e.changed;
      // Zero can mean "none yet" because traffic starts at frame 1 or later.
      if (!e.first) e.first = f;
      e.last = f;
      e.value = r[0];
    }
  }
}
}  // namespace

bool configure(const std::vector<Setting>& settings, std::wstring* error) {
  for (const auto& [key, value] : settings) {
    int64_t n = 0, op = 0;
    const size_t slash = value.find(L'/');
    if (key == L"from" && number(value, 1, &n)) {
      // The value is FRAME/OP: "120/3" asks for op 3 at frame 120. Op runs from 0 to 15, so it
      // can't collide with the -1 that autosave passes.
      from = n;
    } else if (key == L"save" && slash != std::wstring::npos && number(value.substr(0, slash), 1, &n) &&
               number(value.substr(slash + 1), 0, &op) && op < 16) {
      saves::ask({n, (int32_t)op});
    } else if (key == L"autosave" && number(value, 1, &n)) {
      saves::ask({n, -1});
    } else if (key == L"autosave-frames" && number(value, 1, &n)) {
      saves::setJobFrames(n);
    } else if (key == L"bad-job" && number(value, 1, &n)) {
      saves::badJobFrom(n);
    } else if (key == L"refuse-saves" && number(value, 1, &n)) {
      saves::refuseUntil(n);
    } else {
      *error = L"--traffic: unknown setting " + key + L" " + value;
      return false;
    }
  }
  return true;
}

void frame(int64_t f) { saves::frame(f); }

void scriptFrame(int32_t id, int64_t f) {
  // Runs before the test for traffic, so saves get their script frames even when no traffic is
  // set.
  saves::scriptFrame(id, f);
  if (!from || f < from) return;
  echo(id, f);
  if (id == 7) {
    uint64_t args[kWideArgs], r[4] = {};
    // Forty arguments with the values 1 to 40.
    for (uint32_t i = 0; i < kWideArgs; ++i) args[i] = i + 1;
    call(kContext, args, kWideArgs, r);
    ++wideCalls;
    wideSeen = r[0];
    if (f % 10 == 0) {
      uint64_t bad[3] = {kMark, 0xBAD, (uint64_t)f};
      uint64_t rb[16] = {};
      // The count is -1 when read as signed, while the array holds three words. The results aren't
      // compared; the call is counted once it returns.
      call(kEcho, bad, 0xFFFFFFFFu, rb);
      ++negative;
    }
  }
  if (id == 12) {
    uint64_t zero = 0, r[4] = {};
    call(kFaultIf, &zero, 1, r);
    ++faultIfCalls;
    // A first result word of 1 is what counts as ok for a zero argument.
    if (r[0] == 1) ++faultIfOk;
  }
}

bool native(uint64_t id, NativeContext* ctx) { return saves::native(id, ctx); }

void dump(FILE* f) {
  // Without traffic just the saves' lines are printed.
  if (from) {
    for (const Echoes& e : echoes) {
      if (!e.calls) continue;
      fprintf(f, "traffic thread %d echo %llu changed %llu first %lld last %lld value %llX\n", e.id,
              (unsigned long long)e.calls, (unsigned long long)e.changed, (long long)e.first, (long long)e.last,
              (unsigned long long)e.value);
    }
    fprintf(f, "traffic wide %llu count %llu negative %llu faultif %llu ok %llu\n",
            (unsigned long long)wideCalls.load(), (unsigned long long)wideSeen.load(),
            (unsigned long long)negative.load(), (unsigned long long)faultIfCalls.load(),
            (unsigned long long)faultIfOk.load());
  }
  saves::dump(f);
}
}  // namespace traffic
