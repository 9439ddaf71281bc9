// Drives the story flow exports from its script: status, state, active
// nodes, a jump through flowRun and its end, stop and start, the same calls
// from a thread of its own, and the mission event that a held runner gives.
#include <cstdlib>
#include <cstring>

#include "plugin.h"

static HMODULE self;
static char text[4096];

// The output on one log line.
static const char* flat() {
  for (char* p = text; *p; ++p)
    if (*p == '\n') *p = '|';
  return text;
}

static void onEvent(const char* name, const char*, void*) { say("flowjumper: event %s", name); }

static DWORD WINAPI offThread(void*) {
  FlowState s;
  memset(&s, 0x55, sizeof s);
  const int state = getFlowState(&s);
  const int run = flowRun("", text, sizeof text);
  const int nodes = getFlowActiveNodes(nullptr, 0);
  const int set = setFlowRunning(0);
  say("flowjumper: off thread state %d zero %d run %d \"%s\" nodes %d set %d", state, s.activeNodes == 0, run, text,
      nodes, set);
  return 0;
}

static void script() {
  while (frameCount() < 30) scriptWait(0);
  eventSubscribe(self, "mission_started", onEvent, nullptr);
  int ok = flowRun(nullptr, text, sizeof text);
  say("flowjumper: status %d %s", ok, flat());
  FlowState s{};
  int filled = 0;
  for (int i = 0; i < 20; ++i) filled += getFlowState(&s);
  say("flowjumper: state %d of 20 running %d ticking %d busy %d active %d", filled, s.isRunning, s.runnerTicking,
      s.controllerBusy, s.activeNodes);
  int ids[4] = {};
  const int n = getFlowActiveNodes(ids, 4);
  say("flowjumper: nodes %d first %08X %08X", n, (unsigned)ids[0], (unsigned)ids[1]);
  ok = flowRun("jump", text, sizeof text);
  say("flowjumper: usage %d %s", ok, flat());
  char small[8];
  memset(small, 'x', sizeof small);
  ok = flowRun("jump", small, 1);
  say("flowjumper: small %d len %d", ok, (int)strnlen(small, sizeof small));
  ok = flowRun("jump 8A13EAEB C0247E09 restart=0", text, sizeof text);
  int lines = 1;
  const char* last = text;
  for (const char* p = text; *p; ++p)
    if (*p == '\n') {
      ++lines;
      last = p + 1;
    }
  say("flowjumper: jump %d lines %d, the third %s", ok, lines, strstr(text, "\ncontroller 0x") ? "controller" : "?");
  say("flowjumper: jump's last %s", last);
  getFlowState(&s);
  const int busySet = setFlowRunning(1);
  say("flowjumper: busy %d, start while busy %d", s.controllerBusy, busySet);
  int waited = 0;
  while (getFlowState(&s) && s.controllerBusy && waited < 300) {
    scriptWait(0);
    ++waited;
  }
  say("flowjumper: busy cleared %d active %d", !s.controllerBusy, s.activeNodes);
  scriptWait(0);  // the watch reports the end after the scripts of the frame
  const int stopped = setFlowRunning(0);
  const int started = setFlowRunning(1);
  say("flowjumper: stop %d start %d", stopped, started);
  HANDLE t = CreateThread(nullptr, 0, offThread, nullptr, 0, nullptr);
  if (t) {
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
  }
  // A mission holds the runner: the events watcher, which has seen the flow
  // run free by now, sees it through getFlowState.
  scriptWait(1500);
  flowRun("", text, sizeof text);
  const char* at = strstr(text, "\nrunner 0x");
  if (at) {
    const uint64_t runner = strtoull(at + 10, nullptr, 16);
    const uint8_t zero = 0;
    say("flowjumper: hold runner %d", memWrite((void*)(uintptr_t)(runner + 0x20), &zero, 1));
  }
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    scriptRegister(h, script);
  }
  return TRUE;
}
