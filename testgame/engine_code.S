# The engine functions and globals that the hook finds by byte patterns.
# Each function starts with (or holds) its pattern's bytes exactly once; the
# globals its rip-relative operands name live in the image's data. Calls are
# counted in tgEngine (see engine.h) so the state dump can show them.
	.text

# pin(PinRecord* record, u64 object): fills the record (handle, object).
	.p2align 4
	.globl tgEnginePin
	.def tgEnginePin; .scl 2; .type 32; .endef
	.seh_proc tgEnginePin
tgEnginePin:
	push %r15
	.seh_pushreg %r15
	push %r14
	.seh_pushreg %r14
	push %r12
	.seh_pushreg %r12
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	push %rbx
	.seh_pushreg %rbx
	sub $0x38, %rsp
	.seh_stackalloc 0x38
	.seh_endprologue
	mov %rdx, %rdi
	mov tgEngine+0x00(%rip), %eax      # handle counter
	incq tgEngine+0x08(%rip)           # pin calls
	mov %rdi, tgEngine+0x10(%rip)      # last object
	mov tgEngineStory+0x00(%rip), %rax # the script machine's pin, once it runs
	test %rax, %rax
	jz 2f
	mov %rcx, %rbx
	mov %rdi, %rdx
	call *%rax
	mov (%rbx), %eax
	mov %eax, tgEngine+0x00(%rip)
	jmp 3f
2:	add $1, %eax
	mov %eax, (%rcx)                   # a bad record faults here
	mov %eax, tgEngine+0x00(%rip)
	mov %rdi, 8(%rcx)
3:	add $0x38, %rsp
	pop %rbx
	pop %rdi
	pop %rsi
	pop %r12
	pop %r14
	pop %r15
	ret
	.seh_endproc

# unpin(PinRecord* record, 0): clears the record's handle.
	.p2align 4
	.globl tgEngineUnpin
	.def tgEngineUnpin; .scl 2; .type 32; .endef
	.seh_proc tgEngineUnpin
tgEngineUnpin:
	push %r15
	.seh_pushreg %r15
	push %r14
	.seh_pushreg %r14
	push %r12
	.seh_pushreg %r12
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	push %rbx
	.seh_pushreg %rbx
	sub $0x28, %rsp
	.seh_stackalloc 0x28
	.seh_endprologue
	cmpl $0, (%rcx)
	mov %rcx, %rsi
	je 1f
	mov (%rsi), %eax
	mov %eax, tgEngine+0x20(%rip)      # last handle unpinned
	mov tgEngineStory+0x08(%rip), %rax # the script machine's unpin, once it runs
	test %rax, %rax
	jz 2f
	mov %rsi, %rcx
	call *%rax
	jmp 1f
2:	movl $0, (%rsi)
1:	incq tgEngine+0x18(%rip)           # unpin calls
	add $0x28, %rsp
	pop %rbx
	pop %rdi
	pop %rsi
	pop %r12
	pop %r14
	pop %r15
	ret
	.seh_endproc

# script_call(thread, target, count, args, results, resultCount): reads a word
# behind the thread's +8; runs the script machine's function when it runs.
	.p2align 4
	.globl tgEngineScriptCall
	.def tgEngineScriptCall; .scl 2; .type 32; .endef
	.seh_proc tgEngineScriptCall
tgEngineScriptCall:
	push %r15
	.seh_pushreg %r15
	push %r14
	.seh_pushreg %r14
	push %r12
	.seh_pushreg %r12
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	push %rbp
	.seh_pushreg %rbp
	push %rbx
	.seh_pushreg %rbx
	sub $0x30, %rsp
	.seh_stackalloc 0x30
	.seh_endprologue
	mov 8(%rcx), %rax
	mov %rcx, %rsi
	mov %rdx, tgEngine+0x30(%rip)      # last second argument (7 bytes)
	xchg %ax, %ax                      # 2 bytes: the pattern's 9 free bytes
	mov %r9, %rbx
	mov %r8d, %ebp
	mov %rdx, %r14
	mov 0x348(%rax), %r15d
	incq tgEngine+0x28(%rip)           # script calls
	mov %r15d, tgEngine+0x38(%rip)     # the word read
	mov tgEngineStory+0x18(%rip), %rax # the script machine's script_call, once it runs
	test %rax, %rax
	jz 2f
	mov 0x98(%rsp), %rcx               # the sixth argument
	mov %rcx, 0x28(%rsp)
	mov 0x90(%rsp), %rcx               # the fifth
	mov %rcx, 0x20(%rsp)
	mov %rsi, %rcx
	mov %r14, %rdx
	mov %ebp, %r8d
	mov %rbx, %r9
	call *%rax
2:	xor %eax, %eax
	add $0x30, %rsp
	pop %rbx
	pop %rbp
	pop %rdi
	pop %rsi
	pop %r12
	pop %r14
	pop %r15
	ret
	.seh_endproc

# newobj(type, size): returns the address of the stand-in's object cell.
	.p2align 4
	.globl tgEngineNewobj
	.def tgEngineNewobj; .scl 2; .type 32; .endef
	.seh_proc tgEngineNewobj
tgEngineNewobj:
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	push %rbx
	.seh_pushreg %rbx
	sub $0x30, %rsp
	.seh_stackalloc 0x30
	.seh_endprologue
	lea 0x28(%rsp), %rbx
	mov %rcx, %rsi
	mov %rdx, %rdi
	mov %rdx, %rcx
	lea 0x20(%rsp), %r8
	incq tgEngine+0x40(%rip)           # newobj calls
	mov %rsi, tgEngine+0x48(%rip)      # last type
	mov %rdi, tgEngine+0x50(%rip)      # last size
	mov tgEngineStory+0x10(%rip), %rax # the script machine's newobj(out, type), once it runs
	test %rax, %rax
	jz 2f
	mov %rsi, %rcx
	mov %rdi, %rdx
	call *%rax
	jmp 3f
2:	lea tgEngine+0x58(%rip), %rax
3:	add $0x30, %rsp
	pop %rbx
	pop %rdi
	pop %rsi
	ret
	.seh_endproc

# inYoungSpace(u64* out, u64 address): stores address, 1 when it lies in the
# 2 MiB young space the young-space global points at.
	.p2align 4
	.globl tgEngineSpaceCheck
	.def tgEngineSpaceCheck; .scl 2; .type 32; .endef
	.seh_proc tgEngineSpaceCheck
tgEngineSpaceCheck:
	push %rsi
	.seh_pushreg %rsi
	push %rbx
	.seh_pushreg %rbx
	.seh_endprologue
	mov %rcx, %rsi
	mov %rdx, %rbx
	mov tgEngineYoungSpace(%rip), %rax
	mov %rbx, (%rsi)
	lea 0x1fffff(%rax), %rcx
	cmp %rbx, %rax
	setbe %al
	cmp %rbx, %rcx
	setae %cl
	and %al, %cl
	cmp $1, %cl
	jne 1f
	sub tgEngineOldSpace(%rip), %rsi
1:	movzbl %cl, %eax
	pop %rbx
	pop %rsi
	ret
	.seh_endproc

# autosaveBusy(): 0 while the flag is set or the job's state is 1, else 1.
	.p2align 4
	.globl tgEngineAutosave
	.def tgEngineAutosave; .scl 2; .type 32; .endef
tgEngineAutosave:
	cmpb $0, tgEngineAutosaveFlag(%rip)
	je 1f
2:	xor %eax, %eax
	ret
1:	mov tgEngineAutosaveJob(%rip), %rcx
	mov $1, %al
	cmpl $1, 8(%rcx)
	je 2b
	ret

	.data
	.p2align 4
	.globl tgEngine
tgEngine:
	.space 0x80
	.globl tgEngineStory
tgEngineStory:
	.quad 0, 0, 0, 0                   # pin, unpin, newobj, script_call of the script machine (story.cpp, cash.cpp)
	.globl tgEngineYoungSpace
tgEngineYoungSpace:
	.quad 0
	.globl tgEngineOldSpace
tgEngineOldSpace:
	.quad 0
	.globl tgEngineAutosaveJob
tgEngineAutosaveJob:
	.quad tgEngineAutosaveRecord
	.globl tgEngineAutosaveRecord
tgEngineAutosaveRecord:
	.quad 0
	.long 0
	.long 0
	.globl tgEngineAutosaveFlag
tgEngineAutosaveFlag:
	.byte 0
