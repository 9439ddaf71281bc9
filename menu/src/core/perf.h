// Per-step timing of the UI script's frame and the performance log line
// written every 10 s while perf_log is on.
#pragma once

#include <cstdint>
#include <string>

namespace perf {

constexpr int kMaxRows = 64;
constexpr int kRanked = 5;

// One row of the timing table; rows are told apart by the label pointer.
struct Sample {
  const char* label;
  double sum;  // ms over the period
  double max;  // largest single sample, ms
};

bool enabled();
void setEnabled(bool on);

// Adds a sample whether or not timing is on.
void add(const char* label, double ms);
// The same, only while timing is on.
void addIfEnabled(const char* label, double ms);

// Steady clock in nanoseconds (behind a seam for tests: null restores it).
int64_t steadyNs();
void useClock(int64_t (*ns)());

// Stamps the start of a timed frame's work.
void frameStart();
// Once a frame at the end of its work: counts the frame and, 10 s after the
// period began, logs the period and starts the next.
void report(double now);

// The table as it stands, for the report and tests.
int rowCount();
const Sample* rows();
// Indexes of the rows with the largest sums, largest first, equal sums in
// table order; returns how many (at most kRanked).
int rank(const Sample* rows, int count, int out[kRanked]);
// "label %.3f ms avg, %.2f worst" for each ranked row, joined by "; ".
std::string listText(const Sample* rows, const int* ranked, int count, int frames);

// Forgets the table and the period (a fresh copy's state).
void reset();

}  // namespace perf
