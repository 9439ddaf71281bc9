// The flow jump: stop the controller, build a node-id set the way the game's
// scripts do and call the flow program's Jump; then the watch that follows
// the controller's busy flag until the jump ends.
#include <cstdio>

#include "console.h"
#include "core.h"
#include "flowmem.h"
#include "flowrunner.h"
#include "patterns.h"
#include "spawn.h"

namespace flow {
namespace {
// Works in two phases spread over frames. jump() runs a row of checks that can refuse, then stops
// the flow, builds the set and calls Jump; from StopFlow on, a failed step leaves through fail(),
// which tries to start the flow again. A successful jump() fills the one shared watch, and each
// tickJumpWatch() call then polls the controller's busy byte until it clears, the controller stops
// checking out or the frame limit passes. The set and its comparer are held as plain addresses, so
// a garbage collection while they are in use aborts the jump.
constexpr uint32_t kSetProgramHash = 0xB6CB0CEBu;
constexpr uint32_t kSetToken = 8699;
// Compared with the key in the type record. The token alone only selects a position in the
// module's type table, so the key is what confirms that the record found there is the expected
// type.
constexpr uint64_t kSetKey = 0xCA428A12394DDACCull;
constexpr uint64_t kSetSubstitute = 0x6C;
// Both are called in the set's program, while StopFlow, Jump and StartFlow are called in
// r.program.
constexpr uint32_t kComparerMaker = 0x3426C, kAdd = 0x1EFC10;
constexpr uint64_t kBusy = 0x38, kRunnerState = 0x08, kRunnerTicking = 0x20, kStateActive = 0x18;
constexpr uint64_t kCollections = 0x3978, kYoungWindow = 0x200000;
constexpr uint64_t kProgressFrames = 600;
constexpr uint64_t kRoot = 0x20;

// There is one watch, so a new jump replaces whatever it held. active says whether the other
// fields mean anything.
JumpWatch watch;

std::string hex(uint64_t v) {
  char text[24];
  snprintf(text, sizeof text, "0x%llX", (unsigned long long)v);
  return text;
}

void add(FlowLines& out, const std::string& text, bool ok) {
  // The text goes to the caller's lines and to the log, so the log keeps the steps even if the
  // caller drops the lines.
  out.push_back({text, ok});
  core::log("flow jump: %s", text.c_str());
}

// Every failure after StopFlow: StartFlow once, both outcomes on one line.
void fail(const FlowRunner& r, uint64_t controller, const std::string& why, FlowLines& out) {
  // StartFlow is tried because the flow may already be stopped here. Its own failure is only added
  // to the text, and the line is marked as failed in either case.
  const std::string e = callFunction(r.thread, r.program, kStartFlow, {controller}, nullptr, 0);
  add(out,
      why + "; StartFlow " +
          (e.empty() ? "called, IsRunning " + isRunningText(r.thread, r.program, controller) : "failed: " + e),
      false);
}

void report(const std::string& text) {
  // The watch runs after jump() has returned its lines, so its messages go straight to the console
  // and the log.
  console::print("flow jump: " + text);
  core::log("flow jump: %s", text.c_str());
}
}  // namespace

JumpWatch& jumpWatch() { return watch; }
// tickArmed() holds its node passes back while this is true.
bool jumpWatched() { return watch.active != 0; }

// Gives "true", "false" or the error text of the call. Callers compare with "false", so a failed
// call counts as not stopped. Only the low byte of the result decides: 0x100 reads as false, 0x101
// as true.
std::string isRunningText(uint64_t thread, uint64_t program, uint64_t controller) {
  uint64_t result = 0;
  const std::string e = callFunction(thread, program, kIsRunning, {controller}, &result, 1);
  if (!e.empty()) return e;
  if (!(result & 0xFF)) return "false";
  noteRunning();
  return "true";
}

void jump(FlowRunner& r, uint64_t controller, const std::vector<uint64_t>& nodes, uint64_t flags, uint64_t restart,
          uint64_t timeout, FlowLines& out) {
  // Steps that only look: a refusal here calls nothing.
  const std::string missing = patterns::missingText({patterns::kNewobj});
  if (!missing.empty()) return add(out, "jump is " + missing, false);
  // The set's program is looked up from r.program and again from the story thread's root program.
  // Both must give the same module, because the comparer and Add functions run on that thread.
  const uint64_t setProgram = moduleByHash(r.program, kSetProgramHash);
  const uint64_t setType = setProgram ? typeRecord(setProgram, kSetToken) : 0;
  if (!setProgram || moduleByHash(readU64(r.thread + kRoot), kSetProgramHash) != setProgram || !setType ||
      readU64(setType + spawn::kRecordKey) != kSetKey)
    return add(out, "program 0xB6CB0CEB or its set type T8699 is not where expected: refused", false);
  if ((int32_t)readU32(setType + kSetSubstitute) < 0)
    return add(out, "the VM substitutes another type for the set type (record +0x6C < 0): refused", false);
  if (readU8(controller + kBusy)) return add(out, "the controller is busy (a jump is running): refused", false);
  const std::string story = checkStoryThread(r);
  if (!story.empty()) return add(out, story, false);
  const bool ticking = readU8(r.runner + kRunnerTicking) != 0;
  // Not ticking and not stopped by the hook: a mission holds the runner.
  if (!ticking && !stoppedByHook()) return add(out, kRunnerPaused, false);
  // This is the address of the collection counter, not its value; moved() reads it again after
  // each step. The read below proves it readable before anything is stopped.
  const uint64_t counter = readU64(r.tls + spawn::kTlsPool) + kCollections;
  uint64_t count0 = 0;
  if (!spawn::readGuarded(counter, &count0, 8))
    return add(out, "the VM heap's collection count is not readable: refused", false);
  const uint64_t applier = r.appliers.empty() ? 0 : r.appliers[0];
  // A service is used only if exactly one was found. With none or several the store check below
  // has nothing to judge, and it refuses only when service and store both have the expected type
  // and the loaded byte is 0.
  const uint64_t service = r.contentServices.size() == 1 ? r.contentServices[0] : 0;
  if (ofType(service, typeRecord(r.program, kContentServiceToken))) {
    const uint64_t store = readU64(service + 0x18);
    if (ofType(store, typeRecord(r.program, kStoreToken)) && readU8(store + 0x24) == 0)
      return add(out, "the content store is not loaded: the jump would stall at its first content item; refused",
                 false);
  }

  add(out,
      "before: " + serviceText(r.program, applier, service) + " (" + std::to_string(r.appliers.size()) +
          " appliers, " + std::to_string(r.contentServices.size()) + " content services found; shown: applier " +
          hex(applier) + ", service " + hex(service) + ")",
      true);
  // Taken before StopFlow, so that the final report can compare the runner's state and the number
  // of active nodes before and after the jump.
  const uint64_t stateBefore = readU64(r.runner + kRunnerState);
  const uint64_t activeBefore = activeNodes(r).size();

  add(out, "StopFlow", true);
  std::string e = callFunction(r.thread, r.program, kStopFlow, {controller}, nullptr, 0);
  if (!e.empty()) return fail(r, controller, "StopFlow: " + e, out);
  const std::string running = isRunningText(r.thread, r.program, controller);
  // Must come before the early return below, so that the stop is noted even when IsRunning gives
  // something other than "false".
  noteHookStop(ticking, running == "false");
  if (running != "false") return fail(r, controller, "IsRunning is " + running + " after StopFlow", out);

  uint64_t comparer = 0;
  e = callFunction(r.thread, setProgram, kComparerMaker, {}, &comparer, 1);
  if (!e.empty()) return fail(r, controller, "comparer: " + e, out);
  spawn::readGuarded(counter, &count0, 8);  // collections from here to the last Add refuse
  uint64_t count = 0;
  const std::string comparerText = typeText(comparer);
  if (comparerText.empty()) return fail(r, controller, "the comparer " + hex(comparer) + " has no valid type", out);
  // The type is kept to compare again after the last Add. The mask drops the top byte of the
  // object's first word, leaving the record address.
  const uint64_t comparerType = readU64(comparer) & spawn::kLow56;
  // Start of the young space, where a new object has to lie. A failed read gives 0, which is
  // refused below.
  const uint64_t young = readU64((uint64_t)(uintptr_t)patterns::entry(patterns::kYoungSpace).address);
  core::log("flow jump: comparer %s %s, allocating the set", hex(comparer).c_str(), comparerText.c_str());

  const uint64_t set = newObject(setType);
  // Accepts the set only if its type matches and it lies in the 0x200000 bytes from young: with
  // young at 0x10000000, the last accepted address is 0x101FFFFF.
  if (!ofType(set, setType) || !young || set < young || set >= young + kYoungWindow)
    return fail(r, controller, "allocating the set gave " + hex(set), out);
  const char* collected = "a garbage collection ran while the set was built (the comparer or set may have moved)";
  // An unreadable counter counts as a collection, so the build goes on only when the count is
  // known to be the same.
  const auto moved = [&] { return !spawn::readGuarded(counter, &count, 8) || count != count0; };
  if (moved()) return fail(r, controller, collected, out);

  const uint32_t zero = 0, none = 0xFFFFFFFFu;
  // The set's fields are filled by hand before the first Add. The field at +0x10 starts as
  // 0xFFFFFFFF, the others as zero, and +0x18 holds the comparer.
  if (!writeGuarded(set + 0x18, &comparer, 8) || !writeGuarded(set + 0x0C, &zero, 4) ||
      !writeGuarded(set + 0x08, &zero, 4) || !writeGuarded(set + 0x10, &none, 4) ||
      !writeGuarded(set + 0x14, &zero, 4))
    return fail(r, controller, "writing the set's fields failed", out);

  for (uint64_t id : nodes) {
    // Add's result is ignored, so a repeated id is not an error here. The count in the Jump line
    // is nodes.size(), which counts repeats.
    uint64_t unused = 0;
    e = callFunction(r.thread, setProgram, kAdd, {set, id}, &unused, 1);
    if (!e.empty()) return fail(r, controller, "Add " + hex(id) + ": " + e, out);
    if (moved()) return fail(r, controller, collected, out);
  }
  // A last look before Jump gets the set: its type, its comparer field and the comparer's own type
  // must still be what they were when the set was built.
  if (!ofType(set, setType) || readU64(set + 0x18) != comparer || (readU64(comparer) & spawn::kLow56) != comparerType)
    return fail(r, controller, "the set or its comparer changed while it was built (a GC?)", out);

  add(out,
      "Jump: set " + hex(set) + " with " + std::to_string(nodes.size()) + " ids, flags " + std::to_string(flags) +
          ", restart " + std::to_string(restart) + " (triggers real autosaves; jump from free roam)",
      true);
  uint64_t task = 0;
  e = callFunction(r.thread, r.program, kJump, {controller, set, flags, 0, restart}, &task, 1);
  if (!e.empty()) return fail(r, controller, "Jump: " + e, out);

  // The thread is left out on purpose of the saved values: the tick looks up the current one when
  // the jump ends.
  watch = JumpWatch{1, r.program, controller, r.runner, stateBefore, activeBefore, timeout, 0, applier, service,
                    restart};
  add(out,
      "Jump returned task " + hex(task) + ", busy " + std::to_string(readU8(controller + kBusy)) +
          ": the outcome is reported when busy clears (watching up to " + std::to_string(timeout) + " frames)",
      true);
}

void tickJumpWatch() {
  if (!watch.active) return;
  // n is the count before this tick, so a jump already finished at the first tick reports 0 frames
  // while framesWatched is 1.
  const uint64_t n = watch.framesWatched++;
  const std::string frames = std::to_string(n) + " frames";
  // Checked before each use of the saved addresses, since the game may have dropped or moved the
  // controller between frames.
  if (!isRunnerController(watch.flowProgram, watch.controller, watch.runner)) {
    watch.active = 0;
    return report("the controller no longer checks out after " + frames + ": stopped watching, nothing touched");
  }
  if (readU8(watch.controller + kBusy)) {
    // With a limit of 600, tick 600 still prints a progress line ("busy for 599 frames") and tick
    // 601 gives up. A limit of 0 gives up on the first busy tick.
    if (watch.framesWatched > watch.timeoutFrames) {
      watch.active = 0;
      report("still busy after " + frames + ": " +
             serviceText(watch.flowProgram, watch.applier, watch.contentService) +
             "; stopped watching, nothing touched");
    } else if (watch.framesWatched % kProgressFrames == 0) {
      report("busy for " + frames + ": " + serviceText(watch.flowProgram, watch.applier, watch.contentService));
    }
    return;
  }

  // Cleared before the script calls below, so the end of a jump is handled once whatever they
  // return.
  watch.active = 0;
  const uint64_t thread = threadContext(nullptr);
  const uint64_t state = readU64(watch.runner + kRunnerState);
  // Stays 0 if the runner's state has another type, so "-> 0" in the report can also mean that the
  // nodes were not read.
  uint64_t now = 0;
  if (ofType(state, typeRecord(watch.flowProgram, kStateToken)))
    now = readDictionary(readU64(state + kStateActive)).size();
  const uint64_t program = thread ? findFlowProgram(thread, true) : 0;
  const std::string running =
      program ? isRunningText(thread, program, watch.controller) : "unknown (no story script thread)";
  report("done after " + frames + ": IsRunning " + running + ", active nodes " + std::to_string(watch.activeBefore) +
         " -> " + std::to_string(now) + ", runner context " + (state == watch.stateBefore ? "unchanged " : "changed ") +
         hex(watch.stateBefore) + " -> " + hex(state));
  // Restarts only a flow that is surely stopped, and only if the jump was over by the first tick
  // or a restart was asked for. The "unknown" text also returns here, so StartFlow is never called
  // with program 0.
  if (running != "false" || !(watch.framesWatched == 1 || watch.restart)) return;
  const std::string e = callFunction(thread, program, kStartFlow, {watch.controller}, nullptr, 0);
  if (!e.empty()) return report("the flow was left stopped and StartFlow failed: " + e);
  report("the flow was left stopped: StartFlow called, IsRunning " + isRunningText(thread, program, watch.controller));
}
}  // namespace flow
