// Runs "flow" commands through flowRun from its script: lists the active
// nodes on frame 80, passes node BE16EF50 on frame 100, posts an event to
// node 1A2B on frame 110, and logs every frame from the pass to frame 120,
// then "done".
#include <cstring>

#include "plugin.h"

static char out[16384];

static void runFlow(const char* what, const char* command) {
  const int ok = flowRun(command, out, sizeof out);
  say("flowpilot: %s %d", what, ok);
  for (char* line = out; line && *line;) {
    char* lf = strchr(line, '\n');
    if (lf) *lf = 0;
    say("flowpilot| %s", line);
    line = lf ? lf + 1 : nullptr;
  }
}

static void script() {
  while (frameCount() < 80) scriptWait(0);
  runFlow("active", "active");
  while (frameCount() < 100) scriptWait(0);
  say("flowpilot: pass at frame %d", frameCount());
  runFlow("pass", "pass BE16EF50 0");
  bool posted = false;  // at the first frame from 110 on: a tick may be missed
  for (int f = frameCount(); f < 120; f = frameCount()) {
    scriptWait(0);
    say("flowpilot: frame %d", frameCount());
    if (!posted && frameCount() >= 110) {
      posted = true;
      runFlow("post", "post 1A2B 0x362E5B2F");
    }
  }
  say("flowpilot: done at frame %d", frameCount());
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
