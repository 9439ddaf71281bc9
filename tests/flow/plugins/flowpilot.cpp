// Runs "flow" commands through flowRun from its script: lists the active
// nodes on frame 80 (or on its first frame, when the plugin came later),
// passes node BE16EF50 20 frames on, posts an event to node 1A2B 10 frames
// after the pass, and logs every frame from the pass to 20 frames after it,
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

static int waitUntil(int frame) {
  while (frameCount() < frame) scriptWait(0);
  return frameCount();
}

static void script() {
  const int listed = waitUntil(80);
  runFlow("active", "active");
  const int pass = waitUntil(listed + 20);
  say("flowpilot: pass at frame %d", pass);
  runFlow("pass", "pass BE16EF50 0");
  bool posted = false;  // at the first frame from pass + 10 on: a tick may be missed
  for (int f = frameCount(); f < pass + 20; f = frameCount()) {
    scriptWait(0);
    say("flowpilot: frame %d", frameCount());
    if (!posted && frameCount() >= pass + 10) {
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
