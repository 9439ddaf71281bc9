#include "testgame/flowworld.h"

#include <windows.h>

#include <algorithm>

#include "testgame/flowstate.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"
#include "settingvalue.h"

using namespace smlayout;

namespace flowworld {
namespace {
using settingvalue::flag;
// Base 0: a 0x prefix reads hexadecimal.
bool number(const std::wstring& s, int64_t* out) { return settingvalue::number(s, out, 0); }
// Node ids of plain nodes past the built-in plan's named ones, finished
// nodes at start, the second runner's nodes; keys of free entries.
constexpr uint32_t kPlainBase = 0x51A70000u, kFinishedBase = 0xF1000000u, kSecondBase = 0x52000000u,
                   kStaleKey = 0xDEAD0000u;

// Eleven special nodes come first, then plain ones up to count. With the default 25, indexes 11 to
// 24 become plain nodes with ids kPlainBase + 11 to kPlainBase + 24.
std::vector<NodePlan> builtInPlan(uint32_t count) {
  auto content = [](uint32_t id, uint32_t token) {
    NodePlan p;
    p.id = id;
    p.kind = Kind::kContent;
    p.dataToken = token;
    return p;
  };
  std::vector<NodePlan> plan;
  plan.push_back(content(0xBE16EF50u, 1316));
  plan.back().listeners = true;
  plan.push_back(content(0x3A0F4AB6u, 4424));
  plan.push_back(content(0x00001A2Bu, 2293));
  plan.push_back(content(0x8D1D5CB9u, 537));
  plan.push_back(content(0x2BDCBCCFu, 1430));
  plan.push_back(content(0xCF59487Du, 1316));
  plan.back().zeroGuid = true;
  plan.push_back(content(0x82F71C77u, 1316));
  plan.back().idle = true;
  plan.push_back(content(0x76020812u, 0));
  plan.back().kind = Kind::kNoResult;
  NodePlan plain;
  plain.id = 0x286E9662u;
  plan.push_back(plain);
  plan.push_back(content(0x018E507Bu, 2293));
  plan.back().noSubscriber = true;
  // The id uses this node's own index, 10, so it can't clash with the filler ids, which start at
  // index 11.
  plain.id = kPlainBase + 10;
  plain.unbound = true;
  plan.push_back(plain);
  // The same object is reused for the fillers, which must be bound.
  plain.unbound = false;
  for (uint32_t i = (uint32_t)plan.size(); i < count; ++i) {
    plain.id = kPlainBase + i;
    plan.push_back(plain);
  }
  // A count below eleven cuts the special nodes from the end: 4 keeps just the first four.
  plan.resize(std::min<size_t>(plan.size(), count));
  return plan;
}


// "ID:KIND[:FLAG,FLAG...]"; KIND 1316|2293|537|1430|4424|other|plain.
bool nodeSpec(const std::wstring& text, NodePlan* p) {
  std::vector<std::wstring> parts;
  size_t from = 0;
  // Empty pieces are kept as parts. "1A2B:plain:" therefore has three parts, and its empty flag is
  // refused further down.
  for (;;) {
    const size_t at = text.find(L':', from);
    parts.push_back(text.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
    if (at == std::wstring::npos) break;
    from = at + 1;
  }
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty()) return false;
  wchar_t* end = nullptr;
  // The id is hexadecimal with or without 0x. "1A2B:2293:idle,active-5" gives node 0x1A2B, idle,
  // active from frame 5. Trailing characters or a value over 32 bits are refused.
  const unsigned long long id = wcstoull(parts[0].c_str(), &end, 16);
  if (*end || id > 0xFFFFFFFFull) return false;
  *p = NodePlan{};
  p->id = (uint32_t)id;
  if (parts[1] == L"plain") {
    p->kind = Kind::kPlain;
  } else if (parts[1] == L"other") {
    p->kind = Kind::kNoResult;
  } else {
    int64_t token = 0;
    if (!number(parts[1], &token) || std::find(std::begin(kDataTokens), std::end(kDataTokens), token) ==
                                         std::end(kDataTokens))
      return false;
    p->kind = Kind::kContent;
    p->dataToken = (uint32_t)token;
  }
  if (parts.size() < 3) return true;
  from = 0;
  const std::wstring& flags = parts[2];
  for (;;) {
    const size_t at = flags.find(L',', from);
    const std::wstring f = flags.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from);
    // The frame numbers of active- and waiting- must be at least 1, because 0 in the plan already
    // means from the start.
    int64_t n = 0;
    if (f == L"idle") p->idle = true;
    else if (f == L"zero-guid") p->zeroGuid = true;
    else if (f == L"no-subscriber") p->noSubscriber = true;
    else if (f == L"no-deferred") p->noDeferred = true;
    else if (f == L"done") p->done = true;
    else if (f == L"listeners") p->listeners = true;
    else if (f == L"unbound") p->unbound = true;
    else if (f == L"bad-descriptor") p->badDescriptor = true;
    else if (f == L"inactive") p->inactive = true;
    else if (f.rfind(L"active-", 0) == 0 && number(f.substr(7), &n) && n >= 1) p->activeAt = n;
    else if (f.rfind(L"waiting-", 0) == 0 && number(f.substr(8), &n) && n >= 1) p->waitingAt = n;
    else return false;
    if (at == std::wstring::npos) break;
    from = at + 1;
  }
  return true;
}

uint64_t record(uint64_t module, uint32_t token) { return get<uint64_t>(module + kProgramTypes) + token * kRecordSize; }

// Clears only the header word, so isType no longer accepts the object. Its memory stays where it
// is.
void kill(uint64_t object) {
  if (object) put<uint64_t>(object, 0);
}

// The key and value offsets are stored in the dictionary itself, and fill() reads them back from
// there to place each entry's words. The entries array is made by fill().
uint64_t dictionary(uint32_t keyOffset, uint32_t valueOffset) {
  World& w = world();
  const uint64_t d = make(w.flow, kDictToken, kDictSize);
  put<uint8_t>(d + kDictKeyOffset, (uint8_t)keyOffset);
  put<uint16_t>(d + kDictValueOffset, (uint16_t)valueOffset);
  return d;
}

// Fills a dictionary: one entry per key (value words from values), and one
// free entry (a stale key) at place 2, or at the end of a shorter list.
void fill(uint64_t dict, uint32_t entrySize, const std::vector<uint32_t>& keys,
          const std::vector<std::vector<uint64_t>>& values) {
  const uint32_t keyAt = get<uint8_t>(dict + kDictKeyOffset), valueAt = get<uint16_t>(dict + kDictValueOffset);
  // One slot more than there are keys, for the free entry; an empty list gets no slots at all.
  // Keys A, B, C become A, B, free, C, and a single key A becomes A, free.
  const uint32_t slots = keys.empty() ? 0 : (uint32_t)keys.size() + 1;
  // The old array loses its header, so a pointer to it kept from before no longer passes as an
  // entries object. On the first fill there is none and kill() does nothing.
  kill(get<uint64_t>(dict + kDictEntries));
  const uint64_t entries = make(world().flow, kEntriesToken, kEntriesFirst + (uint64_t)(slots + 1) * entrySize);
  put<uint32_t>(entries + 0x08, slots);
  put<uint32_t>(entries + kEntriesSizeWord, entrySize);
  const uint32_t freeAt = std::min<uint32_t>(2, (uint32_t)keys.size());
  for (uint32_t slot = 0, i = 0; slot < slots; ++slot) {
    const uint64_t e = entries + kEntriesFirst + (uint64_t)slot * entrySize;
    if (slot == freeAt) {
      // A negative first word marks the slot as free. Used slots drop the key's top bit to stay
      // non-negative: 0xBE16EF50 is stored as 0x3E16EF50, with the full key at keyAt.
      put<int32_t>(e, -1);
      put<uint32_t>(e + keyAt, kStaleKey | slot);
      continue;
    }
    put<int32_t>(e, (int32_t)(keys[i] & 0x7FFFFFFF));
    put<uint32_t>(e + keyAt, keys[i]);
    // Active and finished entries carry one value word, the descriptor; node entries carry two,
    // descriptor and behaviour.
    for (size_t v = 0; v < values[i].size(); ++v) put<uint64_t>(e + valueAt + 8 * v, values[i][v]);
    ++i;
  }
  // The array is linked only once it is filled. The count includes the free slot, so a reader has
  // to skip the entry marked -1.
  put<uint64_t>(dict + kDictEntries, entries);
  put<int32_t>(dict + kDictCount, (int32_t)slots);
}

uint64_t descriptorFor(uint32_t id) {
  World& w = world();
  const uint64_t d = make(w.flow, kDescriptorToken, kDescriptorSize);
  put<uint32_t>(d + kDescriptorNode, id);
  return d;
}

void guid(uint64_t at, uint32_t id) {
  // Spreads the id's four bytes over sixteen, each mixed with a mask that depends on its place, so
  // a node gets the same guid in each build. Id 0x1A2B starts with 0x2B ^ 0x5A = 0x71, then 0x1A ^
  // 0x61 = 0x7B.
  for (uint32_t i = 0; i < 16; ++i) put<uint8_t>(at + i, (uint8_t)(((id >> (8 * (i & 3))) & 0xFF) ^ (0x5A + 7 * i)));
}

void buildNode(Node& n) {
  World& w = world();
  const NodePlan& p = n.plan;
  // Flipping the lowest bit names a neighbouring id: node 0x1A2B gets a descriptor for 0x1A2A.
  n.descriptor = descriptorFor(p.badDescriptor ? p.id ^ 1 : p.id);
  // An unbound node still needs its descriptor, since it can be in the active dictionary, but it
  // has no behaviour and no node entry.
  if (p.unbound) return;
  const bool content = p.kind != Kind::kPlain;
  n.behaviour = content ? make(w.content, kBehaviourToken, kBehaviourSize)
                        : make(w.flow, kOtherBehaviourToken, kBehaviourSize);
  put<uint32_t>(n.behaviour + kBehNode, p.id);
  // A plain node's behaviour holds just the node id. The rest is for content behaviours, which
  // kNoResult nodes have too, with a data type outside the five result types.
  if (!content) return;
  if (!p.noDeferred) {
    n.deferred = make(w.flow, kDeferredToken, kDeferredSize);
    put<uint64_t>(n.behaviour + kBehDeferred, n.deferred);
    if (!p.noSubscriber) put<uint64_t>(n.deferred + kDeferredSubscriber, make(w.flow, kSubscriberToken, 0x20));
  }
  if (p.listeners) put<uint64_t>(n.behaviour + kBehListeners, make(w.flow, kListenersToken, 0x20));
  if (!p.zeroGuid) guid(n.behaviour + kBehGuid, p.id);
  n.data = make(w.content, p.kind == Kind::kContent ? p.dataToken : kNoResultDataToken, 0x20);
  put<uint64_t>(n.behaviour + kBehData, n.data);
  // 1 is what the result handler stores for code 0, so a done node looks as if it had already
  // finished with that code.
  put<uint32_t>(n.behaviour + kBehResult, p.done ? 1 : 0);
  // A node with a waiting frame starts silent, and frame() sets this byte later. An idle one
  // without such a frame stays at 0.
  put<uint8_t>(n.behaviour + kBehListening, !p.idle && !p.waitingAt ? 1 : 0);
}

// A runner with its state, member and both dictionaries.
void buildRunner(uint64_t* runner, uint64_t* state, uint64_t* member, uint64_t* active, uint64_t* finished) {
  World& w = world();
  *runner = make(w.flow, kRunnerToken, kRunnerSize);
  *state = make(w.flow, kStateToken, kStateSize);
  *member = make(w.flow, kMemberToken, 0x20);
  *active = dictionary(kActiveKey, kActiveValue);
  *finished = dictionary(kActiveKey, kActiveValue);
  // The runner leads to its state, and the state to both dictionaries. These have no entries yet;
  // build() fills them once the ids are known.
  put<uint64_t>(*runner + kRunnerState, *state);
  put<uint8_t>(*runner + kRunnerTicking, w.settings.ticking ? 1 : 0);
  put<uint64_t>(*state + kStateMember, *member);
  put<uint64_t>(*state + kStateActive, *active);
  put<uint64_t>(*state + kStateFinished, *finished);
}

uint64_t buildController(uint64_t runner, uint64_t* api, uint64_t* context, uint64_t* member) {
  World& w = world();
  const uint64_t c = make(w.flow, kControllerToken, kCtlSize);
  *api = make(w.flow, kApiToken, kApiSize);
  *context = make(w.flow, kApiContextToken, 0x20);
  *member = make(w.content, kControllerMemberToken, 0x20);
  put<uint64_t>(*api + kApiContext, *context);
  put<uint64_t>(c + kCtlApi, *api);
  put<uint64_t>(c + kCtlRunner, runner);
  put<uint64_t>(c + kCtlMember, *member);
  put<uint8_t>(c + kCtlBusy, w.settings.busy ? 1 : 0);
  put<uint8_t>(c + kCtlByte57, 1);
  put<uint8_t>(c + kCtlByte58, 0);
  return c;
}

std::vector<uint32_t> secondIds() {
  std::vector<uint32_t> ids;
  // Counts from 1, so two nodes get 0x52000001 and 0x52000002.
  for (uint32_t i = 1; i <= world().settings.runner2Nodes; ++i) ids.push_back(kSecondBase + i);
  return ids;
}

void placeFallback() {
  World& w = world();
  // The page is kept across builds because its address is fixed: a second reservation there would
  // fail while the first stands.
  static uint8_t* page = nullptr;
  if (w.settings.fallback) {
    machine::dropImport(kFlowHash);
    if (!page)
      page = (uint8_t*)VirtualAlloc((void*)(uintptr_t)kFallbackProgram, 0x1000, MEM_RESERVE | MEM_COMMIT,
                                    PAGE_READWRITE);
    // The copy includes the pointers in the program's header, so both addresses lead to the same
    // type records. It is taken anew in each build with the fallback on.
    if (page) memcpy(page, (const void*)(uintptr_t)w.flow, kProgramSize);
  } else {
    machine::restoreImport(kFlowHash);
    // Cleared but not freed, so the address stays readable and no longer holds a program.
    if (page) memset(page, 0, kProgramSize);
  }
}

// Kills the last build's objects and builds the world from the settings.
void build() {
  World& w = world();
  // Objects of the last build lose their headers first, so addresses kept from it stop passing
  // type checks. After reset() the list is already empty.
  for (uint64_t o : w.made) kill(o);
  const Settings s = w.settings;
  w.made.clear();
  w.nodes.clear();
  w.active.clear();
  w.finished.clear();
  w.active2.clear();
  w.sets.clear();
  w.adds.clear();
  w.jump = Jump{};
  w.natives.clear();
  w.results.clear();
  w.posts.clear();
  w.jumps.clear();
  w.calls = Calls{};
  w.objects = Objects{};
  w.ctl = Controller{};
  w.ctl2 = Controller{};
  placeFallback();
  // Written in both cases, because the record outlives the build and would keep an earlier -1.
  put<int32_t>(record(w.set, kSetToken) + kRecordSubstitute, s.substitute ? -1 : 0);
  Objects& o = w.objects;
  if (s.runners == 2) {
    uint64_t member, active, finished, api, context, ctlMember;
    buildRunner(&o.runner2, &o.state2, &member, &active, &finished);
    o.controller2 = buildController(o.runner2, &api, &context, &ctlMember);
    // Overrides the busy setting, which applies to the main controller alone.
    put<uint8_t>(o.controller2 + kCtlBusy, 0);
    w.ctl2.object = o.controller2;
    w.active2 = secondIds();
    std::vector<std::vector<uint64_t>> values;
    for (uint32_t id : w.active2) values.push_back({descriptorFor(id)});
    fill(active, kActiveEntrySize, w.active2, values);
  }
  buildRunner(&o.runner, &o.state, &o.member, &o.activeDict, &o.finishedDict);
  o.controller = buildController(o.runner, &o.api, &o.apiContext, &o.ctlMember);
  w.ctl.object = o.controller;
  o.binder = make(w.flow, kBinderToken, kBinderSize);
  o.executor = make(w.flow, kExecutorToken, kExecutorSize);
  o.nodeDict = dictionary(kNodeKey, kNodeValue);
  // The binder leads both to the main runner and, through the executor, to the dictionary of bound
  // nodes.
  put<uint64_t>(o.binder + kBinderRunner, o.runner);
  put<uint64_t>(o.binder + kBinderExecutor, o.executor);
  put<uint64_t>(o.executor + kExecutorNodes, o.nodeDict);

  std::vector<NodePlan> plan = builtInPlan(s.nodeCount);
  // A setting replaces the whole planned node, flags included: "1A2B:plain" turns that content
  // node into a bare plain one. For a repeated id the last setting wins, as it finds the one
  // before it in the plan.
  for (const NodePlan& wanted : s.nodeSettings) {
    auto it = std::find_if(plan.begin(), plan.end(), [&](const NodePlan& p) { return p.id == wanted.id; });
    if (it != plan.end()) *it = wanted;
    else plan.push_back(wanted);
  }
  std::vector<uint32_t> bound;
  std::vector<std::vector<uint64_t>> boundValues;
  for (const NodePlan& p : plan) {
    Node n;
    n.plan = p;
    buildNode(n);
    // Nodes with a later active frame stay out of the start list. arrived records that a node has
    // had its turn, so frame() doesn't activate it again after it finishes.
    if (!p.inactive && !p.activeAt) {
      n.active = n.arrived = true;
      w.active.push_back(p.id);
    }
    // Only bound nodes enter the node dictionary, so an unbound one can be active without an entry
    // here.
    if (!p.unbound) {
      bound.push_back(p.id);
      boundValues.push_back({n.descriptor, n.behaviour});
    }
    w.nodes.push_back(n);
  }
  fill(o.nodeDict, kNodeEntrySize, bound, boundValues);
  // Runs after w.nodes is complete, because activeValue() takes the descriptors from there and
  // would make new ones for ids it can't find.
  writeActive(o.activeDict, w.active);
  // These ids have no Node behind them. The default of 3 gives 0xF1000001 to 0xF1000003, each with
  // a descriptor made on the spot.
  for (uint32_t i = 1; i <= s.finished; ++i) w.finished.push_back(kFinishedBase + i);
  writeActive(o.finishedDict, w.finished);

  // With fewer than two services the remaining places in o.services stay 0, and serviceProgress()
  // skips them.
  for (uint32_t i = 0; i < s.services && i < 2; ++i) {
    const uint64_t service = make(w.flow, kServiceToken, kServiceSize);
    const uint64_t store = make(w.flow, kStoreToken, kStoreSize);
    const uint64_t queue = make(w.flow, kQueueToken, kQueueSize);
    put<uint64_t>(service + kServiceStore, store);
    put<uint64_t>(service + kServiceQueue, queue);
    put<uint8_t>(store + kStoreLoaded, s.storeLoaded ? 1 : 0);
    o.services[i] = service;
  }
  o.applier = make(w.flow, kApplierToken, kApplierSize);
}

// Shows a jump's remaining frames as pending work. With 2 left the job word is 0x4A0B0002, each
// queue counts 2 and the in-flight word is 1; with 0 left all of them clear.
void serviceProgress(int64_t left) {
  World& w = world();
  const Objects& o = w.objects;
  put<uint8_t>(o.applier + kApplierRequiresUpdate, left > 0 ? 1 : 0);
  put<uint64_t>(o.applier + kApplierJob, left > 0 ? 0x4A0B0000ull + (uint64_t)left : 0);
  for (uint64_t service : o.services) {
    if (!service) continue;
    put<int32_t>(get<uint64_t>(service + kServiceQueue) + kQueueCount, left > 0 ? (int32_t)left : 0);
    put<uint32_t>(service + kServiceInFlight, left > 0 ? 1 : 0);
  }
}
}  // namespace

World& world() {
  // Allocated once and never destroyed, so calls that arrive while the process shuts down still
  // find it.
  static World* w = new World;
  return *w;
}

uint64_t make(uint64_t module, uint32_t token, uint64_t size) {
  const uint64_t o = machine::newObject(record(module, token), size);
  // Listed so that the next build can clear its header; a failed allocation is not listed.
  if (o) world().made.push_back(o);
  return o;
}

// The header's top byte is ignored and the rest must equal the type record's address. A killed
// object, with header 0, matches no real record.
bool isType(uint64_t object, uint64_t rec) { return object && (get<uint64_t>(object) & 0x00FFFFFFFFFFFFFFull) == rec; }

Node* nodeByBehaviour(uint64_t behaviour) {
  // The zero test keeps a null behaviour from matching unbound nodes, whose behaviour is 0.
  for (Node& n : world().nodes)
    if (behaviour && n.behaviour == behaviour) return &n;
  return nullptr;
}

uint64_t activeValue(uint32_t id) {
  // Planned nodes keep one descriptor for the whole build. Other ids, such as the finished ones
  // made at start, get a new descriptor each time their dictionary is rewritten.
  for (Node& n : world().nodes)
    if (n.plan.id == id) return n.descriptor;
  return descriptorFor(id);
}

void writeActive(uint64_t dict, const std::vector<uint32_t>& ids) {
  std::vector<std::vector<uint64_t>> values;
  for (uint32_t id : ids) values.push_back({activeValue(id)});
  fill(dict, kActiveEntrySize, ids, values);
}

void finishJump() {
  World& w = world();
  Objects& o = w.objects;
  // Drops repeated ids and keeps the first place of each, since a dictionary can hold a key only
  // once: 5, 7, 5 becomes 5, 7.
  std::vector<uint32_t> ids;
  for (uint32_t id : w.jump.call.ids)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  // The runner moves to a new state object with a new active dictionary, while the member and
  // finished dictionary carry over. A state address read before the jump is then out of date. This
  // must come before writeActive() so that the new dictionary is the one filled.
  if (w.settings.jumpNewState) {
    o.state = make(w.flow, kStateToken, kStateSize);
    o.activeDict = dictionary(kActiveKey, kActiveValue);
    put<uint64_t>(o.state + kStateMember, o.member);
    put<uint64_t>(o.state + kStateActive, o.activeDict);
    put<uint64_t>(o.state + kStateFinished, o.finishedDict);
    put<uint64_t>(o.runner + kRunnerState, o.state);
  }
  w.active = ids;
  // Flags follow the new list, so nodes outside the jump's ids stop being active. Ids that no
  // planned node has still enter the dictionary.
  for (Node& n : w.nodes) n.active = std::find(ids.begin(), ids.end(), n.plan.id) != ids.end();
  writeActive(o.activeDict, w.active);
  put<uint8_t>(o.controller + kCtlBusy, 0);
  w.ctl.running = !w.settings.jumpLeavesStopped;
  w.jump.pending = false;
  w.jump.call.doneFrame = w.frame;
  // The call was logged by value when it was made, so the end frame has to be copied back; the
  // task object identifies the entry.
  for (JumpCall& j : w.jumps)
    if (j.task == w.jump.call.task) j = w.jump.call;
  serviceProgress(0);
}

int setting(const std::wstring& key, const std::wstring& value) {
  // Returns 0 for a key that isn't a flow setting, 1 when it was taken and -1 for a bad value or
  // an unknown flow- key.
  if (key.rfind(L"flow-", 0) != 0) return 0;
  Settings& s = world().settings;
  int64_t n = 0;
  if (key == L"flow-world") return flag(value, &s.on) ? 1 : -1;
  // The range is checked before the store, and the comma expression then yields 1. A refused
  // number leaves the old value in place.
  if (key == L"flow-nodes") return number(value, &n) && n >= 0 && n <= 2000 ? (s.nodeCount = (uint32_t)n, 1) : -1;
  if (key == L"flow-node") {
    NodePlan p;
    if (!nodeSpec(value, &p)) return -1;
    // Repeats add up, and build() applies them in this order.
    s.nodeSettings.push_back(p);
    return 1;
  }
  if (key == L"flow-finished") return number(value, &n) && n >= 0 && n <= 2000 ? (s.finished = (uint32_t)n, 1) : -1;
  if (key == L"flow-runners") return number(value, &n) && (n == 1 || n == 2) ? (s.runners = (uint32_t)n, 1) : -1;
  if (key == L"flow-runner2-nodes")
    return number(value, &n) && n >= 0 && n <= 2000 ? (s.runner2Nodes = (uint32_t)n, 1) : -1;
  if (key == L"flow-services") return number(value, &n) && n >= 0 && n <= 2 ? (s.services = (uint32_t)n, 1) : -1;
  if (key == L"flow-ticking") return flag(value, &s.ticking) ? 1 : -1;
  if (key == L"flow-busy") return flag(value, &s.busy) ? 1 : -1;
  if (key == L"flow-store-loaded") return flag(value, &s.storeLoaded) ? 1 : -1;
  if (key == L"flow-stop-keeps-running") return flag(value, &s.stopKeepsRunning) ? 1 : -1;
  if (key == L"flow-stop-pauses") return flag(value, &s.stopPauses) ? 1 : -1;
  if (key == L"flow-fallback") return flag(value, &s.fallback) ? 1 : -1;
  if (key == L"flow-set-substitute") return flag(value, &s.substitute) ? 1 : -1;
  if (key == L"flow-bad-comparer") return flag(value, &s.badComparer) ? 1 : -1;
  if (key == L"flow-jump-never") return flag(value, &s.jumpNever) ? 1 : -1;
  if (key == L"flow-jump-new-state") return flag(value, &s.jumpNewState) ? 1 : -1;
  if (key == L"flow-jump-frames")
    return number(value, &n) && n >= 0 && n <= 1000000 ? (s.jumpFrames = n, 1) : -1;
  if (key == L"flow-gc-during-add")
    return number(value, &n) && n >= 0 && n <= 100000 ? (s.gcDuringAdd = (uint32_t)n, 1) : -1;
  if (key == L"flow-jump-leaves") {
    if (value != L"running" && value != L"stopped") return -1;
    s.jumpLeavesStopped = value == L"stopped";
    return 1;
  }
  if (key == L"flow-handler") {
    if (value == L"ok") return s.handler = Mode::kOk, 1;
    if (value == L"fault") return s.handler = Mode::kFault, 1;
    if (value == L"hang") return s.handler = Mode::kHang, 1;
    return -1;
  }
  // Each setting turns on one native's fault, so repeating the key with other names combines them.
  if (key == L"flow-fault") {
    if (value == L"F704") return s.faultF704 = true, 1;
    if (value == L"B348") return s.faultB348 = true, 1;
    if (value == L"D247") return s.faultD247 = true, 1;
    return -1;
  }
  return -1;
}

bool configure(const std::vector<Setting>& list, std::vector<Setting>* rest, std::wstring* error) {
  // Other keys go to rest in their order. The first bad flow setting ends the loop, with those
  // before it already applied.
  for (const Setting& s : list) {
    const int taken = setting(s.first, s.second);
    if (taken < 0) {
      *error = L"--story: bad flow setting " + s.first + L" " + s.second;
      return false;
    }
    if (!taken) rest->push_back(s);
  }
  return true;
}

void start() {
  World& w = world();
  std::lock_guard<std::recursive_mutex> lock(w.mutex);
  if (!w.settings.on) return;
  if (!w.started) {
    w.flow = machine::importOf(kFlowHash);
    // started is still false here, so a later start() tries the setup again.
    if (!w.flow) return;
    w.started = true;
    w.content = machine::addImport(kContentHash, kContentRecords, kContentFirst);
    w.story = machine::addImport(kStoryHash, kStoryRecords, kStoryFirst);
    w.set = machine::addImport(kSetHash, kSetRecords, kSetFirst);
    // Patches the type records once; they belong to the modules, not to a build, so rebuilding
    // leaves them alone.
    put<uint64_t>(record(w.content, kBehaviourToken) + kRecordKey, kBehaviourKey);
    put<uint64_t>(record(w.set, kSetToken) + kRecordKey, kSetKey);
    put<uint32_t>(record(w.flow, kDictToken) + kDictTypeWordAt, kDictTypeWord);
    // The flow program's own imports: the set program and the content module.
    uint8_t* ranges = new uint8_t[2 * kRangeSize]();
    const uint64_t mods[2] = {w.set, w.content};
    const uint32_t firsts[2] = {kSetFirst, kContentFirst}, counts[2] = {kSetRecords, kContentRecords};
    for (int i = 0; i < 2; ++i) {
      // Each range maps type numbers to a module, and its end is one past the last: first 100 with
      // 20 records ends at 120. The block is never freed because the flow program keeps its
      // address.
      const uint64_t r = (uint64_t)(uintptr_t)ranges + i * kRangeSize;
      put<uint64_t>(r + kRangeModule, mods[i]);
      put<uint32_t>(r + kRangeHash, get<uint32_t>(mods[i] + kProgramHash));
      put<uint32_t>(r + kRangeFirst, firsts[i]);
      put<uint32_t>(r + kRangeEnd, firsts[i] + counts[i]);
    }
    put<uint32_t>(w.flow + kProgramRangeCount, 2);
    put<uint64_t>(w.flow + kProgramRanges, (uint64_t)(uintptr_t)ranges);
    registerCalls();
  }
  // Outside the one-time block, so another start() discards the current state and builds from the
  // settings again.
  build();
}

void reset(const std::vector<std::pair<std::string, std::string>>& settings) {
  World& w = world();
  std::lock_guard<std::recursive_mutex> lock(w.mutex);
  // Young space goes back to where the first build began, so many rebuilds
  // fit; a gap that differs from the last build's puts every object at a new
  // address (a runner kept from before does not check out by chance).
  static uint64_t mark = ~0ull, builds = 0;
  if (mark == ~0ull) mark = machine::youngMark();
  else machine::rewindYoung(mark);
  // The gap runs from 0x10 to 0x400 bytes and then repeats: the first reset uses 0x10, the second
  // 0x20, the 65th 0x10 again.
  machine::newObject(0, 0x10 * (1 + builds++ % 64));
  // Must be emptied before build(), which would otherwise write zeros to addresses that the
  // rewound space may have given to new objects.
  w.made.clear();
  w.settings = Settings{};
  w.settings.on = true;
  // Starts from default settings, so nothing carries over from the last reset. Text is widened
  // character by character, which suits plain ASCII.
  for (const auto& [k, v] : settings) setting(std::wstring(k.begin(), k.end()), std::wstring(v.begin(), v.end()));
  // Set again because a flow-world pair in the list may have turned it off.
  w.settings.on = true;
  start();
}

void frame(int64_t f) {
  World& w = world();
  std::lock_guard<std::recursive_mutex> lock(w.mutex);
  if (!w.started || !w.settings.on) return;
  w.frame = f;
  Objects& o = w.objects;
  bool changed = false;
  // The runner's tick: nodes whose result handler ran move to the finished nodes.
  const bool ticks = get<uint8_t>(o.runner + kRunnerTicking) && w.ctl.running && !get<uint8_t>(o.controller + kCtlBusy);
  for (Node& n : w.nodes) {
    // passed stays set while the runner doesn't tick or a jump is busy, so the node moves on the
    // first tick after that.
    if (!ticks || !n.passed || !n.active) continue;
    n.active = n.passed = false;
    w.active.erase(std::remove(w.active.begin(), w.active.end(), n.plan.id), w.active.end());
    w.finished.push_back(n.plan.id);
    changed = true;
  }
  // Tested before arrivals can set changed, so the finished dictionary is rewritten only when a
  // node has moved into it. The active one below is rewritten for moves and arrivals alike.
  if (changed) writeActive(o.finishedDict, w.finished);
  for (Node& n : w.nodes) {
    // Compares with >=, so a node still arrives when its exact frame number was skipped.
    if (n.plan.activeAt && !n.arrived && f >= n.plan.activeAt && !n.plan.inactive) {
      n.arrived = n.active = true;
      w.active.push_back(n.plan.id);
      changed = true;
    }
    // Listening starts only while no result is stored. Clearing waitingAt makes this happen once,
    // so the result handler can switch listening off for good.
    if (n.plan.waitingAt && f >= n.plan.waitingAt && n.behaviour && n.plan.kind != Kind::kPlain &&
        !get<uint32_t>(n.behaviour + kBehResult)) {
      put<uint8_t>(n.behaviour + kBehListening, 1);
      n.plan.waitingAt = 0;
    }
  }
  if (changed) writeActive(o.activeDict, w.active);
  if (w.jump.pending && !w.settings.jumpNever) {
    // With the default 3 frames, a jump called after frame 10 shows 2 left in frame 11 and 1 in
    // frame 12, then ends in frame 13.
    if (--w.jump.left <= 0) finishJump();
    else serviceProgress(w.jump.left);
  }
}

void dump(FILE* f) {
  World& w = world();
  std::lock_guard<std::recursive_mutex> lock(w.mutex);
  if (!w.started || !w.settings.on) {
    fprintf(f, "flow world off\n");
    return;
  }
  const Objects& o = w.objects;
  fprintf(f, "flow world on nodes %zu runners %u services %u fallback %d\n", w.nodes.size(), w.settings.runners,
          w.settings.services, w.settings.fallback ? 1 : 0);
  fprintf(f, "flow runner %llX state %llX ticking %u controller %llX busy %u running %d\n",
          (unsigned long long)o.runner, (unsigned long long)get<uint64_t>(o.runner + kRunnerState),
          get<uint8_t>(o.runner + kRunnerTicking), (unsigned long long)o.controller,
          get<uint8_t>(o.controller + kCtlBusy), w.ctl.running ? 1 : 0);
  fprintf(f, "flow active %zu", w.active.size());
  for (uint32_t id : w.active) fprintf(f, " %08X", id);
  fprintf(f, "\nflow finished %zu", w.finished.size());
  for (uint32_t id : w.finished) fprintf(f, " %08X", id);
  const Calls& c = w.calls;
  fprintf(f,
          "\nflow calls is-running %llu start-flow %llu stop-flow %llu post %llu jump %llu comparer %llu add %llu "
          "result %llu bad %llu\n",
          (unsigned long long)c.isRunning, (unsigned long long)c.startFlow, (unsigned long long)c.stopFlow,
          (unsigned long long)c.post, (unsigned long long)c.jump, (unsigned long long)c.comparer,
          (unsigned long long)c.add, (unsigned long long)c.result, (unsigned long long)c.bad);
  for (const ResultCall& r : w.results)
    fprintf(f, "flow result node %08X code %llu third %llu port %08X\n", r.node, (unsigned long long)r.code,
            (unsigned long long)r.third, r.port);
  for (const auto& p : w.posts)
    fprintf(f, "flow post %llX %llX %llX\n", (unsigned long long)p[0], (unsigned long long)p[1],
            (unsigned long long)p[2]);
  for (const JumpCall& j : w.jumps) {
    fprintf(f, "flow jump ids");
    for (uint32_t id : j.ids) fprintf(f, " %08X", id);
    fprintf(f, " flags %llu restart %llu called %lld ", (unsigned long long)j.flags, (unsigned long long)j.restart,
            (long long)j.calledFrame);
    // doneFrame stays -1 until finishJump() runs, so a jump that never ends prints as busy.
    if (j.doneFrame < 0) fprintf(f, "busy\n");
    else fprintf(f, "done %lld\n", (long long)j.doneFrame);
  }
  for (const NativeCall& n : w.natives) {
    // Prints the top 16 bits of the native's id, four hex digits.
    fprintf(f, "flow native %04llX words", (unsigned long long)(n.id >> 48));
    for (uint64_t a : n.args) fprintf(f, " %llX", (unsigned long long)a);
    fprintf(f, "\n");
  }
}

Objects objects() {
  // The caller gets a copy of the addresses. They hold for the current build, and a jump with a
  // new state changes two of them.
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().objects;
}
uint64_t flowProgram() { return world().flow; }
uint64_t contentModule() { return world().content; }
uint64_t storyModule() { return world().story; }
uint64_t setProgram() { return world().set; }
uint64_t typeRecord(uint64_t module, uint32_t token) { return record(module, token); }

uint64_t behaviourOf(uint32_t node) {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  // Gives 0 both for an unknown node and for an unbound one; descriptorOf() tells them apart,
  // since an unbound node has a descriptor.
  for (const Node& n : world().nodes)
    if (n.plan.id == node) return n.behaviour;
  return 0;
}
uint64_t descriptorOf(uint32_t node) {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  for (const Node& n : world().nodes)
    if (n.plan.id == node) return n.descriptor;
  return 0;
}
std::vector<uint32_t> activeIds() {
  // The list is copied while the lock is held, so the caller can walk it while frames go on.
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().active;
}
std::vector<uint32_t> finishedIds() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().finished;
}
bool running() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().ctl.running;
}
bool busy() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  // Reads the byte in the object, not a flag kept beside it. Before the first build the controller
  // is 0, and the test stops a read from a null address.
  return world().objects.controller && get<uint8_t>(world().objects.controller + kCtlBusy);
}
std::vector<NativeCall> nativeCalls() {
  // The call logs cover the time since the last build, which clears them together with the
  // counters.
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().natives;
}
std::vector<ResultCall> resultCalls() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().results;
}
std::vector<std::vector<uint64_t>> postCalls() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().posts;
}
std::vector<JumpCall> jumpCalls() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().jumps;
}
Calls calls() {
  std::lock_guard<std::recursive_mutex> lock(world().mutex);
  return world().calls;
}
}  // namespace flowworld
