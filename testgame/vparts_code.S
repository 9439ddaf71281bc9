# The vehicle-part natives and the game functions behind them, in the code
# shapes the hook follows: handler -> wrapper -> worker -> add/remove function.
# The lookups, the lock and the add/remove work itself are C++ (vparts.cpp);
# the field offsets are those of vparts.h.
	.text

# Handler of the add-a-part native (entity, part id).
	.p2align 4
	.globl tgVpAddHandler
	.def tgVpAddHandler; .scl 2; .type 32; .endef
	.seh_proc tgVpAddHandler
tgVpAddHandler:
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	sub $0x38, %rsp
	.seh_stackalloc 0x38
	.seh_endprologue
	cmpl $0, 16(%rcx)
	js 9f
	mov (%rcx), %rax
	vmovups (%rax), %xmm0
	vmovaps %xmm0, 0x20(%rsp)
	mov 16(%rax), %esi
	lea tgVpLockObject(%rip), %rdi
	mov %rdi, %rcx
	call tgVpLock
	vmovaps 0x20(%rsp), %xmm0
	lea 0x20(%rsp), %rcx
	mov %esi, %edx
	vmovaps %xmm0, (%rcx)
	call tgVpAddWrapper
	mov %rdi, %rcx
	add $0x38, %rsp
	pop %rdi
	pop %rsi
	jmp tgVpUnlock
9:	movabsq $0xF8D9720AB9633C40, %rdx
	xor %eax, %eax
	add $0x38, %rsp
	pop %rdi
	pop %rsi
	ret
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	.seh_endproc

# Handler of the remove-a-part native (entity, part id).
	.p2align 4
	.globl tgVpRemoveHandler
	.def tgVpRemoveHandler; .scl 2; .type 32; .endef
	.seh_proc tgVpRemoveHandler
tgVpRemoveHandler:
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	sub $0x38, %rsp
	.seh_stackalloc 0x38
	.seh_endprologue
	cmpl $0, 16(%rcx)
	js 9f
	mov (%rcx), %rax
	vmovups (%rax), %xmm0
	vmovaps %xmm0, 0x20(%rsp)
	mov 16(%rax), %esi
	lea tgVpLockObject(%rip), %rdi
	mov %rdi, %rcx
	call tgVpLock
	vmovaps 0x20(%rsp), %xmm0
	lea 0x20(%rsp), %rcx
	mov %esi, %edx
	vmovaps %xmm0, (%rcx)
	call tgVpRemoveWrapper
	mov %rdi, %rcx
	add $0x38, %rsp
	pop %rdi
	pop %rsi
	jmp tgVpUnlock
9:	movabsq $0xBAF45734DD937C4E, %rdx
	xor %eax, %eax
	add $0x38, %rsp
	pop %rdi
	pop %rsi
	ret
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	int3
	.seh_endproc

# add wrapper(const Entity*, u32 id): vehicle -> component -> add worker.
	.p2align 4
	.globl tgVpAddWrapper
	.def tgVpAddWrapper; .scl 2; .type 32; .endef
	.seh_proc tgVpAddWrapper
tgVpAddWrapper:
	push %rsi
	.seh_pushreg %rsi
	sub $0x20, %rsp
	.seh_stackalloc 0x20
	.seh_endprologue
	mov %edx, %esi
	call tgVpEntityLookup
	test %rax, %rax
	jz 1f
	mov 0x1C8(%rax), %ecx
	call tgVpComponentLookup
	test %rax, %rax
	jz 1f
	mov %rax, %rcx
	mov %esi, %edx
	add $0x20, %rsp
	pop %rsi
	.byte 0xE9
	.long tgVpAddWorker - (. + 4)
1:	xor %eax, %eax
	add $0x20, %rsp
	pop %rsi
	ret
	.seh_endproc

# add worker(component, u32 id): finds the part record in the catalogue.
	.p2align 4
	.globl tgVpAddWorker
	.def tgVpAddWorker; .scl 2; .type 32; .endef
	.seh_proc tgVpAddWorker
tgVpAddWorker:
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	.seh_endprologue
	mov tgVpCatalogueHolder(%rip), %rax
	mov tgVpBaseHolder(%rip), %r10
	test %rax, %rax
	jz 8f
	test %r10, %r10
	jz 8f
	test %edx, %edx
	jz 8f
	mov 0x14(%rax), %r8d
	mov 0x18(%rax), %r9
	mov %rcx, %rdi
	xor %r11d, %r11d
1:	cmp %r8d, %r11d
	jae 8f
	mov (%r9,%r11,4), %eax
	inc %r11d
	test %eax, %eax
	jz 1b
	lea (%r10,%rax), %rsi
	cmp %edx, 0x20(%rsi)
	jne 1b
	mov %rdi, %rcx
	mov %rsi, %rdx
	xor %r8d, %r8d
	mov %rsi, %rax
	cmpb $1, 0x19(%rax)
	jne 2f
	mov $1, %r9b
	pop %rdi
	pop %rsi
	.byte 0xE9
	.long tgVpAddFunction - (. + 4)
2:	xor %r9d, %r9d
	pop %rdi
	pop %rsi
	.byte 0xE9
	.long tgVpAddFunction - (. + 4)
8:	xor %eax, %eax
	pop %rdi
	pop %rsi
	ret
	.seh_endproc

# add function(component, record, 0, bool required).
	.p2align 4
	.globl tgVpAddFunction
	.def tgVpAddFunction; .scl 2; .type 32; .endef
	.seh_proc tgVpAddFunction
tgVpAddFunction:
	push %r15
	.seh_pushreg %r15
	push %r14
	.seh_pushreg %r14
	push %rsi
	.seh_pushreg %rsi
	push %rdi
	.seh_pushreg %rdi
	push %rbx
	.seh_pushreg %rbx
	sub $0x20, %rsp
	.seh_stackalloc 0x20
	.seh_endprologue
	mov %rcx, %rsi
	mov %rdx, %rdi
	movzbl %r9b, %ebx
	mov 0x230(%rcx), %ecx
	mov 0x234(%rsi), %rdx
	mov 0x250(%rsi), %rax
	mov %rax, %r14
	mov 0x248(%rsi), %rax
	mov %rax, %r15
	mov %rsi, %rcx
	mov %rdi, %rdx
	mov %ebx, %r8d
	call tgVpAddImpl
	add $0x20, %rsp
	pop %rbx
	pop %rdi
	pop %rsi
	pop %r14
	pop %r15
	ret
	.seh_endproc

# remove wrapper(const Entity*, u32 id): vehicle -> component -> remove function.
	.p2align 4
	.globl tgVpRemoveWrapper
	.def tgVpRemoveWrapper; .scl 2; .type 32; .endef
	.seh_proc tgVpRemoveWrapper
tgVpRemoveWrapper:
	push %rsi
	.seh_pushreg %rsi
	sub $0x20, %rsp
	.seh_stackalloc 0x20
	.seh_endprologue
	mov %edx, %esi
	call tgVpEntityLookup
	test %rax, %rax
	jz 1f
	mov 0x1C8(%rax), %ecx
	call tgVpComponentLookup
	test %rax, %rax
	jz 1f
	mov %rax, %rcx
	mov %esi, %edx
	xor %r8d, %r8d
	add $0x20, %rsp
	pop %rsi
	.byte 0xE9
	.long tgVpRemoveFunction - (. + 4)
1:	xor %eax, %eax
	add $0x20, %rsp
	pop %rsi
	ret
	.seh_endproc

# remove function(component, u32 id, 0).
	.p2align 4
	.globl tgVpRemoveFunction
	.def tgVpRemoveFunction; .scl 2; .type 32; .endef
	.seh_proc tgVpRemoveFunction
tgVpRemoveFunction:
	push %r15
	.seh_pushreg %r15
	push %r14
	.seh_pushreg %r14
	sub $0x28, %rsp
	.seh_stackalloc 0x28
	.seh_endprologue
	call tgVpRemoveImpl
	add $0x28, %rsp
	pop %r14
	pop %r15
	ret
	.seh_endproc
