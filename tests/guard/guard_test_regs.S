# Helpers for the register tests: values in every callee-saved register across
# a guarded call, and a callee that trashes them all before it faults.

# Expected values: GPR i (rbx rbp rsi rdi r12 r13 r14 r15) = 0x0101010101010101 * (i + 1),
# xmm6+j = 0x0101010101010101 * (0x10 + j) in both halves.
.macro LOADX reg, k
    movabsq $(0x0101010101010101 * \k), %r10
    movq %r10, \reg
    punpcklqdq \reg, \reg
.endm

.macro SAVE_ALL
    pushq %rbx
    .seh_pushreg %rbx
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rsi
    .seh_pushreg %rsi
    pushq %rdi
    .seh_pushreg %rdi
    pushq %r12
    .seh_pushreg %r12
    pushq %r13
    .seh_pushreg %r13
    pushq %r14
    .seh_pushreg %r14
    pushq %r15
    .seh_pushreg %r15
    subq $200, %rsp
    .seh_stackalloc 200
    movdqa %xmm6, 32(%rsp)
    .seh_savexmm %xmm6, 32
    movdqa %xmm7, 48(%rsp)
    .seh_savexmm %xmm7, 48
    movdqa %xmm8, 64(%rsp)
    .seh_savexmm %xmm8, 64
    movdqa %xmm9, 80(%rsp)
    .seh_savexmm %xmm9, 80
    movdqa %xmm10, 96(%rsp)
    .seh_savexmm %xmm10, 96
    movdqa %xmm11, 112(%rsp)
    .seh_savexmm %xmm11, 112
    movdqa %xmm12, 128(%rsp)
    .seh_savexmm %xmm12, 128
    movdqa %xmm13, 144(%rsp)
    .seh_savexmm %xmm13, 144
    movdqa %xmm14, 160(%rsp)
    .seh_savexmm %xmm14, 160
    movdqa %xmm15, 176(%rsp)
    .seh_savexmm %xmm15, 176
    .seh_endprologue
.endm

.macro RESTORE_ALL
    movdqa 32(%rsp), %xmm6
    movdqa 48(%rsp), %xmm7
    movdqa 64(%rsp), %xmm8
    movdqa 80(%rsp), %xmm9
    movdqa 96(%rsp), %xmm10
    movdqa 112(%rsp), %xmm11
    movdqa 128(%rsp), %xmm12
    movdqa 144(%rsp), %xmm13
    movdqa 160(%rsp), %xmm14
    movdqa 176(%rsp), %xmm15
    addq $200, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rdi
    popq %rsi
    popq %rbp
    popq %rbx
.endm

    .text

# uint32_t guard_test_check_regs(uint32_t (*call)(Fn, void*), Fn fn, void* arg, uint64_t out[28])
# Calls call(fn, arg) with the expected values loaded, then stores the callee-saved
# registers as they came back into out (8 GPRs, then 10 xmm registers as two words each).
    .p2align 4
    .globl guard_test_check_regs
    .def guard_test_check_regs; .scl 2; .type 32; .endef
    .seh_proc guard_test_check_regs
guard_test_check_regs:
    SAVE_ALL
    movq %r9, 192(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    movq %r8, %rdx
    movabsq $0x0101010101010101, %rbx
    movabsq $0x0202020202020202, %rbp
    movabsq $0x0303030303030303, %rsi
    movabsq $0x0404040404040404, %rdi
    movabsq $0x0505050505050505, %r12
    movabsq $0x0606060606060606, %r13
    movabsq $0x0707070707070707, %r14
    movabsq $0x0808080808080808, %r15
    LOADX %xmm6, 0x10
    LOADX %xmm7, 0x11
    LOADX %xmm8, 0x12
    LOADX %xmm9, 0x13
    LOADX %xmm10, 0x14
    LOADX %xmm11, 0x15
    LOADX %xmm12, 0x16
    LOADX %xmm13, 0x17
    LOADX %xmm14, 0x18
    LOADX %xmm15, 0x19
    callq *%rax
    movq 192(%rsp), %rcx
    movq %rbx, 0(%rcx)
    movq %rbp, 8(%rcx)
    movq %rsi, 16(%rcx)
    movq %rdi, 24(%rcx)
    movq %r12, 32(%rcx)
    movq %r13, 40(%rcx)
    movq %r14, 48(%rcx)
    movq %r15, 56(%rcx)
    movdqu %xmm6, 64(%rcx)
    movdqu %xmm7, 80(%rcx)
    movdqu %xmm8, 96(%rcx)
    movdqu %xmm9, 112(%rcx)
    movdqu %xmm10, 128(%rcx)
    movdqu %xmm11, 144(%rcx)
    movdqu %xmm12, 160(%rcx)
    movdqu %xmm13, 176(%rcx)
    movdqu %xmm14, 192(%rcx)
    movdqu %xmm15, 208(%rcx)
    RESTORE_ALL
    ret
    .seh_endproc

# void guard_test_trash_and_fault(void*): saves the callee-saved registers as the
# ABI asks, overwrites them all, then writes to address 0.
    .p2align 4
    .globl guard_test_trash_and_fault
    .def guard_test_trash_and_fault; .scl 2; .type 32; .endef
    .seh_proc guard_test_trash_and_fault
guard_test_trash_and_fault:
    SAVE_ALL
    movabsq $0xDEADBEEFDEADBEEF, %rax
    movq %rax, %rbx
    movq %rax, %rbp
    movq %rax, %rsi
    movq %rax, %rdi
    movq %rax, %r12
    movq %rax, %r13
    movq %rax, %r14
    movq %rax, %r15
    pcmpeqd %xmm6, %xmm6
    pcmpeqd %xmm7, %xmm7
    pcmpeqd %xmm8, %xmm8
    pcmpeqd %xmm9, %xmm9
    pcmpeqd %xmm10, %xmm10
    pcmpeqd %xmm11, %xmm11
    pcmpeqd %xmm12, %xmm12
    pcmpeqd %xmm13, %xmm13
    pcmpeqd %xmm14, %xmm14
    pcmpeqd %xmm15, %xmm15
    xorl %eax, %eax
    movl $1, (%rax)
    RESTORE_ALL
    ret
    .seh_endproc
