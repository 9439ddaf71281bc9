// The flow runner's nodes: dictionaries, node inspection, the node pass
// through the story's result handler, armed nodes and the deferred D247
// messages.
#include <cstdio>
#include <cstring>

#include "console.h"
#include "core.h"
#include "flowmem.h"
#include "flowrunner.h"
#include "natives.h"
#include "spawn.h"

namespace flow {
namespace {
// Finishes content nodes by calling the story's own result handler. inspectNode() goes from the
// runner's binder to its executor, finds the node's behaviour in the executor's dictionary and
// works out which result codes it takes; passNode() checks that the behaviour is waiting, calls
// the handler and then sends the follow-up natives. tickArmed() does the same later for nodes in
// the armed list, once they are active and waiting, after revalidate() has checked the saved
// runner. The last stats message is queued and sent by a later tickStats().
constexpr uint64_t kRoot = 0x20;
constexpr uint64_t kRunnerState = 0x08, kRunnerTicking = 0x20, kStateActive = 0x18, kCtlBusy = 0x38;
constexpr uint64_t kBinderRunner = 0x08, kBinderExecutor = 0x10, kExecutorNodes = 0x28;
constexpr uint64_t kDictEntries = 0x10, kDictCount = 0x18, kDictKeyOffset = 0x29, kDictValueOffset = 0x2C;
constexpr uint64_t kEntrySize = 0x10, kFirstEntry = 0x28;
constexpr uint64_t kDescriptorNode = 0x08, kDeferredSubscriber = 0x10;
constexpr uint64_t kBehNode = 0x08, kBehDeferred = 0x10, kBehListeners = 0x50, kBehGuid = 0x58, kBehData = 0x70,
                   kBehResult = 0x78, kBehListening = 0x7E;
constexpr uint32_t kDictionaryWord = 0x8000004Au;
constexpr uint64_t kDictionaryWordAt = 52;

// Each row is a type token, its hash and the highest code it accepts. passNode() picks the
// completed port by comparing with row 0, so that row must stay first. NodeInfo keeps a pointer
// into this table.
constexpr ResultDataType kDataTypes[] = {
    {1316, 0x35D4C724u, 0}, {2293, 0x5CCD7730u, 1}, {537, 0x16A2BA4Bu, 2}, {1430, 0x3A48571Fu, 3}, {4424, 0xB5DACFE6u, 4},
};
constexpr uint32_t kCompletedPort = 0x362E5B2Fu;
// Indexed by the result code. The highest code in kDataTypes is 4, which is the last of these
// five; a type with a higher code needs a longer list.
constexpr uint32_t kOptionPorts[5] = {0xBC3BAA01u, 0xCE764E76u, 0x35749C75u, 0x46DD3F46u, 0xF9C1A50Cu};

struct NameRow {
  uint32_t node, hash;
};
// Pairs a node id with its content name hash. A node that is not listed can still be passed, but
// its Discovery and stats messages are not sent.
constexpr NameRow kNames[] = {
    {0xBE16EF50u, 0x5AE70594u}, {0x3A0F4AB6u, 0xC8513199u}, {0x8D1D5CB9u, 0x21D03E4Fu}, {0x2BDCBCCFu, 0x2F494854u},
    {0xCF59487Du, 0x617A1865u}, {0x82F71C77u, 0xE5A812FEu}, {0x76020812u, 0x7E930962u}, {0x286E9662u, 0x07560ABEu},
    {0x018E507Bu, 0x3AA96629u}, {0xEA7EAE22u, 0xFE5BFE97u}, {0xCD5BE500u, 0xA4F1724Du}, {0x9958F01Au, 0x69342474u},
    {0x8A13EAEBu, 0x30F17E42u}, {0xC0247E09u, 0x10BE4C94u}, {0x25012A4Du, 0x420623AFu}, {0xC86B8CD3u, 0xBBBBEBF6u},
    {0x57992DCCu, 0xC943252Bu}, {0x9FD70CADu, 0x1A05C1ABu}, {0x553AED00u, 0xF59BC26Au}, {0xA03CE927u, 0x3C9B93B4u},
};

// ready is 0 when queued and 1 after the first tick has seen the entry; it is sent on the tick
// after that.
struct PendingStat {
  uint32_t hash;
  uint8_t ready;
};

// Kept between ticks, so its addresses can go stale; revalidate() must succeed before a tick uses
// it.
FlowRunner armed;
std::vector<ArmedNode> armedNodes;
std::vector<PendingStat> stats;

std::string hexText(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)v);
  return b;
}

// Packs the handler and its context behind one pointer, because callGuarded passes a single void*
// to its callback.
struct HandlerCall {
  NativeHandler fn;
  NativeCallContext* ctx;
};
void handlerThunk(void* p) {
  HandlerCall& c = *(HandlerCall*)p;
  c.fn(c.ctx);
}

// The behaviour still waits for its result (the armed tick's test).
bool waits(const FlowRunner& r, uint64_t behaviour) {
  const uint64_t deferred = readU64(behaviour + kBehDeferred);
  // passNode() makes the same tests and refuses if they fail. Testing here first lets tickArmed()
  // keep a node armed until its content is ready.
  return readU32(behaviour + kBehResult) == 0 && readU8(behaviour + kBehListening) == 1 &&
         ofType(deferred, typeRecord(r.program, kDeferredToken)) && readU64(deferred + kDeferredSubscriber) != 0;
}

bool isActive(const std::vector<DictEntry>& active, uint32_t node) {
  for (const DictEntry& e : active)
    if (e.key == node) return true;
  return false;
}
}  // namespace

// Returns an empty text when the native ran without a fault. What the native itself returned is
// dropped. args is taken by value because the context points into it during the call.
std::string callNative(uint64_t id, std::vector<uint64_t> args) {
  void* fn = natives::handler(id);
  if (!fn) return "native " + hexText(id) + " is not in this build";
  core::log("flow: native %016llX, %zu args", (unsigned long long)id, args.size());
  uint64_t results[4] = {};
  NativeCallContext ctx{args.data(), results, (uint32_t)args.size(), 4};
  HandlerCall c{(NativeHandler)fn, &ctx};
  const uint32_t code = core::callGuarded(handlerThunk, &c);
  if (code) return "native " + hexText(id) + " faulted " + hexText(code);
  return {};
}

// Gives 1 or 0, and -1 when the script call failed, so a caller must not treat the result as a
// plain bool.
int32_t isRunning(const FlowRunner& r, uint64_t controller) {
  uint64_t result[1] = {};
  if (scriptCall(r.thread, {kIsRunning, 0, r.program}, 1, &controller, result, 1) != 0) return -1;
  if (!(result[0] & 0xFF)) return 0;
  noteRunning();
  return 1;
}

// Reads through r.state, which must be current; tickArmed() gets it refreshed by revalidate().
std::vector<DictEntry> activeNodes(const FlowRunner& r) { return readDictionary(readU64(r.state + kStateActive)); }

// Copies the used entries into key and value pairs. A null, unreadable or implausible dictionary
// gives an empty list, the same as an empty one.
std::vector<DictEntry> readDictionary(uint64_t dictionary) {
  std::vector<DictEntry> out;
  if (!dictionary) return out;
  const uint64_t entries = readU64(dictionary + kDictEntries);
  const int32_t count = (int32_t)readU32(dictionary + kDictCount);
  // The cast turns a huge count into a negative one, and the upper limit keeps a garbage count
  // from sizing the buffer.
  if (!entries || count < 1 || count > 100000) return out;
  const uint32_t size = readU32(entries + kEntrySize);
  // The key is read at +8 and needs 12 bytes, so 16 is enough for it. The upper limit also bounds
  // the buffer: 100000 entries of 64 bytes at most.
  if (size < 16 || size > 64) return out;
  std::vector<uint8_t> all((size_t)count * size);
  // One read for the whole array: 3 entries of 24 bytes are 72 bytes from entries + 0x28. If it
  // fails, the loop reads entry by entry and skips those it can't reach.
  const bool whole = spawn::readGuarded(entries + kFirstEntry, all.data(), all.size());
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* e = all.data() + (size_t)i * size;
    if (!whole && !spawn::readGuarded(entries + kFirstEntry + (uint64_t)i * size, e, size)) continue;
    int32_t first;
    memcpy(&first, e, 4);
    // Entries with a negative first word are skipped, so the list can be shorter than count.
    if (first < 0) continue;
    DictEntry d{0, 0};
    memcpy(&d.key, e + 8, 4);
    // The value fills bytes 16 to 23, so a smaller entry has no room for one and keeps value 0.
    if (size >= 24) memcpy(&d.value, e + 16, 8);
    out.push_back(d);
  }
  return out;
}

bool isDictionary(uint64_t object) {
  // The object's type must hold up first; only then does the word at +52 of its record mean
  // anything.
  if (typeText(object).empty()) return false;
  const uint64_t record = readU64(object) & spawn::kLow56;
  return readU32(record + kDictionaryWordAt) == kDictionaryWord;
}

uint64_t contentNameHash(uint32_t node) {
  for (const NameRow& row : kNames)
    if (row.node == node) return row.hash;
  return 0;
}

// Has three outcomes: no behaviour and an error, a behaviour without a data type and an error, or
// both set and no error. Callers test behaviour before dataType, which lets them describe a node
// that takes no result.
NodeInfo inspectNode(const FlowRunner& r, uint32_t node) {
  NodeInfo info;
  const uint64_t binderType = typeRecord(r.program, kBinderToken);
  const uint64_t executorType = typeRecord(r.program, kExecutorToken);
  size_t binders = 0;
  uint64_t executor = 0;
  for (uint64_t b : r.binders) {
    // Binders are candidates only: each must still have its type, point to this runner and lead to
    // a real executor. Two matches are refused as well, since either could be the wrong one.
    if (!ofType(b, binderType) || readU64(b + kBinderRunner) != r.runner) continue;
    const uint64_t e = readU64(b + kBinderExecutor);
    if (!ofType(e, executorType)) continue;
    ++binders;
    executor = e;
  }
  if (binders != 1) {
    info.error = std::to_string(binders) + " binders (08D17348:T20563) of this runner check out, need 1";
    return info;
  }
  const uint64_t dict = readU64(executor + kExecutorNodes);
  const uint64_t entries = readU64(dict + kDictEntries);
  const int32_t count = (int32_t)readU32(dict + kDictCount);
  const uint32_t size = readU32(entries + kEntrySize);
  // Unlike readDictionary(), the key and value positions are taken from the dictionary itself,
  // because this one has a larger value.
  const uint32_t keyAt = readU8(dict + kDictKeyOffset);
  uint16_t valueAt = 0;
  spawn::readGuarded(dict + kDictValueOffset, &valueAt, 2);
  // Keeps every copy below inside one entry: the key needs 4 bytes after the first 8, the value 16
  // bytes after the key. With key at 8 and value at 16, an entry must have at least 32 bytes. The
  // reads above may have used a bad address, but they are guarded and nothing is used before this
  // test.
  if (!isDictionary(dict) || !entries || count < 1 || count > 100000 || size > 128 || keyAt < 8 ||
      valueAt < keyAt + 4 || (uint32_t)valueAt + 16 > size) {
    info.error = "the executor's node dictionary " + hexText(dict) + " does not look as expected (count " +
                 std::to_string(count) + ", entry size " + std::to_string(size) + ", key at +" + std::to_string(keyAt) +
                 ", value at +" + std::to_string(valueAt) + ")";
    return info;
  }
  const uint64_t descriptorType = typeRecord(r.program, kDescriptorToken);
  // One read of the whole array; entry by entry when that fails.
  std::vector<uint8_t> all((size_t)count * size);
  const bool whole = spawn::readGuarded(entries + kFirstEntry, all.data(), all.size());
  uint64_t behaviour = 0;
  for (int32_t i = 0; i < count && !behaviour; ++i) {
    uint8_t* e = all.data() + (size_t)i * size;
    if (!whole && !spawn::readGuarded(entries + kFirstEntry + (uint64_t)i * size, e, size)) continue;
    int32_t first;
    uint32_t key;
    memcpy(&first, e, 4);
    memcpy(&key, e + keyAt, 4);
    if (first < 0 || key != node) continue;
    // The value is two pointers, the descriptor and then the behaviour. The descriptor must name
    // the same node, which confirms that the offsets were read correctly.
    uint64_t descriptor, next;
    memcpy(&descriptor, e + valueAt, 8);
    memcpy(&next, e + valueAt + 8, 8);
    if (!ofType(descriptor, descriptorType) || readU32(descriptor + kDescriptorNode) != node) {
      info.error = "the executor's entry for this node has no matching descriptor";
      return info;
    }
    behaviour = next;
  }
  if (!behaviour) {
    info.error = "the executor has no behaviour for this node";
    return info;
  }
  const uint64_t record = readU64(behaviour) & spawn::kLow56;
  const uint64_t module = record ? readU64(record + spawn::kRecordModule) : 0;
  // The module hash, the token and the key must all match, because the behaviour offsets used from
  // here on hold only for this one type.
  if (!module || readU32(module + spawn::kProgramHash) != kContentModuleHash ||
      record != typeRecord(module, kBehaviourToken) || readU64(record + spawn::kRecordKey) != kBehaviourKey) {
    info.error = "not a content node: its behaviour " + hexText(behaviour) + " is " + typeText(behaviour);
    return info;
  }
  // Set before the data type is known, so the caller can still print the node when no type
  // matches.
  info.behaviour = behaviour;
  info.module = module;
  const uint64_t data = readU64(behaviour + kBehData);
  for (const ResultDataType& t : kDataTypes)
    if (ofType(data, typeRecord(module, t.token))) {
      info.dataType = &t;
      return info;
    }
  info.error = "a content node of a type that takes no result (data " + typeText(data) + ")";
  return info;
}

// Expects a node with a behaviour. The result shown is the stored one, which is the code plus 1,
// so 0 means that no result has been stored yet.
std::string describeNode(const NodeInfo& info, uint32_t node) {
  const uint64_t b = info.behaviour;
  std::string line = "node " + hexText(node) + "  content GUID ";
  uint8_t guid[16] = {};
  spawn::readGuarded(b + kBehGuid, guid, 16);
  char two[4];
  for (uint8_t g : guid) {
    snprintf(two, sizeof two, "%02X", g);
    line += two;
  }
  const uint64_t name = contentNameHash(node);
  line += name ? "  name " + hexText(name) : "  name unknown (only the chain to chapter 2 is known)";
  if (info.dataType)
    line += "  type " + hexText(info.dataType->hash) + " (codes 0.." + std::to_string(info.dataType->highestCode) + ")";
  line += "  behaviour " + hexText(b) + "  result " + std::to_string(readU32(b + kBehResult)) + "  listening " +
          std::to_string(readU8(b + kBehListening)) + "  deferred " + hexText(readU64(b + kBehDeferred));
  return line;
}

// Collects the line for the caller and logs it. tickArmed() therefore prints these lines to the
// console without logging them again.
void passLine(const std::string& text, bool ok, FlowLines& out) {
  out.push_back({text, ok});
  core::log("flow pass: %s", text.c_str());
}

void armLine(const std::string& text) {
  console::print("flow arm: " + text);
  core::log("flow arm: %s", text.c_str());
}

// Everything up to the handler call only checks, so a refusal leaves the node as it was. After the
// call there is no way back, and the later steps only report what was sent.
void passNode(const FlowRunner& r, uint32_t node, uint64_t code, FlowLines& out) {
  const NodeInfo info = inspectNode(r, node);
  if (!info.behaviour) return passLine(info.error + ": refused, nothing done", false, out);
  passLine(describeNode(info, node), true, out);
  if (!info.dataType) return passLine(info.error + ": refused, nothing done", false, out);
  const uint64_t b = info.behaviour;
  // This limit also keeps kOptionPorts[code] below within the table.
  if (code > info.dataType->highestCode)
    return passLine("code " + std::to_string(code) + " is not valid for a " + hexText(info.dataType->hash) +
                        " node: it would store a result and post no port; refused, nothing done",
                    false, out);
  uint8_t guid[16] = {};
  spawn::readGuarded(b + kBehGuid, guid, 16);
  bool guidSet = false;
  for (uint8_t g : guid) guidSet |= g != 0;
  // A stored result means the node was already answered, and the node id stored in the behaviour
  // must match the one asked for. For the GUID one nonzero byte is enough.
  if (readU32(b + kBehNode) != node || readU32(b + kBehResult) != 0 || readU8(b + kBehListening) != 1 || !guidSet)
    return passLine("the behaviour is not waiting for a result (node, result, listening or GUID): refused, nothing done",
                    false, out);
  const uint64_t deferred = readU64(b + kBehDeferred);
  if (!ofType(deferred, typeRecord(r.program, kDeferredToken)) || !readU64(deferred + kDeferredSubscriber))
    return passLine("no pending Deferred with a subscriber: the port would not be posted; refused, nothing done", false,
                    out);
  const std::string story = checkStoryThread(r);
  if (!story.empty()) return passLine(story + ", nothing done", false, out);
  // The handler runs on the story thread, so the behaviour's module must be the very one that
  // thread's program resolves, not just one with the same hash.
  if (moduleByHash(readU64(r.thread + kRoot), kContentModuleHash) != info.module)
    return passLine("the behaviour's program is not the 17CA1D94 this thread imports: refused, nothing done", false, out);
  // Used for the messages only; the handler gets the code and posts the port itself. For type 2293
  // with code 1 the text shows 0xCE764E76, for type 1316 the completed port.
  const uint32_t port = info.dataType->token == kDataTypes[0].token ? kCompletedPort : kOptionPorts[code];
  passLine("calling the result handler 0x14823C with code " + std::to_string(code) + " (port " + hexText(port) + ")",
           true, out);
  const std::string failed = callFunction(r.thread, info.module, kResultHandler, {b, code, 1}, nullptr, 0);
  // After a failed call the node may be half finished, so the natives are not sent on top of it.
  if (!failed.empty())
    return passLine(failed + ": how far it got is unknown; check with flow guid / flow active (no extras sent)", false,
                    out);
  passLine("the handler returned. By its code it switched the content off (if it was on), stored result " +
               std::to_string(code + 1) + ", added the result tokens and queued port " + hexText(port) +
               " (applied on the runner's next tick: check with flow active); completion listeners: " +
               (readU64(b + kBehListeners) ? "called (ScriptGameCompletion is written only if the content record is "
                                             "found; check the next save)"
                                           : "none on this behaviour"),
           true, out);
  const uint64_t hash = contentNameHash(node);
  if (!hash)
    return passLine("not sent: Discovery bit and stats-bus messages (the content name hash is unknown)", true, out);
  const std::string discovery = callNative(kDiscoveryNative, {hash, 7});
  const std::string bus = callNative(kStatsNative, {hash});
  // The second stats message is queued only if the first was sent. Discovery is independent of
  // both, but the line counts as good only when both natives ran.
  if (bus.empty()) queueStats((uint32_t)hash);
  passLine("Discovery F704(" + hexText(hash) + ", 7) " + (discovery.empty() ? "sent" : discovery) + "; stats bus B348 " +
               (bus.empty() ? "sent, D247(" + hexText(hash) + ", 1, 0) follows next frame" : bus + ", so no D247"),
           discovery.empty() && bus.empty(), out);
}

FlowRunner& armedRunner() { return armed; }
std::vector<ArmedNode>& armedList() { return armedNodes; }

// Returns an empty text when the saved runner still checks out, and refreshes its state, thread
// and tls. The controllers and binders are not refreshed; they are tested where they are used.
std::string revalidate() {
  if (readU32(armed.program + spawn::kProgramHash) != kFlowProgramHash || !armed.runner ||
      !ofType(armed.runner, armed.runnerType))
    return "the runner moved or is gone";
  armed.state = readU64(armed.runner + kRunnerState);
  if (!ofType(armed.state, armed.stateType)) return "the runner's state no longer checks out";
  armed.tls = 0;
  // A missing thread is not an error here: tickArmed() then waits and keeps the nodes armed.
  armed.thread = threadContext(&armed.tls);
  return {};
}

void tickArmed() {
  if (armedNodes.empty()) return;
  // A latched fault or a lost runner drops the whole list, since the saved addresses can't be used
  // again. The conditions further down only postpone the work to a later tick.
  if (latched()) {
    armedNodes.clear();
    armLine("an earlier script call faulted: every armed node dropped");
    return;
  }
  const std::string moved = revalidate();
  if (!moved.empty()) {
    armedNodes.clear();
    armLine(moved + ": every armed node dropped");
    return;
  }
  // Passing a node during a jump, without a valid story thread or with the runner not ticking is
  // put off; the list stays as it is.
  if (jumpWatched() || !armed.thread || !findFlowProgram(armed.thread, true) || !checkStoryThread(armed).empty() ||
      !readU8(armed.runner + kRunnerTicking))
    return;
  // One busy controller of this runner is enough to wait, even if its jump was not started here
  // and so is not watched.
  for (uint64_t c : armed.controllers)
    if (isRunnerController(armed.program, c, armed.runner) && readU8(c + kCtlBusy)) return;
  const std::vector<DictEntry> active = activeNodes(armed);
  // The index moves on only when an entry is kept; after an erase the next entry has slid into
  // position i.
  for (size_t i = 0; i < armedNodes.size();) {
    const ArmedNode entry = armedNodes[i];
    if (!isActive(active, entry.node)) {
      ++i;
      continue;
    }
    const NodeInfo info = inspectNode(armed, entry.node);
    // An active node that can't take the code will not become valid by waiting, so it is disarmed
    // with the reason.
    if (!info.dataType || entry.code > info.dataType->highestCode) {
      armLine("node " + hexText(entry.node) + ": " +
              (info.dataType ? "code " + std::to_string(entry.code) + " is not valid for it" : info.error) +
              ": disarmed");
      armedNodes.erase(armedNodes.begin() + i);
      continue;
    }
    // The node is active but its content isn't listening yet, or already has a result: keep it
    // armed and look again next tick.
    if (!waits(armed, info.behaviour)) {
      ++i;
      continue;
    }
    FlowLines lines;
    passNode(armed, entry.node, entry.code, lines);
    for (const FlowLine& l : lines) console::print("flow arm: " + l.text);
    // Removed whatever passNode() reported, so a refused or failed pass is not repeated every
    // tick.
    armedNodes.erase(armedNodes.begin() + i);
    // The pass itself faulted. No further script call is made now, and the next tick drops the
    // remaining nodes.
    if (latched()) return;
  }
}

void queueStats(uint32_t hash) { stats.push_back({hash, 0}); }

size_t pendingStats() { return stats.size(); }

void tickStats() {
  for (size_t i = 0; i < stats.size();) {
    // The first tick only marks an entry and the second sends it, so the message never goes out on
    // the first tickStats() after it was queued.
    if (!stats[i].ready) {
      stats[i].ready = 1;
      ++i;
      continue;
    }
    const uint32_t hash = stats[i].hash;
    const std::string failed = callNative(kStatsDoneNative, {hash, 1, 0});
    const std::string text =
        "flow pass: stats bus D247(" + hexText(hash) + ", 1, 0) " + (failed.empty() ? "sent" : failed);
    console::print(text);
    core::log("%s", text.c_str());
    // Removed even if the native failed: the failure is printed once and not tried again.
    stats.erase(stats.begin() + i);
  }
}
}  // namespace flow
