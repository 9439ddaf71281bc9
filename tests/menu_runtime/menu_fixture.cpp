/*
 * Thin wrappers put menu tests on the story fixture's game thread and give them a clock, a view of
 * the shared record, a log count and a script that runs beside a job.
 */
#include "menu_fixture.h"

#include "core/hookapi.h"
#include "harness.h"
#include "story_fixture.h"

namespace menufx {
double clockNow = 1000.0;
double clock() { return clockNow; }

void setUp() { fixture::setUp(); }
int onGame(std::function<void()> fn, int limit) { return fixture::runJob(std::move(fn), limit); }
void frame() { fixture::frame(); }

// The view is opened once and kept for the life of the process; after a failure the next call
// tries again.
instance::SharedBlock* record() {
  static instance::SharedBlock* view = nullptr;
  if (view) return view;
  HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(instance::SharedBlock),
                                instance::recordName().c_str());
  if (!m) return nullptr;
  view = (instance::SharedBlock*)MapViewOfFile(m, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(instance::SharedBlock));
  return view;
}

int countMenuLines(uint64_t mark, const std::string& text) {
  int n = 0;
  for (const std::string& l : harness::linesSince(mark))
    n += l.rfind("[Lumicade] ", 0) == 0 && l.find(text) != std::string::npos;
  return n;
}

namespace {
std::function<void()> g_beside;
void besideScript() {
  for (;;) {
    if (g_beside) g_beside();
    hookapi::scriptWait(0);
  }
}
}  // namespace

void besideTheJob(std::function<void()> fn) {
  static bool registered = false;
  // One registration serves all calls; later ones only swap the function.
  if (!registered) hookapi::scriptRegister((void*)0x7500000, besideScript);
  registered = true;
  g_beside = std::move(fn);
}
}  // namespace menufx
