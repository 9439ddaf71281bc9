#include "common/guard/guard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kIntDivideByZero = 0xC0000094;
constexpr uint32_t kBreakpoint = 0x80000003;

}  // namespace

// Each faulting instruction carries a label so the reported address can be checked.
extern "C" char guard_at_access[], guard_at_illegal[], guard_at_divide[], guard_at_breakpoint[];

__attribute__((noinline, noclone)) void writeNull(void*)
{
    asm volatile("xorl %%eax, %%eax\n"
                 ".globl guard_at_access\n"
                 "guard_at_access: movl $1, (%%rax)" ::: "rax", "memory");
}
__attribute__((noinline, noclone)) void illegalInstruction(void*)
{
    asm volatile(".globl guard_at_illegal\nguard_at_illegal: ud2");
}
__attribute__((noinline, noclone)) void divideByZero(void*)
{
    asm volatile("xorl %%ecx, %%ecx\n movl $1, %%eax\n cltd\n"
                 ".globl guard_at_divide\n"
                 "guard_at_divide: idivl %%ecx" ::: "rax", "rcx", "rdx");
}
__attribute__((noinline, noclone)) void breakpoint(void*)
{
    asm volatile(".globl guard_at_breakpoint\nguard_at_breakpoint: int3");
}
__attribute__((noinline)) void throwRuntimeError(void*)
{
    throw std::runtime_error("thrown by the guarded call");
}
__attribute__((noinline)) void raiseSoftware(void*)
{
    RaiseException(0xE0000042, 0, 0, nullptr);
}

extern "C" uint32_t guard_test_check_regs(uint32_t (*call)(guard::Fn, void*), guard::Fn fn, void* arg,
                                          uint64_t out[28]);
extern "C" void guard_test_trash_and_fault(void*);

namespace {

__attribute__((noinline)) void addOne(void* arg) { ++*static_cast<int*>(arg); }

struct FaultCase {
    const char* name;
    guard::Fn fn;
    uint32_t code;
    const void* at;  // expected fault address, null when not fixed
};

const FaultCase kFaults[] = {
    {"access violation", writeNull, kAccessViolation, guard_at_access},
    {"illegal instruction", illegalInstruction, kIllegalInstruction, guard_at_illegal},
    {"integer divide by zero", divideByZero, kIntDivideByZero, guard_at_divide},
    {"breakpoint", breakpoint, kBreakpoint, guard_at_breakpoint},
    {"C++ exception", throwRuntimeError, guard::kCxxThrowCode, nullptr},
    {"RaiseException", raiseSoftware, 0xE0000042, nullptr},
};

TEST(Guard, NormalCallRunsAndReturnsZero)
{
    int n = 41;
    guard::Fault f{0xFFFF, 0xFFFF};
    EXPECT_EQ(guard::callGuardedEx(addOne, &n, &f), 0u);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(f.code, 0u);
    EXPECT_EQ(f.address, 0u);
    EXPECT_EQ(guard::callGuarded(addOne, &n), 0u);
    EXPECT_EQ(n, 43);
}

TEST(Guard, EachFaultReturnsItsCodeAndAddress)
{
    for (const auto& c : kFaults) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guard::callGuarded(c.fn, nullptr), c.code);
        guard::Fault f;
        EXPECT_EQ(guard::callGuardedEx(c.fn, nullptr, &f), c.code);
        EXPECT_EQ(f.code, c.code);
        if (c.at)
            EXPECT_EQ(f.address, reinterpret_cast<uint64_t>(c.at));
        else
            EXPECT_NE(f.address, 0u);
    }
    // A null function faults at address 0, with the thunk's return address on the stack.
    guard::Fault f;
    EXPECT_EQ(guard::callGuardedEx(nullptr, nullptr, &f), kAccessViolation);
    EXPECT_EQ(f.address, 0u);
}

// Locals kept across many faulting calls come back intact, and the stack does not drift.
TEST(Guard, ManyFaultsInALoopKeepLocalsAndStack)
{
    uint64_t a = 0x1234, b = 0x9876, sum = 0;
    double d = 1.5;
    void* sp0 = __builtin_frame_address(0);
    for (int i = 0; i < 5000; ++i) {
        const auto& c = kFaults[i % std::size(kFaults)];
        uint32_t code = guard::callGuarded(c.fn, nullptr);
        if (code != c.code) {
            FAIL() << "iteration " << i << " (" << c.name << ") returned " << std::hex << code;
        }
        a = a * 3 + i;
        b ^= a;
        sum += code;
        d += 0.5;
        ASSERT_EQ(__builtin_frame_address(0), sp0);
    }
    uint64_t ea = 0x1234, eb = 0x9876, esum = 0;
    for (int i = 0; i < 5000; ++i) {
        ea = ea * 3 + i;
        eb ^= ea;
        esum += kFaults[i % std::size(kFaults)].code;
    }
    EXPECT_EQ(a, ea);
    EXPECT_EQ(b, eb);
    EXPECT_EQ(sum, esum);
    EXPECT_EQ(d, 1.5 + 0.5 * 5000);
}

// Every callee-saved register (rbx rbp rsi rdi r12-r15 xmm6-xmm15) holds the caller's
// value after the guard returns, on the normal path and after a fault in a callee that
// had overwritten them all.
TEST(Guard, CalleeSavedRegistersSurviveAFault)
{
    static const char* const kNames[] = {"rbx", "rbp", "rsi", "rdi", "r12", "r13", "r14", "r15"};
    struct {
        guard::Fn fn;
        uint32_t code;
    } const cases[] = {{addOne, 0}, {guard_test_trash_and_fault, kAccessViolation}};
    for (int round = 0; round < 100; ++round) {
        for (const auto& c : cases) {
            int n = 0;
            uint64_t out[28];
            memset(out, 0, sizeof out);
            ASSERT_EQ(guard_test_check_regs(guard::callGuarded, c.fn, &n, out), c.code);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(out[i], 0x0101010101010101ull * (i + 1)) << kNames[i] << " code " << c.code;
            for (int j = 0; j < 10; ++j) {
                ASSERT_EQ(out[8 + 2 * j], 0x0101010101010101ull * (0x10 + j)) << "xmm" << 6 + j;
                ASSERT_EQ(out[9 + 2 * j], 0x0101010101010101ull * (0x10 + j)) << "xmm" << 6 + j;
            }
        }
    }
}

// Frames between a C++ throw and the guard are unwound: their destructors run,
// also when several frames hold locals or catch other types, and when the
// thrower is another module with its own runtime.
struct Counted {
    int* n;
    ~Counted() { ++*n; }
};
struct Unwinding {
    int destroyed = 0;
    int depth = 0;
    guard::Fn next = nullptr;
};
__attribute__((noinline)) void holdLocalsThenThrow(void* arg)
{
    auto* u = static_cast<Unwinding*>(arg);
    Counted c{&u->destroyed};
    if (u->depth-- > 0) {
        try {
            u->next(u);
        } catch (const std::logic_error&) {
            u->destroyed = -1000;
        }
    } else {
        throwRuntimeError(nullptr);
    }
    asm volatile("" ::: "memory");
}

TEST(Guard, ThrowUnwindsFramesWithDestructors)
{
    for (int depth : {0, 1, 5}) {
        SCOPED_TRACE(depth);
        Unwinding u{0, depth, holdLocalsThenThrow};
        EXPECT_EQ(guard::callGuarded(holdLocalsThenThrow, &u), guard::kCxxThrowCode);
        EXPECT_EQ(u.destroyed, depth + 1);
    }
}

extern "C" __declspec(dllimport) void guard_plugin_throw(void* destroyed);
extern "C" __declspec(dllimport) void guard_plugin_fault(void* destroyed);

TEST(Guard, CatchesWhatAnotherModuleRaises)
{
    for (int i = 0; i < 100; ++i) {
        int destroyed = 0;
        ASSERT_EQ(guard::callGuarded(guard_plugin_throw, &destroyed), guard::kCxxThrowCode);
        ASSERT_EQ(destroyed, 2);  // the plugin's local and its exception object
        ASSERT_EQ(guard::callGuarded(guard_plugin_fault, &destroyed), kAccessViolation);
    }
}

// A swallowed C++ exception object is destroyed and freed.
struct Thrown {
    int* destroyed;
    ~Thrown() { ++*destroyed; }
};
__attribute__((noinline)) void throwCounted(void* arg) { throw Thrown{static_cast<int*>(arg)}; }

TEST(Guard, SwallowedExceptionObjectIsDestroyed)
{
    int destroyed = 0;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(guard::callGuarded(throwCounted, &destroyed), guard::kCxxThrowCode);
    EXPECT_EQ(destroyed, 1000);
}

// What guarded code handles itself never reaches the guard.
struct Inside {
    int handled = 0;
    uint32_t innerCode = 0;
    int after = 0;
};

void catchesItsOwnThrow(void* arg)
{
    auto* s = static_cast<Inside*>(arg);
    try {
        throwRuntimeError(nullptr);
    } catch (const std::runtime_error& e) {
        s->handled = strcmp(e.what(), "thrown by the guarded call") == 0 ? 1 : -1;
    }
    s->after = 1;
}
void catchesAnotherType(void* arg)
{
    auto* s = static_cast<Inside*>(arg);
    try {
        throwRuntimeError(nullptr);
    } catch (const std::logic_error&) {
        s->handled = 1;
    }
    s->after = 1;
}
void nestedGuardCatchesTheFault(void* arg)
{
    auto* s = static_cast<Inside*>(arg);
    s->innerCode = guard::callGuarded(writeNull, nullptr);
    s->after = 1;
}
void nestedGuardCatchesTheThrow(void* arg)
{
    auto* s = static_cast<Inside*>(arg);
    s->innerCode = guard::callGuarded(throwRuntimeError, nullptr);
    s->after = 1;
}
void nestedGuardThenOwnFault(void* arg)
{
    auto* s = static_cast<Inside*>(arg);
    s->innerCode = guard::callGuarded(divideByZero, nullptr);
    illegalInstruction(nullptr);
    s->after = 1;
}
void threeLevels(void* arg)
{
    auto* s = static_cast<Inside*>(arg);
    Inside middle;
    s->innerCode = guard::callGuarded(nestedGuardThenOwnFault, &middle);
    s->handled = middle.innerCode == kIntDivideByZero && middle.after == 0 ? 1 : -1;
    s->after = 1;
}

TEST(Guard, OwnHandlersInsideTheCallWin)
{
    struct {
        const char* name;
        guard::Fn fn;
        uint32_t outer;
        Inside expect;
    } const cases[] = {
        {"try/catch of the thrown type", catchesItsOwnThrow, 0, {1, 0, 1}},
        {"try/catch of another type", catchesAnotherType, guard::kCxxThrowCode, {0, 0, 0}},
        {"nested guard, fault", nestedGuardCatchesTheFault, 0, {0, kAccessViolation, 1}},
        {"nested guard, throw", nestedGuardCatchesTheThrow, 0, {0, guard::kCxxThrowCode, 1}},
        {"nested guard, then a fault of its own", nestedGuardThenOwnFault, kIllegalInstruction,
         {0, kIntDivideByZero, 0}},
        {"three levels", threeLevels, 0, {1, kIllegalInstruction, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inside s;
        EXPECT_EQ(guard::callGuarded(c.fn, &s), c.outer);
        EXPECT_EQ(s.handled, c.expect.handled);
        EXPECT_EQ(s.innerCode, c.expect.innerCode);
        EXPECT_EQ(s.after, c.expect.after);
    }
}

// Two fibers each inside a guarded call switch to each other before faulting:
// each fault lands in the guard of its own fiber.
struct FiberRun {
    void* main = nullptr;
    void* fibers[2] = {};
    uint32_t codes[2] = {};
    int steps[2] = {};
    int order = 0;
    int seen[4] = {};
};
FiberRun* g_run = nullptr;

void fiberBodyA(void*)
{
    g_run->seen[g_run->order++] = 1;
    SwitchToFiber(g_run->fibers[1]);
    g_run->seen[g_run->order++] = 3;
    writeNull(nullptr);
}
void fiberBodyB(void*)
{
    g_run->seen[g_run->order++] = 2;
    SwitchToFiber(g_run->fibers[0]);
    g_run->seen[g_run->order++] = 4;
    illegalInstruction(nullptr);
}
void CALLBACK fiberMain(void* param)
{
    int index = static_cast<int>(reinterpret_cast<intptr_t>(param));
    g_run->codes[index] = guard::callGuarded(index == 0 ? fiberBodyA : fiberBodyB, nullptr);
    ++g_run->steps[index];
    // After A's fault, B still sits inside its guarded call.
    SwitchToFiber(index == 0 ? g_run->fibers[1] : g_run->main);
    for (;;) SwitchToFiber(g_run->main);
}

TEST(Guard, WorksOnFibersThatSwitchInsideGuardedCalls)
{
    FiberRun run;
    g_run = &run;
    run.main = ConvertThreadToFiber(nullptr);
    ASSERT_NE(run.main, nullptr);
    run.fibers[0] = CreateFiber(64 * 1024, fiberMain, reinterpret_cast<void*>(0));
    run.fibers[1] = CreateFiber(64 * 1024, fiberMain, reinterpret_cast<void*>(1));
    ASSERT_NE(run.fibers[0], nullptr);
    ASSERT_NE(run.fibers[1], nullptr);
    SwitchToFiber(run.fibers[0]);
    EXPECT_EQ(run.codes[0], kAccessViolation);
    EXPECT_EQ(run.codes[1], kIllegalInstruction);
    EXPECT_EQ(run.steps[0], 1);
    EXPECT_EQ(run.steps[1], 1);
    EXPECT_EQ(run.order, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.seen[i], i + 1);

    // The thread's own stack still guards after the fibers are gone.
    DeleteFiber(run.fibers[0]);
    DeleteFiber(run.fibers[1]);
    ConvertFiberToThread();
    EXPECT_EQ(guard::callGuarded(breakpoint, nullptr), kBreakpoint);
    g_run = nullptr;
}

// Recursion that runs the stack out long before its limit: each frame keeps
// a buffer the next one reads, so it is neither a loop nor a tail call.
volatile int g_depthLimit = 1 << 30;
template <size_t Frame>
__attribute__((noinline)) int recurse(volatile char* up, int depth)
{
    volatile char pad[Frame];
    pad[0] = up ? static_cast<char>(up[0] + 1) : 0;
    if (depth >= g_depthLimit) return pad[0];
    return recurse<Frame>(pad, depth + 1) + pad[7];
}
// Large frames are probed page by page before the stack pointer moves, so the
// fault leaves room below the stack pointer even on a stack whose only guard
// is at its bottom (as Wine lays out new stacks). Small frames fault with the
// stack pointer at the guard itself: caught only when the guard was put back
// higher up after the first overflow.
void overflowLarge(void*) { recurse<64 * 1024>(nullptr, 0); }
void overflowSmall(void*) { recurse<512>(nullptr, 0); }

constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr int kOverflows = 3;

struct OverflowRun {
    bool onFiber;
    uint32_t codes[kOverflows] = {};
    int after = 0;  // guarded calls that still work after the overflows
    void* main = nullptr;
};

void overflowSeries(OverflowRun* run)
{
    for (int i = 0; i < kOverflows; ++i)
        run->codes[i] = guard::callGuarded(i == 0 ? overflowLarge : overflowSmall, nullptr);
    int n = 0;
    if (guard::callGuarded(addOne, &n) == 0 && n == 1) run->after = 1;
}

void CALLBACK overflowFiber(void* p)
{
    auto* run = static_cast<OverflowRun*>(p);
    overflowSeries(run);
    for (;;) SwitchToFiber(run->main);
}

DWORD WINAPI overflowThread(void* p)
{
    auto* run = static_cast<OverflowRun*>(p);
    if (!run->onFiber) {
        overflowSeries(run);
        return 0;
    }
    run->main = ConvertThreadToFiber(nullptr);
    if (!run->main) return 2;
    void* fiber = CreateFiber(256 * 1024, overflowFiber, run);
    if (!fiber) return 3;
    SwitchToFiber(fiber);
    DeleteFiber(fiber);
    ConvertFiberToThread();
    return 0;
}

// Each overflow on the same stack is caught: the first one's guard page is put
// back, so the second does not end the thread (or the process).
TEST(Guard, CatchesAStackOverflowAgainOnTheSameStack)
{
    for (bool onFiber : {false, true}) {
        SCOPED_TRACE(onFiber ? "fiber" : "thread");
        OverflowRun run{onFiber};
        HANDLE t = CreateThread(nullptr, 256 * 1024, overflowThread, &run, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(WaitForSingleObject(t, 60000), WAIT_OBJECT_0);
        DWORD exit = 99;
        GetExitCodeThread(t, &exit);
        CloseHandle(t);
        EXPECT_EQ(exit, 0u);
        for (int i = 0; i < kOverflows; ++i) EXPECT_EQ(run.codes[i], kStackOverflow) << "overflow " << i + 1;
        EXPECT_EQ(run.after, 1);
    }
}

TEST(Guard, ThreadsFaultIndependently)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 500; ++i) {
                const auto& c = kFaults[(t + i) % std::size(kFaults)];
                if (guard::callGuarded(c.fn, nullptr) != c.code) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
