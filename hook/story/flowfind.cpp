// Finding the story flow runner: the flow program from the calling thread's
// root program, then the runner, its controllers, binders, content services
// and appliers in the script heaps.
#include <cstdio>

#include "flowmem.h"
#include "flowrunner.h"
#include "patterns.h"
#include "spawn.h"
#include "torvalen.h"

namespace flow {
namespace {
// Locates the runner by type instead of by a fixed address. findRunner resolves the thread, the
// flow program and the type records, and the heap walk then hands each object to noteObject, which
// sorts matches into the FlowRunner through the shared scan state. chooseRunner afterwards picks
// one candidate. The remaining functions check or describe objects found this way, testing types
// before they trust an offset.
constexpr uint64_t kRoot = 0x20;
constexpr uint64_t kRunnerState = 0x08, kStateMember = 0x10, kStateActive = 0x18;
constexpr uint64_t kCtlApi = 0x08, kCtlRunner = 0x10, kCtlMember = 0x20;

// What the heap visitor fills: the four watched records and their lists.
struct Scan {
  // Set just for the duration of a heap walk; noteObject does nothing while it is null.
  FlowRunner* out = nullptr;
  // Shares its index with lists. A 0 marks a type that wasn't resolved, and that slot is skipped.
  uint64_t watched[4] = {};
  std::vector<uint64_t>* lists[4] = {};
};
// The visitor is given a null context and reaches its target through this object, so just one walk
// can run at a time.
Scan scan;

void addOnce(std::vector<uint64_t>& list, uint64_t address) {
  for (uint64_t a : list)
    if (a == address) return;
  list.push_back(address);
}

// The names shift between the two functions: the object's address arrives in noteObject as word,
// and its first word as header.
void visit(void*, uint64_t address, uint64_t word) { noteObject(address, word); }

std::string hexText(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)v);
  return b;
}
}  // namespace

// A record of 0 never matches, so a type that couldn't be resolved fails the check.
bool ofType(uint64_t object, uint64_t record) { return record && isType(object, record); }

void noteObject(uint64_t word, uint64_t header) {
  FlowRunner* r = scan.out;
  if (!r || !header) return;
  for (int i = 0; i < 4; ++i)
    if (scan.watched[i] && header == scan.watched[i]) addOnce(*scan.lists[i], word);
  // A runner's header alone isn't enough. Its state object and that state's member must have the
  // expected types too before it becomes a candidate.
  if (header != r->runnerType) return;
  const uint64_t state = readU64(word + kRunnerState);
  if (!ofType(state, r->stateType)) return;
  if (!ofType(readU64(state + kStateMember), r->memberType)) return;
  // An object reported twice in a walk is kept once; a duplicate would make commands that demand a
  // single candidate refuse.
  for (const RunnerCandidate& c : r->candidates)
    if (c.runner == word) return;
  r->candidates.push_back({word, state});
}

void scanHeaps(FlowRunner& out) {
  // Without a type table the four watched records stay 0 and their lists empty, while runners can
  // still be matched by r->runnerType.
  const uint64_t types = readU64(out.program + spawn::kProgramTypes);
  const uint32_t tokens[4] = {kControllerToken, kBinderToken, kContentServiceToken, kApplierToken};
  std::vector<uint64_t>* lists[4] = {&out.controllers, &out.binders, &out.contentServices, &out.appliers};
  scan.out = &out;
  for (int i = 0; i < 4; ++i) {
    scan.watched[i] = types ? typeRecord(out.program, tokens[i]) : 0;
    scan.lists[i] = lists[i];
  }
  flow::scanHeaps(visit, nullptr);
  // Drops the pointers into the caller's FlowRunner, which in findRunner is a local object, so
  // none of them outlives the walk.
  scan = Scan{};
}

FlowRunner findRunner() {
  FlowRunner r;
  if (!gameStoryKnown()) {
    r.error = "flow does not know this game build's programs";
    return r;
  }
  const std::string missing =
      patterns::missingText({patterns::kScriptCall, patterns::kOldSpace, patterns::kYoungSpace});
  if (!missing.empty()) {
    r.error = "flow is " + missing;
    return r;
  }
  r.thread = threadContext(&r.tls);
  if (!r.thread) {
    r.tls = 0;
    r.error = "no script thread here";
    return r;
  }
  r.program = findFlowProgram(r.thread, false);
  if (!r.program) {
    const uint64_t root = readU64(r.thread + kRoot);
    char text[256];
    snprintf(text, sizeof text, "program 0x08D17348 not found from script thread 0x%llX (root program 0x%llX, name 0x%08X)",
             (unsigned long long)r.thread, (unsigned long long)root, readU32(root + spawn::kProgramHash));
    // Caps the error text at 159 characters, though the buffer is larger.
    r.error = std::string(text).substr(0, 159);
    return r;
  }
  r.runnerType = typeRecord(r.program, kRunnerToken);
  r.stateType = typeRecord(r.program, kStateToken);
  r.memberType = typeRecord(r.program, kMemberToken);
  // The three records above must be set first, because noteObject compares against them during the
  // walk.
  scanHeaps(r);
  if (r.candidates.empty()) r.error = "no runner object in the script heaps";
  return r;
}

// Starts from addresses alone and resolves the records anew, so it can recheck a controller found
// earlier. The links must agree as well: the controller has to point back at this very runner.
bool isRunnerController(uint64_t program, uint64_t controller, uint64_t runner) {
  if (readU32(program + spawn::kProgramHash) != kFlowProgramHash) return false;
  if (!ofType(controller, typeRecord(program, kControllerToken))) return false;
  if (readU64(controller + kCtlRunner) != runner || !ofType(runner, typeRecord(program, kRunnerToken))) return false;
  if (!ofType(readU64(controller + kCtlApi), typeRecord(program, kApiToken))) return false;
  const uint64_t member = readU64(controller + kCtlMember);
  if (!member) return false;
  // The member's type belongs to another module. The record is taken from the object, its module
  // from the record, and after the hash check the expected record is looked up in that module and
  // compared.
  const uint64_t record = readU64(member) & spawn::kLow56;
  const uint64_t module = record ? readU64(record + spawn::kRecordModule) : 0;
  if (!module || readU32(module + spawn::kProgramHash) != kContentModuleHash) return false;
  return record == typeRecord(module, kControllerMemberToken);
}

std::string checkStoryThread(const FlowRunner& r) {
  const uint64_t root = readU64(r.thread + kRoot);
  // Both modules must be reachable from the thread's root program; one alone is refused.
  if (root && moduleByHash(root, kContentModuleHash) && moduleByHash(root, kStoryModuleHash)) return {};
  char text[160];
  snprintf(text, sizeof text,
           "the current script thread (root program %08X) doesn't import 17CA1D94 and 0E8E47D1: not the story thread, "
           "refused",
           readU32(root + spawn::kProgramHash));
  return text;
}

std::string serviceText(uint64_t program, uint64_t applier, uint64_t contentService) {
  std::string text;
  // Each object's type is tested before its fields are read, so a wrong or zero address gives a
  // "not found" text instead of meaningless numbers.
  if (ofType(applier, typeRecord(program, kApplierToken)))
    text = "applier RequiresUpdate " + std::to_string(readU8(applier + 0x08)) + " job " + hexText(readU64(applier + 0x28));
  else
    text = "applier not found";
  if (ofType(contentService, typeRecord(program, kContentServiceToken))) {
    const uint64_t store = readU64(contentService + 0x18);
    const std::string loaded =
        ofType(store, typeRecord(program, kStoreToken)) ? std::to_string(readU8(store + 0x24)) : "?";
    text += "; content service dirty " + std::to_string(readU8(contentService + 0x08)) + " queued " +
            std::to_string((int32_t)readU32(readU64(contentService + 0x20) + 0x18)) + " in flight " +
            std::to_string(readU32(contentService + 0x40)) + " disposed " +
            std::to_string(readU8(contentService + 0x44)) + " store loaded " + loaded;
  } else {
    text += "; content service not found";
  }
  return text;
}

// Takes the candidate with the most active nodes. On a tie the first one stays: sizes 3, 7 and 7
// choose the second. With no candidates it returns false and leaves r.runner and r.state alone.
// text is appended to, not cleared.
bool chooseRunner(FlowRunner& r, std::string* text) {
  size_t best = 0;
  bool chosen = false;
  for (const RunnerCandidate& c : r.candidates) {
    const size_t n = readDictionary(readU64(c.state + kStateActive)).size();
    if (text) *text += " " + hexText(c.runner) + ":" + std::to_string(n);
    // chosen lets the first candidate in even with no active nodes, since 0 > 0 would reject it.
    if (!chosen || n > best) {
      r.runner = c.runner;
      r.state = c.state;
      best = n;
      chosen = true;
    }
  }
  return chosen;
}
}  // namespace flow
