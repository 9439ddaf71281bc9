// The "flow" command: the runner's status lines, then one subcommand.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core.h"
#include "flowmem.h"
#include "flowrunner.h"
#include "spawn.h"

namespace flow {
namespace {
// Handles one command line in stages: find the runners, choose one, report both, then pass the
// active node list to the handler of the subcommand, which appends its own lines with a success
// flag. The arm forms that name no node return before the search. Handlers that act on the flow
// test their arguments first, then the state of the thread and runner, and make the script call or
// change the armed list last. A refusal therefore leaves the flow and the list as they were.
constexpr uint64_t kRunnerTicking = 0x20, kStateFinished = 0x20, kCtlBusy = 0x38;
constexpr uint64_t kDefaultListed = 300;
constexpr size_t kListLine = 91;
constexpr const char* kLatchText = "refused: an earlier script call faulted, the script thread is suspect";
constexpr const char* kNoStoryProgram = "the current script thread doesn't run the story program; try again";
constexpr const char* kWatched = "a jump is being watched: wait for its result";

std::string hexText(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)v);
  return b;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A node id: hexadecimal, with or without 0x, the whole word.
bool parseNode(const std::string& word, uint64_t& out, bool below32) {
  // The prefix is skipped only if something follows it. "0x1F" is read from index 2 and gives 31;
  // a bare "0x" is read from index 0 and fails on the x.
  size_t at = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') ? 2 : 0;
  if (at >= word.size()) return false;
  for (size_t i = at; i < word.size(); ++i)
    if (!isHexDigit(word[i])) return false;
  // strtoull sets errno on overflow but doesn't clear it on success, so an old ERANGE would reject
  // a good id.
  errno = 0;
  const unsigned long long v = strtoull(word.c_str() + at, nullptr, 16);
  if (errno == ERANGE || (below32 && v > 0xFFFFFFFFull)) return false;
  out = v;
  return true;
}

// A number: decimal, 0x hexadecimal or 0 octal, the whole word.
bool parseNumber(const std::string& word, uint64_t& out) {
  // strtoull itself accepts leading spaces and signs and would turn "-1" into a huge value, so the
  // first character has to be a digit.
  if (word.empty() || word[0] < '0' || word[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = strtoull(word.c_str(), &end, 0);
  // A nonzero *end means text was left over: "12x" stops at the x, and "08" stops at the 8 because
  // the leading 0 selects octal.
  if (errno == ERANGE || !end || *end) return false;
  out = v;
  return true;
}

// "name=" followed by a number, the name in any case.
bool valueWord(const std::string& word, const char* name, uint64_t& out, bool& matched) {
  const std::string n = name;
  // matched tells the caller that the name fitted even when the number after it is bad. "code="
  // with nothing after it doesn't match, since the word must be longer than the name.
  matched = word.size() > n.size() && lower(word.substr(0, n.size())) == n;
  return matched && parseNumber(word.substr(n.size()), out);
}

// found is written only on a hit, so the caller's value stays as it was when the node isn't in the
// list.
bool findActive(const std::vector<DictEntry>& active, uint32_t node, DictEntry* found = nullptr) {
  for (const DictEntry& e : active)
    if (e.key == node) {
      if (found) *found = e;
      return true;
    }
  return false;
}

// The controllers in the list were collected by type alone and may belong to another runner, so
// each must check out against this one before its busy byte counts.
bool controllerBusy(const FlowRunner& r) {
  for (uint64_t c : r.controllers)
    if (isRunnerController(r.program, c, r.runner) && readU8(c + kCtlBusy)) return true;
  return false;
}

void listIds(const std::vector<DictEntry>& entries, uint64_t n, FlowLines& out) {
  std::string line;
  char id[16];
  for (size_t i = 0; i < entries.size() && i < n; ++i) {
    snprintf(id, sizeof id, "%08X ", entries[i].key);
    line += id;
    // An id takes 9 characters with its space. Ten make 90, still under 91, so the line is flushed
    // at eleven: 25 entries give lines of 11, 11 and 3.
    if (line.size() >= kListLine) {
      out.push_back({line, true});
      line.clear();
    }
  }
  if (!line.empty()) out.push_back({line, true});
  if (n < entries.size())
    out.push_back(
        {"(listed " + std::to_string(n) + " of " + std::to_string(entries.size()) + ": give a larger N)", false});
}

void listing(const std::string& sub, const std::vector<std::string>& words, const FlowRunner& r,
             const std::vector<DictEntry>& active, FlowLines& out) {
  // Text that isn't a number reads as 0, which lists no ids and leaves just the closing count if
  // there are entries.
  const uint64_t n = words.size() > 2 ? strtoull(words[2].c_str(), nullptr, 0) : kDefaultListed;
  if (sub == "active") return listIds(active, n, out);
  const uint64_t finished = readU64(r.state + kStateFinished);
  // The pointer comes raw from the state object, so its type is tested before it is walked as a
  // dictionary.
  if (!isDictionary(finished)) {
    out.push_back({"the finished dictionary " + hexText(finished) + " is not a Dictionary", false});
    return;
  }
  const std::vector<DictEntry> entries = readDictionary(finished);
  out.push_back({"runner " + hexText(r.runner) + "  state " + hexText(r.state) + "  finished nodes " +
                     std::to_string(entries.size()),
                 true});
  listIds(entries, n, out);
}

void nodeEntry(const std::vector<std::string>& words, const std::vector<DictEntry>& active, FlowLines& out) {
  uint64_t node = 0;
  if (words.size() < 3 || !parseNode(words[2], node, false)) {
    out.push_back({"flow node NODE", false});
    return;
  }
  DictEntry e{0, 0};
  if (!findActive(active, (uint32_t)node, &e)) {
    out.push_back({"node " + hexText(node) + " is not active", false});
    return;
  }
  std::string type = typeText(e.value);
  // The record address sits in the low 56 bits of the object's first word, so the top byte is
  // masked off before printing.
  if (type.empty()) type = "record " + hexText(readU64(e.value) & spawn::kLow56) + " (not resolvable)";
  out.push_back({"node " + hexText(node) + "  value " + hexText(e.value) + "  type " + type, true});
  // Two rows of four 8-byte words show the value's first 64 bytes: offsets 0x00 to 0x18, then 0x20
  // to 0x38.
  for (uint64_t at : {0x00ull, 0x20ull}) {
    std::string line = at ? "+0x20" : "+0x00";
    for (uint64_t k = 0; k < 4; ++k) line += " " + hexText(readU64(e.value + at + k * 8));
    out.push_back({line, true});
  }
}

// Both subcommands need an active node with an id below 2^32. guid then describes it and returns;
// pass goes on through the refusals below before it reaches passNode.
void guidOrPass(const std::string& sub, const std::vector<std::string>& words, const FlowRunner& r,
                const std::vector<DictEntry>& active, const std::string& runners, FlowLines& out) {
  uint64_t node = 0, code = 0;
  const bool pass = sub == "pass";
  // parseNumber also fills code here. With three words it isn't called and code stays 0.
  const bool good = pass ? (words.size() == 3 || (words.size() == 4 && parseNumber(words[3], code)))
                         : words.size() == 3;
  if (!good || !parseNode(words[2], node, true)) {
    out.push_back({pass ? "flow pass NODE [CODE]   (CODE 0..4: completed or option1 .. option5)" : "flow guid NODE",
                   false});
    return;
  }
  if (!findActive(active, (uint32_t)node)) {
    out.push_back({"node " + hexText(node) + " is not active", false});
    return;
  }
  if (!pass) {
    const NodeInfo info = inspectNode(r, (uint32_t)node);
    // Without a behaviour there is nothing to describe. A missing data type is milder: the
    // description is still printed, followed by the error.
    if (!info.behaviour) {
      out.push_back({info.error, false});
      return;
    }
    out.push_back({describeNode(info, (uint32_t)node), true});
    if (!info.dataType) out.push_back({info.error, false});
    return;
  }
  if (jumpWatched()) return out.push_back({kWatched, false});
  // No candidates can't occur here, as command has already returned by then. chooseRunner puts a
  // space before each entry of its text, and substr(1) drops the first one.
  if (r.candidates.size() != 1)
    return out.push_back({"more than one runner found (" + runners.substr(1) + "): refused, nothing done", false});
  if (controllerBusy(r)) return out.push_back({"the flow controller is busy (a jump is running): refused", false});
  if (!findFlowProgram(r.thread, true)) return out.push_back({kNoStoryProgram, false});
  if (!readU8(r.runner + kRunnerTicking)) return out.push_back({kRunnerPaused, false});
  passNode(r, (uint32_t)node, code, out);
}

void post(const std::vector<std::string>& words, const FlowRunner& r, const std::vector<DictEntry>& active,
          FlowLines& out) {
  uint64_t node = 0, port = 0, kind = 0;
  if (words.size() < 4 || !parseNode(words[2], node, false) || !parseNumber(words[3], port) ||
      (words.size() > 4 && !parseNumber(words[4], kind))) {
    out.push_back({"flow post NODE PORT [KIND]   (port: a joaat output name, e.g. completed 0x362E5B2F)", false});
    return;
  }
  if (!findActive(active, (uint32_t)node))
    return out.push_back({"node " + hexText(node) + " is not active: the runner would ignore it", false});
  if (jumpWatched()) return out.push_back({kWatched, false});
  if (!findFlowProgram(r.thread, true)) return out.push_back({kNoStoryProgram, false});
  if (!readU8(r.runner + kRunnerTicking)) return out.push_back({kRunnerPaused, false});
  // The second argument packs kind into the upper 32 bits and node into the lower: kind 1 with
  // node 0xABCD gives 0x10000ABCD. The mask keeps node bits from spilling into kind.
  const uint64_t args[3] = {r.runner, (kind << 32) | (node & 0xFFFFFFFFull), port & 0xFFFFFFFFull};
  const uint32_t answer = scriptCall(r.thread, {kPostNodeEvent, 0, r.program}, 3, args, nullptr, 0);
  // 0 means the call came back, 1 that it did not return, and other values are shown in hex as the
  // fault code.
  if (answer == 0)
    out.push_back({"posted {node " + hexText(node) + ", kind " + std::to_string(kind) + ", port " + hexText(port) +
                       "}: applies on the runner's next tick",
                   true});
  else if (answer == 1)
    out.push_back({"PostNodeEvent did not return: the script thread is suspect (reload the game)", false});
  else
    out.push_back({"PostNodeEvent faulted " + hexText(answer), false});
  core::log("flow post node %08llX kind %llu port %08llX -> %s", (unsigned long long)node, (unsigned long long)kind,
            (unsigned long long)port, answer == 0 ? "ok" : "fault");
}

void arm(const std::vector<std::string>& words, const FlowRunner& r, const std::string& runners, FlowLines& out) {
  uint64_t code = 0;
  std::vector<uint32_t> nodes;
  bool bad = false;
  for (size_t i = 2; i < words.size() && !bad; ++i) {
    const std::string& w = words[i];
    uint64_t v = 0;
    bool named = false;
    // A word with this prefix is settled here, so a bad value rejects the whole command instead of
    // being tried as a node id. The code applies to all nodes of the command wherever it stands,
    // and the last one given wins.
    if (w.size() >= 6 && lower(w.substr(0, 5)) == "code=") {
      if (valueWord(w, "code=", v, named))
        code = v;
      else
        bad = true;
    } else if (parseNode(w, v, true)) {
      nodes.push_back((uint32_t)v);
    } else {
      bad = true;
    }
  }
  // All words are parsed before the armed list is touched, so one bad word arms nothing. Codes run
  // from 0 to 4.
  if (bad || nodes.empty() || code >= 5) {
    out.push_back({"flow arm NODE [NODE...] [code=0..4]  |  flow arm  |  flow arm clear", false});
    return;
  }
  if (r.candidates.size() != 1) {
    out.push_back({"more than one runner found (" + runners.substr(1) + "): refused, nothing armed", false});
    return;
  }
  // There is one armed runner for the whole list: nodes armed by earlier commands stay listed and
  // now go with this runner.
  armedRunner() = r;
  std::vector<ArmedNode>& list = armedList();
  for (uint32_t n : nodes) {
    bool found = false;
    // Keeps one entry per node. Arming a node with code=1 and again with code=2 leaves a single
    // entry with code 2.
    for (ArmedNode& a : list)
      if (a.node == n) {
        a.code = code;
        found = true;
      }
    if (!found) list.push_back({n, code});
  }
  std::string line = "armed:";
  for (const ArmedNode& a : list) line += " " + hexText(a.node);
  line += "  (each is passed on the first frame it is active and waiting for its result while the runner ticks; "
          "arm again after loading a save)";
  out.push_back({line, true});
}

// Works on the list alone and needs no runner. After a clear it falls through to the empty case,
// so the answer confirms that nothing is armed.
FlowLines armedShortcut(bool clear) {
  if (clear) armedList().clear();
  const std::vector<ArmedNode>& list = armedList();
  if (list.empty()) return {{"no node armed", true}};
  std::string line = "armed:";
  for (const ArmedNode& a : list) {
    line += " " + hexText(a.node);
    if (a.code) line += " (code " + std::to_string(a.code) + ")";
  }
  return {{line, true}};
}
}  // namespace

FlowLines command(const std::vector<std::string>& words) {
  // words[0] is the command itself. An empty or unknown subcommand matches no handler and yields
  // just the status lines.
  const std::string sub = words.size() > 1 ? lower(words[1]) : std::string();
  // Tested before the heap search and the latch, so the list can be shown or cleared even when no
  // runner is found or an earlier call faulted.
  if (sub == "arm" && (words.size() == 2 || (words.size() == 3 && lower(words[2]) == "clear")))
    return armedShortcut(words.size() == 3);

  FlowLines out;
  FlowRunner r = findRunner();
  std::string runners;
  // Fills r.runner and r.state, which the active node list and the handlers rely on, and collects
  // the text of all candidates for the status line.
  const bool chosen = chooseRunner(r, &runners);
  out.push_back({"program " + hexText(r.program) + "  runner type rec " + hexText(r.runnerType) + " (hash " +
                     hexText(readU64(r.runnerType + spawn::kRecordKey)) + ")  state rec " + hexText(r.stateType) +
                     "  provider rec " + hexText(r.memberType),
                 true});
  if (!chosen) {
    out.push_back({r.error, false});
    return out;
  }
  const std::vector<DictEntry> active = activeNodes(r);
  out.push_back({"runner " + hexText(r.runner) + "  state " + hexText(r.state) + "  active nodes " +
                     std::to_string(active.size()) + "  (runners:" + runners + "; the biggest is used)",
                 true});
  // After a fault these subcommands are refused. active, finished, node, guid and ctl aren't named
  // here and still go on to their handlers.
  if (latched() && (sub == "stop" || sub == "start" || sub == "jump" || sub == "pass" || sub == "post" || sub == "arm")) {
    out.push_back({kLatchText, false});
    return out;
  }
  if (sub == "active" || sub == "finished")
    listing(sub, words, r, active, out);
  else if (sub == "node")
    nodeEntry(words, active, out);
  else if (sub == "guid" || sub == "pass")
    guidOrPass(sub, words, r, active, runners, out);
  else if (sub == "post")
    post(words, r, active, out);
  else if (sub == "arm")
    arm(words, r, runners, out);
  else if (sub == "ctl" || sub == "stop" || sub == "start" || sub == "jump")
    controllerCommand(sub, words, r, out);
  return out;
}
}  // namespace flow
