// Native tracing in-process: fake game handlers bound to rows of the native
// table, hooked through the stubs and called as the game's scripts call
// them; answers, TorvTrace.log lines, the count's end in the tick.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "console.h"
#include "fakegame.h"
#include "harness.h"
#include "nativehooks.h"
#include "natives.h"
#include "notices.h"

namespace nh = nativehooks;

namespace {
// results[0] = args[0] + 1, results[1] = argCount.
void plusOne(NativeCallContext* c) {
  // Adding one makes the result depend on the argument, so a logged line shows that both were
  // taken from the same call.
  c->results[0] = c->argCount ? c->args[0] + 1 : 0;
  c->results[1] = c->argCount;
}
// Returns the u32 at the first argument's address (a find "ret" hit).
uint32_t retValue = 0;
void returnsValue(NativeCallContext* c) { c->results[0] = retValue; }

// Returns the first fitting row in table order, or null. Tick natives are passed over because
// tracing refuses them.
const NativeInfo* rowWhere(std::function<bool(const NativeInfo&)> fit) {
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  for (size_t i = 0; i < count; ++i)
    if (!natives::isTickNative(rows[i].id) && fit(rows[i])) return &rows[i];
  return nullptr;
}

NativeHandler handlerOf(uint64_t id) { return (NativeHandler)natives::handler(id); }

// A game script's call on a thread of its own (outside the tick).
void gameCall(uint64_t id, std::vector<uint64_t> args, uint64_t* results = nullptr) {
  uint64_t local[4] = {};
  // The lambda holds references to args and local, so the join below has to come before they go
  // out of scope. It also means the call is over when gameCall returns, and a test can read the
  // log straight away.
  std::thread t([&] { fakegame::gameCall(handlerOf(id), args.data(), (uint32_t)args.size(), results ? results : local); });
  t.join();
}

std::vector<std::string> traceFile() {
  std::vector<std::string> out;
  FILE* f = _wfopen((harness::folder() + L"\\TorvTrace.log").c_str(), L"rb");
  // A missing file counts as no lines, so a mark taken before anything was logged is 0.
  if (!f) return out;
  char line[4096];
  while (fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // "[hh:mm:ss.mmm] "
    EXPECT_TRUE(s.size() >= 15 && s[0] == '[' && s[3] == ':' && s[6] == ':' && s[9] == '.' && s[13] == ']') << s;
    out.push_back(s.size() >= 15 ? s.substr(15) : s);
  }
  fclose(f);
  return out;
}
// Lines written since mark (a line count).
std::vector<std::string> since(size_t mark) {
  // The mark is clamped so that a file shorter than expected gives an empty list instead of an
  // invalid range.
  auto all = traceFile();
  return std::vector<std::string>(all.begin() + (long)std::min(mark, all.size()), all.end());
}
int countWith(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  // Counts lines that hold the text, not occurrences: two in one line add one.
  for (const auto& l : lines) n += l.find(text) != std::string::npos;
  return n;
}
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

const NativeInfo* intRow = nullptr;   // one "i" parameter, a one-word result
const NativeInfo* ptrRow = nullptr;   // one "a" parameter, no result
const NativeInfo* retRow = nullptr;   // returns a value for find's " ret"
std::vector<uint64_t> madeUp;         // bound ids outside the table

// intRow's line for argument a (its handler answers a + 1).
std::string intLine(uint64_t a) {
  // Has to stay in step with plusOne, which answers a + 1, and with the thread id 1 that the
  // harness handler reports.
  const uint64_t r = a + 1;
  return "thread 1  " + std::string(intRow->name) + "(" + std::to_string(a) + ") -> " +
         console::formatValues(intRow->returns, &r, 1);
}

struct Trace : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    MH_Initialize();
    natives::buildIndexes();
    fakegame::make(harness::threadId, natives::kGetIdOfThisThread);
    intRow = rowWhere([](const NativeInfo& r) {
      // The row must take one integer and give one result word, since intLine builds exactly that
      // shape of line.
      return !strcmp(r.params, "i") && natives::resultWords(r.returns) == 1 && r.id != 0x25B9A814D864F969ull;
    });
    ptrRow = rowWhere([](const NativeInfo& r) { return !strcmp(r.params, "a") && !*r.returns; });
    // Checked before the next search, because its condition reads the ids of both rows.
    ASSERT_TRUE(intRow && ptrRow);
    retRow = rowWhere([](const NativeInfo& r) { return r.id != intRow->id && r.id != ptrRow->id && !strcmp(r.returns, "i"); });
    ASSERT_TRUE(retRow);
    fakegame::make(plusOne, intRow->id);
    // plusOne writes results here too, but the row declares none, so its log lines are expected to
    // end after the arguments.
    fakegame::make(plusOne, ptrRow->id);
    fakegame::make(returnsValue, retRow->id);
  }
  // Runs after a failed assertion as well, so a trace left on by one test does not reach the next.
  // With nothing running it only returns an answer.
  void TearDown() override { nh::traceStop(); }
};
}  // namespace

TEST_F(Trace, WordsThatHookNothing) {
  EXPECT_EQ(nh::traceStart("no_such_native"), "no native matches no_such_native");
  EXPECT_EQ(nh::traceStart("NO_SUCH_*"), "no native matches NO_SUCH_*");
  // A word that matches nothing and a word that names a native which cannot be hooked get
  // different answers; a plain 0xID takes the second path even when it is in no table row.
  const std::string skipped1 = "tracing 0 natives (+0) into TorvTrace.log; 1 skipped (not bound, the tick's own hook, or over 1000)";
  EXPECT_EQ(nh::traceStart("0x7E57000000000099"), skipped1);  // not bound
  // Bound for this one check, so that the skip cannot be put down to a missing handler; it is
  // unbound again below.
  fakegame::make(plusOne, natives::kPlayerPedId);
  EXPECT_EQ(nh::traceStart("0x6471F11FF69D8A77"), skipped1);  // the tick's own native
  natives::setHandler(natives::kPlayerPedId, nullptr);
  EXPECT_EQ(nh::traceStatus(), "nothing is traced");
  EXPECT_EQ(nh::traceStop(), "nothing is traced");
}

TEST_F(Trace, TracingTwiceAddsNothingAndTheStopWritesTotals) {
  const size_t mark = traceFile().size();
  const std::string name = intRow->name;
  EXPECT_EQ(nh::traceStart(name), "tracing 1 natives (+1) into TorvTrace.log");
  EXPECT_EQ(nh::traceStart(name), "tracing 1 natives (+0) into TorvTrace.log");
  std::string lower = name;
  for (char& c : lower) c = (char)tolower(c);
  EXPECT_EQ(nh::traceStart(lower), "tracing 1 natives (+0) into TorvTrace.log");
  EXPECT_EQ(nh::traceStatus(), "tracing 1 natives into TorvTrace.log");
  gameCall(intRow->id, {41});
  gameCall(intRow->id, {41});  // the same call: not distinct
  gameCall(intRow->id, {9});
  EXPECT_EQ(nh::traceStop(), "stopped tracing 1 natives; totals are in TorvTrace.log");
  auto lines = since(mark);
  // One line for the start, one each for 41 and 9, and one for the stop. The repeated 41 adds no
  // line but does count in the three calls.
  ASSERT_EQ(lines.size(), 4u) << joined(lines);
  EXPECT_EQ(lines[0], "trace on: " + name);
  EXPECT_EQ(lines[1], intLine(41));
  EXPECT_EQ(lines[2], intLine(9));
  EXPECT_EQ(lines[3], "trace off: " + name + " called 3 times, 2 distinct calls logged");
  // Off again: the game's calls are not seen.
  gameCall(intRow->id, {77});
  EXPECT_EQ(since(mark).size(), 4u);
  // A later trace starts from nothing.
  nh::traceStart(name);
  gameCall(intRow->id, {41});
  EXPECT_EQ(nh::traceStop(), "stopped tracing 1 natives; totals are in TorvTrace.log");
  lines = since(mark);
  // 41 was logged in the first trace too; being logged again shows that both the call count and
  // the record of seen calls start over.
  EXPECT_EQ(lines.back(), "trace off: " + name + " called 1 times, 1 distinct calls logged");
}

TEST_F(Trace, AStartIsMadeWhenAHoldIsRefusedOnceAndToldWhenEveryHoldIs) {
  const std::string name = intRow->name;
  // One refusal has to be overcome within the same start, so the answer is the ordinary one. With
  // -1 refusals go on until reset, and the start has to report failure and leave nothing traced.
  codewrite::refuseForTests(1);
  EXPECT_EQ(nh::traceStart(name), "tracing 1 natives (+1) into TorvTrace.log");
  codewrite::refuseForTests(0);
  EXPECT_EQ(nh::traceStop(), "stopped tracing 1 natives; totals are in TorvTrace.log");
  codewrite::refuseForTests(-1);
  EXPECT_EQ(nh::traceStart(name), "hooking failed");
  // Reset before going on, or the refusals would carry over into later tests.
  codewrite::refuseForTests(0);
  EXPECT_EQ(nh::traceStop(), "nothing is traced");
}

TEST_F(Trace, OwnCallsInsideTheTickAreNotTraced) {
  const size_t mark = traceFile().size();
  nh::traceStart(intRow->name);
  uint64_t args[1] = {5}, res[4] = {};
  core::ownCall = 1;
  // Called directly on this thread while ownCall is raised, not through the helper that starts a
  // thread. The result 6 shows that the hook still passes the call on to the handler and only
  // leaves it out of the log and the count.
  fakegame::gameCall(handlerOf(intRow->id), args, 1, res);
  core::ownCall = 0;
  EXPECT_EQ(res[0], 6u);
  nh::traceStop();
  auto lines = since(mark);
  ASSERT_EQ(lines.size(), 2u) << joined(lines);
  EXPECT_EQ(lines[1], "trace off: " + std::string(intRow->name) + " called 0 times, 0 distinct calls logged");
}

TEST_F(Trace, TheFortiethDistinctLineIsTheLast) {
  const size_t mark = traceFile().size();
  nh::traceStart(intRow->name);
  // Arguments 1000 to 1044 are all distinct. The log has the start line, forty calls and the stop
  // line, 42 in all, so index 40 is the call with 1039 and carries the closing remark. Counting
  // goes on past the limit, which gives 45 calls.
  for (uint64_t i = 0; i < 45; ++i) gameCall(intRow->id, {1000 + i});
  EXPECT_EQ(nh::traceStop(), "stopped tracing 1 natives; totals are in TorvTrace.log");
  auto lines = since(mark);
  ASSERT_EQ(lines.size(), 42u) << joined(lines);
  EXPECT_EQ(lines[40], intLine(1039) + "  [no more distinct calls logged for this native]");
  EXPECT_EQ(countWith(lines, "[no more distinct calls"), 1);
  EXPECT_EQ(lines[41], "trace off: " + std::string(intRow->name) + " called 45 times, 40 distinct calls logged");
}

TEST_F(Trace, PointersToTheSameBytesGiveOneLine) {
  const size_t mark = traceFile().size();
  // a and b differ only in address and c only in its last word. Calls are compared by the words
  // pointed to, so b adds no line, while c does with 69 in place of 68.
  alignas(8) uint64_t a[4] = {0x11, 0x22, 0x33, 0x44}, b[4] = {0x11, 0x22, 0x33, 0x44}, c[4] = {0x11, 0x22, 0x33, 0x45};
  nh::traceStart(ptrRow->name);
  gameCall(ptrRow->id, {(uint64_t)(uintptr_t)a});
  gameCall(ptrRow->id, {(uint64_t)(uintptr_t)b});
  gameCall(ptrRow->id, {(uint64_t)(uintptr_t)c});
  gameCall(ptrRow->id, {0x20});  // unreadable: no pointed-to part
  nh::traceStop();
  auto lines = since(mark);
  ASSERT_EQ(lines.size(), 5u) << joined(lines);
  EXPECT_NE(lines[1].find("  *arg0 = 17, 34, 51, 68"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("  *arg0 = 17, 34, 51, 69"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "thread 1  " + std::string(ptrRow->name) + "(32)");
  EXPECT_EQ(lines[4], "trace off: " + std::string(ptrRow->name) + " called 4 times, 3 distinct calls logged");
}

TEST_F(Trace, AtMostAThousandNativesAreTraced) {
  // Bound ids outside the table, traced by their 0xID.
  while (madeUp.size() < 1001) {
    // These ids are outside the table, so the later "*" does not match them. There is one more
    // than the limit, kept to be refused once the trace is full.
    const uint64_t id = 0x7E57700000000000ull + madeUp.size();
    fakegame::make(plusOne, id);
    madeUp.push_back(id);
  }
  char word[24];
  for (size_t i = 0; i < 999; ++i) {
    snprintf(word, sizeof word, "0x%llX", (unsigned long long)madeUp[i]);
    // Finding the text at position 0 is a prefix test; the rest of the answer is left open.
    ASSERT_EQ(nh::traceStart(word).rfind("tracing " + std::to_string(i + 1) + " natives (+1)", 0), 0u) << i;
  }
  // The prefix adds one bound row of the table and is then full: the rest skipped.
  const std::string all = nh::traceStart("*");
  size_t rows = 0;
  natives::table(&rows);
  // With 999 traced there is room for one more, so a single table row gets in and the other rows -
  // 1 count as skipped, whether unbound, the tick's own or over the limit.
  EXPECT_EQ(all, "tracing 1000 natives (+1) into TorvTrace.log; " + std::to_string(rows - 1) +
                     " skipped (not bound, the tick's own hook, or over 1000)");
  snprintf(word, sizeof word, "0x%llX", (unsigned long long)madeUp[1000]);
  EXPECT_EQ(nh::traceStart(word), "tracing 1000 natives (+0) into TorvTrace.log; 1 skipped (not bound, the tick's own hook, or over 1000)");
  EXPECT_EQ(nh::traceStatus(), "tracing 1000 natives into TorvTrace.log");
  EXPECT_EQ(nh::traceStop(), "stopped tracing 1000 natives; totals are in TorvTrace.log");
  // Unhooked again: the thunk's own first bytes are back.
  EXPECT_EQ(((uint8_t*)natives::handler(madeUp[5]))[0], 0x48);
}

TEST_F(Trace, FindHitsArgumentsPointedToWordsAndResults) {
  // A word that is both a value and the address of that value: its hit is
  // " arg0" only.
  uint32_t* low = nullptr;
  // Watched values are 32 bits wide, so the page has to lie below 4 GiB for its address to be one.
  // The loop tries a new place every 16 MiB until an allocation succeeds.
  for (uintptr_t at = 0x30000000; !low && at < 0x70000000; at += 0x1000000)
    low = (uint32_t*)VirtualAlloc((void*)at, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_TRUE(low);
  const uint32_t v = (uint32_t)(uintptr_t)low;
  low[0] = v;
  low[1] = 0xC4A46ED;
  char value[16];
  snprintf(value, sizeof value, "0x%X", v);
  EXPECT_EQ(nh::traceFind({}), "trace find VALUE...   (u32 ids to watch for)");
  size_t rows = 0;
  natives::table(&rows);
  const size_t mark = traceFile().size();
  // One value is given in hexadecimal and one in decimal, so both notations are covered.
  const std::string answer = nh::traceFind({value, "206194413"});  // 0xC4A46ED
  ASSERT_EQ(answer.rfind("watching ", 0), 0u) << answer;
  EXPECT_NE(answer.find(" natives for 2 values into TorvTrace.log"), std::string::npos) << answer;
  EXPECT_EQ(nh::traceStatus().rfind("tracing ", 0), 0u);
  const std::string ptr = ptrRow->name, ret = retRow->name;
  // Argument and pointed-to word both equal v here, yet the line may name only arg0.
  gameCall(ptrRow->id, {(uint64_t)v});                       // arg0 only
  gameCall(ptrRow->id, {(uint64_t)v});                       // the same arguments: once
  gameCall(ptrRow->id, {(uint64_t)(uintptr_t)(low + 1)});    // *arg0
  gameCall(ptrRow->id, {12345});                             // no hit
  retValue = v;
  gameCall(retRow->id, {});                                  // ret
  EXPECT_EQ(nh::traceStop(), "find off: 3 calls logged");
  auto lines = since(mark);
  // The opening line and three hits. The stop adds no line of its own; its total appears only in
  // the answer.
  ASSERT_EQ(lines.size(), 4u) << joined(lines);
  EXPECT_NE(lines[0].find(" values over "), std::string::npos);
  EXPECT_EQ(lines[0].rfind("trace find on: 2 values over ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("find arg0  thread 1  " + ptr + "(", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].find("*arg0"), std::string::npos);
  EXPECT_EQ(lines[2].rfind("find *arg0=0C4A46ED  thread 1  " + ptr + "(", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("find ret  thread 1  " + ret + "(", 0), 0u) << lines[3];
  EXPECT_EQ(nh::traceStop(), "nothing is traced");
  VirtualFree(low, 0, MEM_RELEASE);
}

TEST_F(Trace, FindReadsAtFilesOnlyFromTheHooksFolder) {
  FILE* f = _wfopen((harness::folder() + L"\\ids.txt").c_str(), L"wb");
  ASSERT_TRUE(f);
  // Mixed notation and separators on purpose: three values here and the 5 given directly make the
  // four in the answer.
  fputs("0x7A\r\n  123\n\t0x3039 ", f);
  fclose(f);
  EXPECT_NE(nh::traceFind({"@ids.txt", "5"}).find(" natives for 4 values into TorvTrace.log"), std::string::npos);
  gameCall(intRow->id, {0x7A});
  // A refused name changes nothing: the find keeps running.
  const size_t mark = traceFile().size();
  for (const char* bad : {"@..\\ids.txt", "@../ids.txt", "@sub\\ids.txt", "@C:\\Windows\\win.ini", "@ids.txt:x",
                          "@CON", "@..", "@%TEMP%/x"}) {
    // The good value 1 goes along to show that one refused name turns down the whole request
    // instead of starting with what is left.
    const std::string a = nh::traceFind({"1", bad});
    EXPECT_EQ(a.rfind("trace find: " + std::string(bad) + " refused (", 0), 0u) << a;
    EXPECT_NE(a.find("nothing was started"), std::string::npos) << a;
  }
  EXPECT_TRUE(nh::findRunning());
  EXPECT_TRUE(since(mark).empty()) << joined(since(mark));
  // The single hit is the call with 0x7A from before the refusals, so the first find kept both its
  // values and its total.
  EXPECT_EQ(nh::traceStop(), "find off: 1 calls logged");
  // A file that is not there gives no values.
  EXPECT_EQ(nh::traceFind({"@missing.txt"}), "trace find VALUE...   (u32 ids to watch for)");
  // A refusal while nothing runs starts nothing either.
  EXPECT_EQ(nh::traceFind({"@../Torvalen.ini"}).rfind("trace find: @../Torvalen.ini refused (", 0), 0u);
  EXPECT_FALSE(nh::findRunning());
  EXPECT_EQ(nh::traceStatus(), "nothing is traced");
}

TEST_F(Trace, ACountEndsInTheTickWithItsTable) {
  // A request for 1000 seconds is cut to 300. The status may already say 299 if a moment passes
  // before it is read.
  EXPECT_EQ(nh::traceCount(1000).rfind("counting calls to ", 0), 0u);
  EXPECT_NE(nh::traceStatus().find(" s left"), std::string::npos);
  const std::string status = nh::traceStatus();
  EXPECT_TRUE(status == "counting every native, 300 s left" || status == "counting every native, 299 s left") << status;
  const std::string r = nh::traceStop();
  EXPECT_EQ(r.rfind("count over 0.", 0), 0u) << r;
  EXPECT_NE(r.find(" s: 0 calls by game scripts to 0 natives (ours left out); the list is in TorvTrace.log"),
            std::string::npos)
      << r;

  nh::traceStart(ptrRow->name);  // a running trace is stopped by the count
  overlay::clearNotices();
  // Taken after the trace began, so the first new line is the stop that the count forces on it.
  const size_t mark = traceFile().size();
  // Zero is raised to the minimum of one second; the answer's last 16 characters are compared
  // because the number of natives before them varies.
  const std::string started = nh::traceCount(0);
  EXPECT_EQ(started.substr(started.size() - 16), " natives for 1 s") << started;
  EXPECT_EQ(nh::traceStart(intRow->name), "a count is running; untrace first");
  for (int i = 0; i < 5; ++i) gameCall(intRow->id, {(uint64_t)i});
  for (int i = 0; i < 2; ++i) gameCall(retRow->id, {});
  uint64_t args[1] = {3}, res[4] = {};
  core::ownCall = 1;  // ours: left out
  fakegame::gameCall(handlerOf(intRow->id), args, 1, res);
  core::ownCall = 0;
  const uint64_t t0 = GetTickCount64();
  // The count can end only in a frame, so frames have to be run while waiting. The five-second
  // limit turns a count that never ends into a failure instead of a hang.
  while (nh::countRunning() && GetTickCount64() - t0 < 5000) {
    harness::runFrame();
    Sleep(20);
  }
  EXPECT_FALSE(nh::countRunning());
  // Further frames give a second report the chance to appear; the checks below expect one console
  // line and one notice.
  for (int i = 0; i < 5; ++i) harness::runFrame();
  // Less than the full second, since t0 is taken after the count began and the tick counter moves
  // in steps of several milliseconds.
  EXPECT_GE(GetTickCount64() - t0, 900u);

  auto lines = since(mark);
  ASSERT_GE(lines.size(), 4u) << joined(lines);
  EXPECT_EQ(lines[0], "trace off: " + std::string(ptrRow->name) + " called 0 times, 0 distinct calls logged");
  EXPECT_EQ(lines[1].rfind("count over 1.", 0), 0u) << lines[1];
  // Five calls of one native and two of another make 7; the call made with ownCall raised is
  // missing from the sum. The row with more calls comes first.
  EXPECT_NE(lines[1].find(" s: 7 calls by game scripts to 2 natives (ours left out)"), std::string::npos) << lines[1];
  ASSERT_EQ(lines.size(), 4u) << joined(lines);
  char row[200];
  snprintf(row, sizeof row, "%12lld  ", 5ll);
  EXPECT_EQ(lines[2].rfind(row, 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("/s  " + std::string(intRow->name)), std::string::npos) << lines[2];
  snprintf(row, sizeof row, "%12lld  ", 2ll);
  EXPECT_EQ(lines[3].rfind(row, 0), 0u) << lines[3];

  // The console shows the first line, the notification shows once.
  const auto& out = console::outputLines();
  int shown = 0;
  for (const auto& l : out)
    shown += l.text.rfind("count over 1.", 0) == 0 &&
             l.text.find("(ours left out); the list is in TorvTrace.log") != std::string::npos;
  EXPECT_EQ(shown, 1);
  int notes = 0;
  for (const auto& n : overlay::notices()) notes += n.text == L"Native count done: see TorvTrace.log";
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(nh::traceStatus(), "nothing is traced");
  EXPECT_EQ(nh::traceStop(), "nothing is traced");
}

TEST_F(Trace, GuardedReads) {
  uint64_t w[4];
  uint32_t v;
  EXPECT_FALSE(nh::readWords(0x8000, w));
  EXPECT_FALSE(nh::readWords(0x7FFFFFFF0000ull, w));
  EXPECT_FALSE(nh::readU32(0, &v));
  void* freed = VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  VirtualFree(freed, 0, MEM_RELEASE);
  // This address was valid a moment ago, so a check of the address range alone would not refuse
  // it; the read itself has to survive.
  EXPECT_FALSE(nh::readU32((uint64_t)(uintptr_t)freed, &v));
  // A task object: its first word leads to a type record whose word 2 is the type.
  alignas(8) uint64_t type[3] = {0, 0, 0xABCDEF12345ull};
  alignas(8) uint64_t task[1] = {(uint64_t)(uintptr_t)type};
  EXPECT_EQ(nh::taskType((uint64_t)(uintptr_t)task), 0xABCDEF12345ull);
  // The object can be read but its first word leads nowhere readable, so the second step has to
  // fail and give 0.
  alignas(8) uint64_t bad[1] = {0x100};
  EXPECT_EQ(nh::taskType((uint64_t)(uintptr_t)bad), 0u);
  EXPECT_EQ(nh::taskType(0x10), 0u);
  EXPECT_EQ(nh::scriptThreadId(), 1);
}
