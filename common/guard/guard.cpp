#include "common/guard/guard.h"

#include <windows.h>

#include <cstdlib>
#include <unwind.h>

namespace {

using guard::Landing;

constexpr DWORD kGccForcedUnwind = 0x21474343;  // thread cancellation, not a fault
constexpr DWORD kGccCollidedUnwind = 0x22474343;  // GCC's own unwinding machinery
constexpr size_t kLandingSlot = 32;               // offset in the thunk's frame

// A caught stack overflow leaves the thread's stack without a guard page, so
// the next overflow would end the process at once: put the guard back below
// the caller's frame, as _resetstkoflw does. The pages below stay committed;
// the system moves the guard down them as the stack grows again, and raises
// the overflow once it reaches the guaranteed space at the bottom.
bool restoreStackGuard()
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const uintptr_t page = si.dwPageSize;
    volatile char here = 0;
    const uintptr_t sp = reinterpret_cast<uintptr_t>(&here);
    MEMORY_BASIC_INFORMATION mbi;
    if (!VirtualQuery(const_cast<char*>(&here), &mbi, sizeof mbi)) return false;
    const uintptr_t bottom = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
    ULONG guarantee = 0;  // 0 asks for the current guarantee
    if (!SetThreadStackGuarantee(&guarantee)) guarantee = 0;
    uintptr_t size = (guarantee + page - 1) & ~(page - 1);
    size = size ? size + page : 2 * page;
    // A few pages of room for the calls made from here on.
    const uintptr_t at = (sp & ~(page - 1)) - 4 * page - size;
    if (at > sp || at < bottom + page + size) return false;
    if (!VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi)) return false;
    DWORD old;
    if (mbi.State == MEM_COMMIT)
        return VirtualProtect(reinterpret_cast<void*>(at), size, PAGE_READWRITE | PAGE_GUARD, &old) != 0;
    return VirtualAlloc(reinterpret_cast<void*>(at), size, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD) != nullptr;
}

}  // namespace

extern "C" {
extern char torvalen_guard_resume[];

EXCEPTION_DISPOSITION torvalen_guard_handler(EXCEPTION_RECORD* rec, void* frame, CONTEXT* ctx,
                                             DISPATCHER_CONTEXT* dispatch)
{
    if (rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    if (rec->ExceptionCode == kGccForcedUnwind || rec->ExceptionCode == kGccCollidedUnwind)
        return ExceptionContinueSearch;

    auto* landing = *reinterpret_cast<Landing**>(static_cast<char*>(frame) + kLandingSlot);
    landing->code = rec->ExceptionCode;
    landing->address = reinterpret_cast<uint64_t>(rec->ExceptionAddress);
    if (rec->ExceptionCode == guard::kCxxThrowCode && rec->NumberParameters >= 1) {
        // A frame with cleanups (destructors) between the throw and the thunk
        // continues the unwind with _Unwind_Resume, which goes to the target
        // recorded in the exception object: point it at the thunk.
        auto* exc = reinterpret_cast<_Unwind_Exception*>(rec->ExceptionInformation[0]);
        exc->private_[1] = reinterpret_cast<_Unwind_Word>(frame);
        exc->private_[2] = reinterpret_cast<_Unwind_Word>(torvalen_guard_resume);
        exc->private_[3] = 0;
        landing->cxxException = exc;
    }

    // Unwinds every frame between the fault and the thunk, then resumes in
    // the thunk. GCC's frames run their cleanups (destructors, lock releases)
    // only for a C++ throw: for a hardware fault or another foreign exception
    // they are skipped, so a lock taken in a frame in between stays held and
    // its objects are not destroyed. Code must not hold a lock across a call
    // that may fault, unless that call has a guard of its own inside the lock.
    RtlUnwindEx(frame, torvalen_guard_resume, rec, nullptr, ctx, dispatch->HistoryTable);
    abort();
}
}

namespace guard {

uint32_t settle(Landing& landing)
{
    if (landing.code == EXCEPTION_STACK_OVERFLOW) restoreStackGuard();
    if (landing.code == kCxxThrowCode && landing.cxxException) {
        // Nobody catches it now: let the throwing module free its object.
        _Unwind_DeleteException(static_cast<_Unwind_Exception*>(landing.cxxException));
        landing.cxxException = nullptr;
    }
    return landing.code;
}

uint32_t callGuardedEx(Fn fn, void* arg, Fault* out)
{
    Landing landing;
    torvalen_guard_thunk(fn, arg, &landing);
    uint32_t code = landing.code ? settle(landing) : 0;
    if (out) {
        out->code = code;
        out->address = code ? landing.address : 0;
    }
    return code;
}

}  // namespace guard
