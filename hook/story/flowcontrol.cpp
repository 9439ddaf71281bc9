// The controller subcommands of the "flow" command: ctl, stop, start, jump.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core.h"
#include "flowmem.h"
#include "flowrunner.h"

namespace flow {
namespace {
// Picks the first controller that checks out for the chosen runner, reports its state, then acts
// on it. All four subcommands, ctl included, need that controller and a thread from which the flow
// program is found. The report comes before the action, so it shows the state that stop, start or
// jump began from. A jump is only parsed and admitted here; jump carries it out.
constexpr uint64_t kRunnerTicking = 0x20;
constexpr const char* kJumpUsage =
    "flow jump NODE [NODE...] [flags=30] [restart=0|1] [timeout=18000]   (triggers real autosaves: back up saves "
    "first; jump from free roam)";

std::string hex(uint64_t v) {
  char text[24];
  snprintf(text, sizeof text, "0x%llX", (unsigned long long)v);
  return text;
}

// Decimal, 0x hexadecimal or 0 octal; the whole word.
bool number(const std::string& word, uint64_t& out) {
  if (word.empty() || word[0] < '0' || word[0] > '9') return false;
  // Cleared first because strtoull leaves an old error in place on success, and the return below
  // tests for 0.
  errno = 0;
  char* end = nullptr;
  out = strtoull(word.c_str(), &end, 0);
  return errno == 0 && end && *end == 0;
}

// Hexadecimal with or without 0x, below 2^32; the whole word.
bool nodeId(const std::string& word, uint64_t& out) {
  size_t at = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') ? 2 : 0;
  if (at == word.size()) return false;
  uint64_t v = 0;
  for (; at < word.size(); ++at) {
    const char c = word[at];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + (uint64_t)d;
    // Testing after each digit keeps v below 2^32 before the next multiplication, so the 64-bit
    // value can't wrap however long the word is. Leading zeros do no harm.
    if (v >= 0x100000000ull) return false;
  }
  out = v;
  return true;
}

// "name=value" with the name in any case and a value present.
bool option(const std::string& word, const char* name, uint64_t& out, bool& bad) {
  // Just the word is folded to lower case, so name must be passed in lower case.
  const size_t n = std::char_traits<char>::length(name);
  if (word.size() <= n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  // A fitting name returns true even with a bad value: that ends the caller's chain of tests, and
  // bad carries the failure. "flags=x" is thus never tried as a node id.
  if (!number(word.substr(n), out)) bad = true;
  return true;
}

void add(FlowLines& out, const std::string& text, bool ok, bool logged) {
  out.push_back({text, ok});
  if (logged) core::log("flow: %s", text.c_str());
}
}  // namespace

void controllerCommand(const std::string& sub, const std::vector<std::string>& words, FlowRunner& r,
                       FlowLines& out) {
  const bool stop = sub == "stop", start = sub == "start", jumping = sub == "jump";
  if (!stop && !start && !jumping && sub != "ctl") return;
  uint64_t controller = 0;
  for (uint64_t c : r.controllers)
    if (isRunnerController(r.program, c, r.runner)) {
      controller = c;
      break;
    }
  if (!controller)
    return add(out,
               "no flow controller (08d17348:T17881) of this runner checks out (" +
                   std::to_string(r.controllers.size()) + " candidates)",
               false, false);
  if (!findFlowProgram(r.thread, true))
    return add(out, "the current script thread doesn't run the story program; try again", false, false);

  const uint64_t api = readU64(controller + 0x08);
  add(out,
      "controller " + hex(controller) + "  busy " + std::to_string(readU8(controller + 0x38)) + "  +57 " +
          std::to_string(readU8(controller + 0x39)) + "  +58 " + std::to_string(readU8(controller + 0x3A)) +
          "  IsRunning " + isRunningText(r.thread, r.program, controller) + "  api " + hex(api) + "  api context " +
          hex(readU64(api + 0x38)) + "  runner context " + hex(readU64(r.runner + 0x08)),
      true, true);

  if (stop || start) {
    // Read before the call, since noteHookStop needs to know whether the runner was ticking before
    // StopFlow ran.
    const bool ticked = readU8(r.runner + kRunnerTicking) != 0;
    const std::string e = callFunction(r.thread, r.program, stop ? kStopFlow : kStartFlow, {controller}, nullptr, 0);
    const std::string running = isRunningText(r.thread, r.program, controller);
    // A stop is noted only if the call gave no error. Its second argument is true just when
    // IsRunning then answers "false"; any other text counts as not stopped.
    if (stop && e.empty()) noteHookStop(ticked, running == "false");
    return add(out, std::string(stop ? "StopFlow " : "StartFlow ") + (e.empty() ? "done" : e) + ", IsRunning " + running,
               e.empty(), true);
  }
  if (!jumping) return;

  // Defaults for options that aren't given: "flow jump 1A2B restart=0" yields node 0x1A2B, restart
  // 0, flags 30 and timeout 18000.
  uint64_t flags = 30, restart = 1, timeout = 18000;
  std::vector<uint64_t> nodes;
  bool bad = false;
  for (size_t i = 2; i < words.size() && !bad; ++i) {
    const std::string& w = words[i];
    uint64_t v = 0;
    if (option(w, "flags=", flags, bad) || option(w, "restart=", restart, bad) || option(w, "timeout=", timeout, bad))
      continue;
    if (nodeId(w, v))
      nodes.push_back(v);
    else
      bad = true;
  }
  // Nothing has been started yet, so a bad word, an empty node list, a restart above 1 or flags
  // beyond 32 bits costs just the usage text.
  if (bad || nodes.empty() || restart > 1 || flags >= 0x100000000ull) return add(out, kJumpUsage, false, false);
  if (jumpWatched()) return add(out, "a jump is still being watched: wait for its result", false, false);
  jump(r, controller, nodes, flags, restart, timeout, out);
}
}  // namespace flow
