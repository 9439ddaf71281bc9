// The console's command runner and the commands that reach the hook's services.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "core.h"
#include "hook/story/cash.h"
#include "hook/story/flowrunner.h"
#include "image.h"
#include "nativehooks.h"
#include "natives.h"
#include "overlay.h"
#include "plugins.h"
#include "torvalen.h"

namespace console {
namespace {
std::string hex16(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "0x%016llX", (unsigned long long)v);
  return b;
}

void help(const Tokens&) { printHelp(); }
void clear(const Tokens&) { clearOutput(); }

// Each newline ends a row, and blank rows are printed as such. A newline at the very end adds no
// row, because start then equals the size: two lines that both end in a newline print as two rows.
void perf(const Tokens&) {
  const std::string report = plugins::timingReport();
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    printColored(report.substr(start, end - start), kDefault);
    start = end + 1;
  }
}

void reload(const Tokens&) {
  pluginsReload();
  printColored("reloading the plugins", kDefault);
}

void overlayShot(const Tokens&) {
  overlay::requestShot();
  printColored("the next overlay frame goes to TorvOverlay.png", kDefault);
}

// The upper-cased word may stand anywhere in a name. Counting goes on past the 40 shown so that
// the last line gives the full total.
void find(const Tokens& t) {
  if (t.size() < 2) {
    printColored("find what?", kError);
    return;
  }
  const std::string word = upper(t[1]);
  size_t count = 0, found = 0;
  const NativeInfo* rows = natives::table(&count);
  for (size_t i = 0; i < count; ++i) {
    if (!strstr(rows[i].name, word.c_str())) continue;
    if (++found <= 40) printColored(nativeSignature(&rows[i]), kData);
  }
  printColored(std::to_string(found) + " found" + (found > 40 ? " (40 shown)" : ""), kQuiet);
}

void info(const Tokens& t) {
  if (t.size() < 2) {
    printColored("info on which native?", kError);
    return;
  }
  uint64_t id = 0;
  // A name is tried before a number. A number the table doesn't know still goes on, so that its
  // handler can be looked up.
  if (const NativeInfo* row = natives::findByName(upper(t[1]).c_str())) {
    id = row->id;
    printColored(nativeSignature(row), kData);
  } else if (parseInt(t[1], id)) {
    const NativeInfo* known = natives::info(id);
    printColored(known ? nativeSignature(known) : "not in the NativeDB", kData);
  } else {
    printColored("no native " + t[1], kError);
    return;
  }
  char line[160];
  // The order matters: an id without a handler must be caught first, because the last branch
  // subtracts the game's base from the handler to print an offset.
  if (!natives::handler(id))
    snprintf(line, sizeof line, "id 0x%016llX, %s", (unsigned long long)id, "not in this game build");
  else if (natives::isTickNative(id))
    snprintf(line, sizeof line, "id 0x%016llX, %s", (unsigned long long)id, "Torvalen's tick hook is on it");
  else
    snprintf(line, sizeof line, "id 0x%016llX, handler at game+0x%llX", (unsigned long long)id,
             (unsigned long long)((uintptr_t)natives::handler(id) - (uintptr_t)getGameBase()));
  printColored(line, kQuiet);
}

// Gives callNative a made-up signature: one 'a' per token after the id, and c4 as the return. call
// 0x<id> 1 2 3 has five tokens and so gets "aaa", with its arguments read from token 2 on.
void callRaw(const Tokens& t) {
  uint64_t id = 0;
  if (t.size() < 2 || !parseInt(t[1], id)) {
    printColored("call 0x<id> cells...", kError);
    return;
  }
  const std::string name = hex16(id);
  const std::string params(t.size() - 2, 'a');
  callNative(id, name.c_str(), params.c_str(), "c4", t, 2);
}

// The line being run (for the commands that take their rest as written).
const std::string* lineRun = nullptr;

void rpfmod(const Tokens& t) { rpfmodCommand(t, lineRun ? *lineRun : std::string()); }

void cash(const Tokens&) {
  const std::string refused = flow::addCash();
  if (!refused.empty())
    printColored(refused, kError);
  else
    printColored("the playercash cheat ran: +$250,000, as far as the carried cash has room", kDefault);
}

void flowCommand(const Tokens& t) {
  for (const flow::FlowLine& line : flow::command(t)) printColored(line.text, line.ok ? kDefault : kError);
}

void untrace(const Tokens&) { printColored(nativehooks::traceStop(), kDefault); }

void trace(const Tokens& t) {
  if (t.size() < 2) {
    printColored(nativehooks::traceStatus(), kDefault);
    return;
  }
  // COUNT and FIND are taken as subcommands; anything else is a list of natives to trace, with one
  // traceStart and one answer line for each.
  const std::string sub = upper(t[1]);
  if (sub == "COUNT") {
    uint64_t seconds = 10;
    if (t.size() < 3 || !parseInt(t[2], seconds)) seconds = 10;
    // Far-out numbers keep their side of the 1..300 s clamp.
    const int64_t s = (int64_t)seconds;
    // A number above the signed range has turned negative and goes in as 0, while 5000000 goes in
    // as 100000, so narrowing to 32 bits can't wrap.
    printColored(nativehooks::traceCount(s > 100000 ? 100000 : s < 0 ? 0 : (int32_t)s), kDefault);
  } else if (sub == "FIND") {
    // t.begin() + 2 is valid even for a bare "trace find": two tokens give an empty list.
    printColored(nativehooks::traceFind(std::vector<std::string>(t.begin() + 2, t.end())), kDefault);
  } else {
    for (size_t i = 1; i < t.size(); ++i) printColored(nativehooks::traceStart(t[i]), kDefault);
  }
}

// word is in capitals because run compares it with the upper-cased first token, and it must match
// whole. Commands are tried before natives, so a native with the same name as a command can only
// be reached by its id through call.
struct Command {
  const char* word;
  void (*fn)(const Tokens&);
};
// The console's commands in matching order.
const Command kCommands[] = {
    {"HELP", help},     {"?", help},     {"CLEAR", clear}, {"PERF", perf}, {"RELOAD", reload},
    {"RPFMOD", rpfmod}, {"OVERLAYSHOT", overlayShot},      {"UNTRACE", untrace}, {"TRACE", trace},
    {"FIND", find},     {"INFO", info},
    {"PEEK", peek},     {"TASKTYPES", taskTypes},          {"FLOW", flowCommand}, {"CASH", cash}, {"SPAWN", spawnCommand},
    {"PIN", pin},       {"UNPIN", unpin},                  {"CALL", callRaw},
};

// printHelp appends the reload key and a closing bracket to row 26, counting from 0, which is the
// open-ended reload row. A row added or removed above it means changing that index too.
const char* const kHelp[] = {
    "NAME args...      call a native, e.g. SET_CLOCK_TIME 12 0 0  or  GET_ENTITY_COORDS me false",
    "   args: numbers, true/false, \"text\" (its hash), me, veh, here (your position), x y z for a",
    "   vector, $1 $2 ... (earlier results), &0 .. &7 (a zeroed buffer for natives that write through",
    "   a pointer; shown after the call)",
    "call 0xID cells...    any native id with raw cells (ints, 1.5f floats, \"text\", &0)",
    "peek ADDR|$n|&n [bytes]   memory as 64-bit words (a task object a native returned, a buffer)",
    "pin ADDR|$n           hold a task object strongly so it isn't reclaimed; unpin [N] lists/releases",
    "tasktypes [token]     this script program's task type ranges, or the record a token selects",
    "spawn object|vehicle|ped KEY  create one 3 m in front of you (KEY: a 64-bit model key or $n)",
    "find TEXT             natives whose name contains TEXT",
    "rpfmod info | list | install PATH | uninstall NAME | job N   torvrpf mods: each starts a job (job N:",
    "   its state and torvrpf's last lines); what a job builds is used from the next start",
    "perf                  each plugin's time per frame (one over 5 ms is named in Torvalen.log)",
    "info NAME             a native's parameters, id, address and confidence",
    "trace NAME|PREFIX*|0xID   log the game's own calls to it into TorvTrace.log",
    "flow [active [N] | finished [N] | node NODE | guid NODE | post NODE PORT [KIND]]   story flow runner:",
    "   status, node ids, an active node's entry or content GUID, complete a node",
    "flow pass NODE [CODE]  give an active content node the result CODE (default 0) as a mission end does",
    "   (only while that mission has not been started; refused while a mission holds the runner)",
    "flow arm NODE... [code=N] | flow arm [clear]   pass each node on the first frame it can be passed",
    "cash              run the story cheat playercash (+$250,000, as far as the carried cash has room)",
    "flow ctl | stop | start | jump NODE... [flags=30] [restart=1] [timeout=18000]   flow controller:",
    "   status, StopFlow / StartFlow, the game's flow jump (triggers real autosaves: back up saves first;",
    "   jump from free roam, not mid-mission; its outcome shows when it ends, frames later)",
    "trace count [seconds] count calls to every native (default 10 s); trace: status; untrace: stop",
    "trace find V1 V2 ...  log every game call that passes or gets back one of these u32 values",
    "reload                reload the plugins (reload key: ",
    "overlayshot           save the overlay's next frame (menus, notifications) as TorvOverlay.png",
    "# text                a note in TorvConsole.log      clear: empty this screen",
};

void printJob(const std::string& token, int id) {
  const int state = rpfModJobState(id);
  static const char* const kStates[] = {"unknown", "failed", "queued", "running",
                                        "done: the game uses it from the next start"};
  // States from -2 to 2 are shifted by 2 to index kStates: -1 gives "failed" and 2 the done text.
  // A state outside that range is printed as a number.
  if (state >= -2 && state <= 2)
    printColored("job " + token + ": " + kStates[state + 2], state < 0 ? kError : kDefault);
  else
    printColored("job " + token + ": state " + std::to_string(state), kError);
  // Asks for the length first, without a buffer, then fetches the text into one with room for the
  // terminator. The size passed the second time tells how much fits, even if the output has grown
  // since.
  const int length = rpfModJobOutput(id, nullptr, 0);
  if (length > 0) {
    std::vector<char> buf((size_t)length + 1);
    rpfModJobOutput(id, buf.data(), length + 1);
    printLastLines(buf.data(), kData, 20);
  }
}

}  // namespace

// Echoes the line, which also logs it, then tries a # note, the command table and the natives, in
// that order. A note needs nothing beyond the echo to be in the log, and a blank line is echoed
// and then does nothing.
void run(const std::string& line) {
  printColored("> " + line, kQuiet);
  if (!line.empty() && line[0] == '#') {
    printColored("noted in TorvConsole.log", kQuiet);
    return;
  }
  const Tokens tokens = tokenize(line);
  if (tokens.empty()) return;
  const std::string word = upper(tokens[0]);
  for (const Command& c : kCommands)
    if (word == c.word) {
      // lineRun points at the caller's string and is good only while the command runs. Saving the
      // outer value gives a command that runs another line its own line back afterwards.
      const std::string* outer = lineRun;
      lineRun = &line;
      c.fn(tokens);
      lineRun = outer;
      return;
    }
  if (const NativeInfo* row = natives::findByName(word.c_str())) {
    // 1 is the token of the first argument, right after the name; callRaw passes 2, since it has
    // the id in between.
    callNative(row->id, row->name, row->params, row->returns, tokens, 1);
    return;
  }
  printColored("no native or command " + tokens[0] + " (help lists the commands)", kError);
}

// Collects what run prints through the capture that printColored fills; the lines still reach the
// log and the screen. The closing setCapture(nullptr) ends whatever capture is on, so one must not
// be started inside another.
std::vector<CapturedLine> runCaptured(const std::string& line) {
  std::vector<CapturedLine> lines;
  setCapture(&lines);
  run(line);
  setCapture(nullptr);
  // The echo is dropped so that the caller gets only the answer.
  if (!lines.empty() && lines.front().text == "> " + line) lines.erase(lines.begin());
  return lines;
}

void printHelp() {
  for (size_t i = 0; i < sizeof kHelp / sizeof kHelp[0]; ++i) {
    std::string line = kHelp[i];
    if (i == 26) line += core::hookKeyName(1) + ")";
    printColored(line, kQuiet);
  }
}

// Tokens choose the subcommand, but PATH and NAME are taken from the line as typed, so spaces in
// them survive. Plain rpfmod means info.
void rpfmodCommand(const Tokens& t, const std::string& line) {
  const std::string sub = t.size() > 1 ? upper(t[1]) : "INFO";
  if (sub == "INFO") {
    std::vector<char> buf(4096);
    rpfModInfo(buf.data(), (int)buf.size());
    printLastLines(buf.data(), kDefault, 10);
  } else if (sub == "LIST") {
    jobStarted(rpfModList());
  } else if (sub == "INSTALL") {
    const std::string path = restAfter(line, 2);
    if (path.empty())
      printColored("install what? (a mod folder or zip)", kError);
    else
      jobStarted(rpfModInstall(path.c_str()));
  } else if (sub == "UNINSTALL") {
    const std::string name = restAfter(line, 2);
    if (name.empty())
      printColored("uninstall which mod? (its name)", kError);
    else
      jobStarted(rpfModUninstall(name.c_str()));
  } else if (sub == "JOB" && t.size() > 2) {
    printJob(t[2], atoi(t[2].c_str()));
  } else {
    printColored("rpfmod info | list | install PATH | uninstall NAME | job N", kError);
  }
}

// Prints the id to ask about; the outcome is read later by printJob.
void jobStarted(int32_t id) {
  const std::string n = std::to_string(id);
  printColored("torvrpf job " + n + " started: rpfmod job " + n + " shows how it goes", kDefault);
}

// Blank lines are dropped before counting, so count means lines with text: of 25, a count of 20
// skips the first 5. An empty text prints nothing.
void printLastLines(const std::string& text, uint32_t colour, uint64_t count) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const size_t from = pieces.size() > count ? pieces.size() - (size_t)count : 0;
  for (size_t i = from; i < pieces.size(); ++i) printColored(pieces[i], colour);
}
}  // namespace console
