#include "common/guard/guard.h"

#include <windows.h>

#include <cstdlib>
#include <unwind.h>

namespace {

using guard::Landing;

constexpr DWORD kGccForcedUnwind = 0x21474343;  // thread cancellation, not a fault
constexpr DWORD kGccCollidedUnwind = 0x22474343;  // GCC's own unwinding machinery
constexpr size_t kLandingSlot = 32;               // offset in the thunk's frame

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

    // Runs the cleanups of every frame between the fault and the thunk, then
    // resumes in the thunk.
    RtlUnwindEx(frame, torvalen_guard_resume, rec, nullptr, ctx, dispatch->HistoryTable);
    abort();
}
}

namespace guard {

uint32_t settle(Landing& landing)
{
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
