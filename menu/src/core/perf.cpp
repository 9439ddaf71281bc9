// The timing table and the 10 s performance log.
#include "core/perf.h"

#include <chrono>

#include "core/format.h"
#include "core/log.h"

namespace perf {

namespace {
bool g_enabled = false;
// Rows keep the label pointer and not a copy, so a label must outlive the period it is reported
// in.
Sample g_rows[kMaxRows];
int g_count = 0;

// The period totals.
int g_frames = 0;
double g_total = 0.0;
double g_worst = 0.0;
// Negative means no period has begun; the next report sets it.
double g_periodStart = -1.0;

int64_t g_frameStart = 0;
int64_t (*g_clock)() = nullptr;

int64_t systemSteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

bool enabled() { return g_enabled; }
void setEnabled(bool on) { g_enabled = on; }

// Labels are compared by address, so equal texts at two addresses get two rows. Once the table is
// full, samples with a new label are dropped.
void add(const char* label, double ms) {
  for (int i = 0; i < g_count; ++i) {
    if (g_rows[i].label == label) {
      g_rows[i].sum += ms;
      if (ms > g_rows[i].max) g_rows[i].max = ms;
      return;
    }
  }
  if (g_count < kMaxRows) g_rows[g_count++] = Sample{label, ms, ms};
}

void addIfEnabled(const char* label, double ms) {
  if (g_enabled) add(label, ms);
}

int64_t steadyNs() { return g_clock ? g_clock() : systemSteadyNs(); }
void useClock(int64_t (*ns)()) { g_clock = ns; }

void frameStart() { g_frameStart = steadyNs(); }

int rowCount() { return g_count; }
const Sample* rows() { return g_rows; }

// Inserts each row into a short sorted list. Sums of 2, 5, 5 give 1, 2, 0: the strict comparison
// puts a later equal sum behind the earlier one.
int rank(const Sample* rows, int count, int out[kRanked]) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    int at = 0;
    while (at < n && !(rows[i].sum > rows[out[at]].sum)) ++at;
    if (at >= kRanked) continue;
    // When the list is full, the shift starts at its last slot and so drops the smallest.
    for (int j = (n < kRanked ? n : kRanked - 1); j > at; --j) out[j] = out[j - 1];
    out[at] = i;
    if (n < kRanked) ++n;
  }
  return n;
}

// The average is per frame and not per sample: a sum of 30 ms over 600 frames prints 0.050.
std::string listText(const Sample* rows, const int* ranked, int count, int frames) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const Sample& s = rows[ranked[i]];
    text += util::format("%s%s %.3f ms avg, %.2f worst", i ? "; " : "", s.label, frames ? s.sum / frames : 0.0,
                         s.max);
  }
  return text;
}

// Needs frameStart earlier in the same frame. The frame's cost comes from steadyNs, while now, in
// seconds, only measures the period.
void report(double now) {
  if (!g_enabled) return;
  const double frame = double(steadyNs() - g_frameStart) / 1000000.0;
  g_total += frame;
  if (frame > g_worst) g_worst = frame;
  ++g_frames;
  if (g_periodStart < 0) g_periodStart = now;
  const double span = now - g_periodStart;
  if (span < 10.0) return;
  int ranked[kRanked];
  const int n = rank(g_rows, g_count, ranked);
  const std::string list = listText(g_rows, ranked, n, g_frames);
  util::log("perf: %d frames in %.0f s (%.1f a second): Lumicade %.3f ms a frame on average, %.2f ms at worst. "
            "Most: %s",
            g_frames, span, g_frames / span, g_total / g_frames, g_worst, list.c_str());
  // Resetting the count is enough to empty the table, since add overwrites a row when it takes it.
  g_count = 0;
  g_worst = 0.0;
  g_total = 0.0;
  g_frames = 0;
  g_periodStart = now;
}

void reset() {
  g_count = 0;
  g_frames = 0;
  g_total = 0.0;
  g_worst = 0.0;
  g_periodStart = -1.0;
  g_frameStart = 0;
}

}  // namespace perf
