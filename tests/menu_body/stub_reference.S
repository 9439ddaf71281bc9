# The hook stub's code as the assembler writes it, with its unwind data from
# the .seh directives, at the same offsets from its page's fields.
        .section .text$bodystubref,"xr"
        .p2align 12
        .globl bodyStubReferencePage
bodyStubReferencePage:
        .space 16
handlerField:
        .quad 0
countField:
        .long 0
        .space 28
trampolineField:
        .quad 0
        .space 24
        .globl bodyStubReference
        .def bodyStubReference; .scl 2; .type 32; .endef
        .seh_proc bodyStubReference
bodyStubReference:
        push %rbx
        .seh_pushreg %rbx
        push %rsi
        .seh_pushreg %rsi
        sub $0x28, %rsp
        .seh_stackalloc 0x28
        .seh_endprologue
        mov %rcx, %rbx
        call *trampolineField(%rip)
        mov %rax, %rsi
        lock incl countField(%rip)
        mov handlerField(%rip), %rax
        test %rax, %rax
        jz 1f
        mov %rbx, %rcx
        call *%rax
1:
        lock decl countField(%rip)
        mov %rsi, %rax
        add $0x28, %rsp
        pop %rsi
        pop %rbx
        ret
        .seh_endproc
        .globl bodyStubReferenceEnd
bodyStubReferenceEnd:
