# torvalen_guard_thunk(fn, arg, landing): calls fn(arg) in a frame whose
# exception handler (torvalen_guard_handler) fills *landing and unwinds back
# to torvalen_guard_resume. The landing pointer sits at [frame + 32], where
# the handler finds it.
    .text
    .p2align 4
    .globl torvalen_guard_thunk
    .def torvalen_guard_thunk; .scl 2; .type 32; .endef
    .seh_proc torvalen_guard_thunk
torvalen_guard_thunk:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler torvalen_guard_handler, @except
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    # The return address must not point at the epilogue, or the unwinder
    # would take this frame as already leaving and skip its handler.
    nop
    .globl torvalen_guard_resume
torvalen_guard_resume:
    addq $40, %rsp
    ret
    .seh_endproc
