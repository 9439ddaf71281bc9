// The stand-in game run under Wine: frames, script threads, loads, the layer host and a detour.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/guard/guard.h"
#include "common/natives/shape.h"
#include "testgame/context.h"
#include "tests/testgame/gamefiles.h"

namespace {

struct Outcome {
  DWORD code = 0xFFFFFFFF;
  double seconds = 0;
  std::vector<std::string> dump;

  bool has(const std::string& line) const {
    for (const auto& l : dump)
      if (l == line) return true;
    return false;
  }
  // The first line that starts with the prefix, or "".
  std::string line(const std::string& prefix) const {
    for (const auto& l : dump)
      if (l.rfind(prefix, 0) == 0) return l;
    return {};
  }
};

std::wstring tempDir(const std::wstring& name) {
  wchar_t buf[MAX_PATH];
  GetTempPathW(MAX_PATH, buf);
  std::wstring d = std::wstring(buf) + L"tgtest-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(d.c_str(), nullptr);
  return d;
}

std::vector<std::string> readLines(const std::wstring& path) {
  std::vector<std::string> out;
  FILE* f = _wfopen(path.c_str(), L"r");
  if (!f) return out;
  char buf[4096];
  while (fgets(buf, sizeof buf, f)) {
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    out.push_back(s);
  }
  fclose(f);
  return out;
}

// Runs exe (a full path) with the arguments and a dump file of its own; reads the dump.
Outcome run(const std::wstring& exe, const std::wstring& args, const std::wstring& dump) {
  Outcome r;
  DeleteFileW(dump.c_str());
  std::wstring cmd = L"\"" + exe + L"\" --dump \"" + dump + L"\" " + args;
  std::wstring dir = exe.substr(0, exe.find_last_of(L'\\'));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  auto t0 = std::chrono::steady_clock::now();
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
    fwprintf(stderr, L"%ls did not start: error %lu\n", exe.c_str(), GetLastError());
    return r;
  }
  if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  GetExitCodeProcess(pi.hProcess, &r.code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  r.dump = readLines(dump);
  return r;
}

Outcome runGame(const std::wstring& exeName, const std::wstring& args) {
  return run(gamefiles::path(exeName), args, tempDir(L"dumps") + L"\\" + exeName + L".txt");
}

TEST(StandInRun, ThreeScriptThreadsAtTheSetRate) {
  Outcome r = runGame(L"testgame.exe", L"--frames 40 --fps 200");
  ASSERT_EQ(r.code, 0u);
  EXPECT_TRUE(r.has("testgame-state 1"));
  EXPECT_TRUE(r.has("image testgame.exe"));
  EXPECT_TRUE(r.has("frames 40"));
  EXPECT_TRUE(r.has("exit ok"));
  EXPECT_TRUE(r.has("window 1280x720"));
  EXPECT_TRUE(r.has("hook none"));
  // Two threads every frame (3 PLAYER_PED_ID calls each), one every other frame (2 calls).
  EXPECT_NE(r.line("thread 12 os ").find(" frames 40 calls 200 wrong 0"), std::string::npos) << r.line("thread 12");
  EXPECT_NE(r.line("thread 7 os ").find(" frames 40 calls 200 wrong 0"), std::string::npos) << r.line("thread 7");
  EXPECT_NE(r.line("thread 3 os ").find(" frames 20 calls 80 wrong 0"), std::string::npos) << r.line("thread 3");
  EXPECT_TRUE(r.has("native 0x6471F11FF69D8A77 PLAYER_PED_ID calls 280"));
  EXPECT_TRUE(r.has("native 0x030EFF3E882056A7 GET_FRAME_COUNT calls 100"));
  EXPECT_TRUE(r.has("native 0x9410969FAAADA3CB GET_ID_OF_THIS_THREAD calls 100"));
  EXPECT_TRUE(r.has("player 0000000100000001:0000000000000002"));
  EXPECT_TRUE(r.has("end"));
  EXPECT_GE(r.seconds, 40 / 200.0);  // never faster than the set rate
}

TEST(StandInRun, ScenarioFileTwoThreadsAndAStoppedThread) {
  std::wstring dir = tempDir(L"scenario");
  std::wstring file = dir + L"\\short.txt";
  std::ofstream(std::filesystem::path(file))
      << "# a short run\nframes 12\nfps 0\nthreads 2   # no every-other-frame thread\nstop-thread 7 5\n";
  Outcome r = runGame(L"testgame.exe", L"--frames 500 --scenario \"" + file + L"\"");
  ASSERT_EQ(r.code, 0u);
  EXPECT_TRUE(r.has("frames 12"));
  EXPECT_NE(r.line("thread 12 os ").find(" frames 12 "), std::string::npos);
  EXPECT_NE(r.line("thread 7 os ").find(" frames 4 "), std::string::npos) << r.line("thread 7");
  EXPECT_EQ(r.line("thread 3 "), "");
  EXPECT_TRUE(r.has("native 0x6471F11FF69D8A77 PLAYER_PED_ID calls 48"));
}

TEST(StandInRun, BadOptionsAreRefused) {
  for (const wchar_t* args : {L"--frames", L"--frames -1", L"--threads 4", L"--fps fast", L"--bogus",
                              L"--scenario nowhere.txt", L"--stop-thread 0 5", L"--load-at 3"}) {
    Outcome r = runGame(L"testgame.exe", args);
    EXPECT_EQ(r.code, 2u) << std::string(args, args + wcslen(args));
    EXPECT_TRUE(r.dump.empty());
  }
}

TEST(StandInRun, LoadsTheHookBesideItAndModulesAtAFrame) {
  std::wstring dir = tempDir(L"folder");
  CreateDirectoryW((dir + L"\\mods").c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(gamefiles::path(L"testgame.exe").c_str(), (dir + L"\\testgame.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(gamefiles::path(L"BEClient_x64.dll").c_str(), (dir + L"\\BEClient_x64.dll").c_str(), FALSE));
  DeleteFileW((dir + L"\\mods\\Torvalen.dll").c_str());

  Outcome none = run(dir + L"\\testgame.exe", L"--frames 4 --fps 0 --load-hook", dir + L"\\none.txt");
  ASSERT_EQ(none.code, 0u);
  EXPECT_TRUE(none.has("hook failed 126"));

  // Any library in its place shows where the stand-in looks for it.
  ASSERT_TRUE(CopyFileW(gamefiles::path(L"BEClient_x64.dll").c_str(), (dir + L"\\mods\\Torvalen.dll").c_str(), FALSE));
  Outcome r = run(dir + L"\\testgame.exe", L"--frames 6 --fps 0 --load-hook --anticheat-at 3 --load-at 0 nothere.dll",
              dir + L"\\state.txt");
  ASSERT_EQ(r.code, 0u);
  EXPECT_TRUE(r.has("hook loaded"));
  EXPECT_TRUE(r.has("load 3 BEClient_x64.dll ok"));
  EXPECT_TRUE(r.has("load 0 nothere.dll failed 126"));
  EXPECT_TRUE(r.has("frames 6"));
}

TEST(StandInRun, LayerHostsRunTheGameFromItsImageModule) {
  Outcome r = runGame(L"larp.exe", L"--map-delay-ms 300 --frames 10 --fps 0");
  ASSERT_EQ(r.code, 0u);
  EXPECT_TRUE(r.has("image larp-image-game.exe"));
  EXPECT_TRUE(r.has("frames 10"));
  EXPECT_TRUE(r.has("native 0x6471F11FF69D8A77 PLAYER_PED_ID calls 70"));
  EXPECT_GE(r.seconds, 0.3);

  Outcome s = runGame(L"larp-stub.exe", L"--frames 3 --fps 0 --threads 2");
  ASSERT_EQ(s.code, 0u);
  EXPECT_TRUE(s.has("image larp-image-game.exe"));
  EXPECT_TRUE(s.has("frames 3"));
}

// In this process: the layer image mapped as a module, its handlers found by shape and
// called directly (test natives, faults under a frame-based guard), PLAYER_PED_ID detoured
// at its entry; the game's scripts must reach the detour, and the dump must show the calls.
std::atomic<int> detourCalls{0};
uint64_t playerWords[2];

void detour(NativeContext* ctx) {
  detourCalls.fetch_add(1);
  ctx->results[0] = playerWords[0];
  ctx->results[1] = playerWords[1];
}

bool readMemory(void*, uint64_t addr, void* out, size_t len) {
  memcpy(out, reinterpret_cast<const void*>(addr), len);
  return true;
}

TEST(StandInImage, MappedImageAndADetourAtTheHandlerEntry) {
  HMODULE m = LoadLibraryW(gamefiles::path(L"larp-image-game.exe").c_str());
  ASSERT_NE(m, nullptr);
  auto* base = reinterpret_cast<uint8_t*>(m);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.SizeOfImage, 0x0B06D000u);
  EXPECT_EQ(nt->FileHeader.TimeDateStamp, 0x6AF783D4u);

  // The fixed-address space is mapped read-write-execute from RVA 0x1000 on.
  for (uint64_t rva : {0x1000ull, 0x74000ull, 0x0ABD0000ull}) {
    MEMORY_BASIC_INFORMATION mbi{};
    ASSERT_NE(VirtualQuery(base + rva, &mbi, sizeof mbi), 0u);
    // Writable image pages show as copy-on-write until first written.
    EXPECT_TRUE(mbi.Protect == PAGE_EXECUTE_READWRITE || mbi.Protect == PAGE_EXECUTE_WRITECOPY)
        << std::hex << rva << " " << mbi.Protect;
  }

  // Find PLAYER_PED_ID as the binding would.
  IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
  nativeshape::Range code{0, 0};
  for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
    if (!memcmp(sec[i].Name, ".text\0\0\0", 8))
      code = {reinterpret_cast<uint64_t>(base) + sec[i].VirtualAddress,
              reinterpret_cast<uint64_t>(base) + sec[i].VirtualAddress + sec[i].Misc.VirtualSize};
  }
  ASSERT_NE(code.begin, 0u);
  auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
  auto* fns = reinterpret_cast<IMAGE_RUNTIME_FUNCTION_ENTRY*>(base + dir.VirtualAddress);
  struct Fn { uint8_t* begin; uint8_t* end; };
  std::map<uint64_t, Fn> handlers;
  for (size_t i = 0; i < dir.Size / sizeof *fns; ++i) {
    uint64_t id = 0;
    if (nativeshape::handlerId(readMemory, nullptr, reinterpret_cast<uint64_t>(base) + fns[i].BeginAddress,
                               fns[i].EndAddress - fns[i].BeginAddress, code, &id))
      handlers[id] = {base + fns[i].BeginAddress, base + fns[i].EndAddress};
  }
  ASSERT_EQ(handlers.count(0x6471F11FF69D8A77ull), 1u);
  uint8_t* handler = handlers[0x6471F11FF69D8A77ull].begin;

  // Test natives, called as the hook calls a handler.
  struct Call {
    NativeHandler fn;
    NativeContext* ctx;
  };
  auto call = [&](uint64_t id, std::vector<uint64_t> args, uint64_t* results, guard::Fault* fault,
                  int32_t count = -2) {
    NativeContext ctx{args.data(), results, count == -2 ? static_cast<uint32_t>(args.size()) : static_cast<uint32_t>(count), 4};
    Call c{reinterpret_cast<NativeHandler>(handlers.at(id).begin), &ctx};
    return guard::callGuardedEx([](void* p) { auto* c = static_cast<Call*>(p); c->fn(c->ctx); }, &c, fault);
  };
  const uint64_t kEcho = 0x7E57EC4000000001ull, kContext = 0x7E57C07E00000002ull, kSleep = 0x7E575EE900000003ull,
                 kFault = 0x7E57FA1100000004ull, kFaultIf = 0x7E57FA1100000005ull;
  guard::Fault fault;
  uint64_t out[20];
  std::fill(std::begin(out), std::end(out), 0xAAAAAAAAAAAAAAAAull);
  EXPECT_EQ(call(kEcho, {1, 0xFFFFFFFF, 0x3F800000}, out, &fault), 0u);
  EXPECT_EQ(out[0], 1u);
  EXPECT_EQ(out[1], 0xFFFFFFFFu);
  EXPECT_EQ(out[2], 0x3F800000u);
  EXPECT_EQ(out[15], 0u);                      // its 16 result words are cleared
  EXPECT_EQ(out[16], 0xAAAAAAAAAAAAAAAAull);   // and nothing past them written
  std::fill(std::begin(out), std::end(out), 7);
  EXPECT_EQ(call(kEcho, {5, 6}, out, &fault, -1), 0u);  // a negative count: the bad-call path
  EXPECT_EQ(out[0], 7u);
  EXPECT_EQ(call(kContext, {9, 9, 9, 9, 9}, out, &fault), 0u);
  EXPECT_EQ(out[0], 5u);
  EXPECT_EQ(out[1], 4u);
  EXPECT_EQ(call(kFaultIf, {0}, out, &fault), 0u);
  EXPECT_EQ(out[0], 1u);
  for (uint64_t id : {kFault, kFaultIf, 0x2F379AA0F02C1306ull}) {
    EXPECT_EQ(call(id, {1}, out, &fault), 0xC0000005u) << std::hex << id;
    EXPECT_GE(fault.address, reinterpret_cast<uint64_t>(handlers.at(id).begin)) << std::hex << id;
    EXPECT_LT(fault.address, reinterpret_cast<uint64_t>(handlers.at(id).end)) << std::hex << id;
  }
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(call(kSleep, {60}, out, &fault), 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));

  // The real handler's answer, then a jump to the detour at its entry.
  uint64_t results[4] = {};
  NativeContext ctx{nullptr, results, 0, 0};
  reinterpret_cast<NativeHandler>(handler)(&ctx);
  playerWords[0] = results[0];
  playerWords[1] = results[1];
  EXPECT_TRUE(playerWords[0] || playerWords[1]);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(handler, 12, PAGE_EXECUTE_READWRITE, &old));
  uint8_t jump[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};  // mov rax, detour; jmp rax
  auto target = reinterpret_cast<uint64_t>(&detour);
  memcpy(jump + 2, &target, 8);
  memcpy(handler, jump, sizeof jump);
  FlushInstructionCache(GetCurrentProcess(), handler, sizeof jump);

  using RunFn = int (*)(int, wchar_t**);
  auto gameRun = reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(m, "testgameRun")));
  ASSERT_NE(gameRun, nullptr);
  std::wstring dump = tempDir(L"inproc") + L"\\state.txt";
  std::vector<std::wstring> args = {L"larp", L"--frames", L"10", L"--fps", L"0", L"--dump", dump};
  std::vector<wchar_t*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(gameRun(static_cast<int>(argv.size()), argv.data()), 0);

  EXPECT_EQ(detourCalls.load(), 10 * 3 + 10 * 3 + 5 * 2);
  Outcome r;
  r.dump = readLines(dump);
  EXPECT_TRUE(r.has("frames 10"));
  // Only the call made above reached the original.
  EXPECT_TRUE(r.has("native 0x6471F11FF69D8A77 PLAYER_PED_ID calls 1"));
  EXPECT_NE(r.line("thread 12 os ").find(" wrong 0"), std::string::npos);
  EXPECT_TRUE(r.has("native 0x030EFF3E882056A7 GET_FRAME_COUNT calls 25"));
  // The direct calls above, word by word.
  EXPECT_TRUE(r.has("native 0x7E57EC4000000001 TEST_ECHO calls 1"));
  EXPECT_TRUE(r.has("call 0x7E57EC4000000001 TEST_ECHO count 3 times 1 words 1 FFFFFFFF 3F800000"));
  EXPECT_TRUE(r.has("badcall 0x7E57EC4000000001 TEST_ECHO count -1 times 1"));
  EXPECT_TRUE(r.has("call 0x7E57C07E00000002 TEST_CONTEXT count 5 times 1 words 9 9 9 9 9"));
  EXPECT_TRUE(r.has("call 0x7E57FA1100000005 TEST_FAULT_IF count 1 times 1 words 0"));
  EXPECT_TRUE(r.has("call 0x7E57FA1100000005 TEST_FAULT_IF count 1 times 1 words 1"));
  EXPECT_TRUE(r.has("native 0x7E57FA1100000004 TEST_FAULT calls 1"));
}

}  // namespace
