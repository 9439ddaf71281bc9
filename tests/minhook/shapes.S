// Functions with exact prologue bytes for the hook tests. Each takes one
// 64-bit argument in rcx and returns rax.
        .intel_syntax noprefix
        .text

        .macro FN name
        .globl \name
\name:
        .endm

// Native handler shape: cmp dword [rcx+16], 0; js rel8 to the error path that
// loads the id. Returns results[0] = args[0] * 2.
        .p2align 4
FN shape_js8
        cmp DWORD PTR [rcx+16], 0
        js 1f
        mov rax, QWORD PTR [rcx]
        mov rax, QWORD PTR [rax]
        add rax, rax
        mov rdx, QWORD PTR [rcx+8]
        mov QWORD PTR [rdx], rax
        ret
1:      movabs rax, 0x6471F11FF69D8A77
        ret

// The same with js rel32.
        .p2align 4
FN shape_js32
        cmp DWORD PTR [rcx+16], 0
        .byte 0x0f, 0x88
        .long 1f - 0f
0:      mov rax, QWORD PTR [rcx]
        mov rax, QWORD PTR [rax]
        add rax, rax
        mov rdx, QWORD PTR [rcx+8]
        mov QWORD PTR [rdx], rax
        ret
        .fill 160, 1, 0xcc
1:      movabs rax, 0x030EFF3E882056A7
        ret

// mov [rsp+8], rbx; push rdi; sub rsp, 0x20: returns arg * 3 + 1.
        .p2align 4
FN shape_saves
        mov QWORD PTR [rsp+8], rbx
        push rdi
        sub rsp, 0x20
        mov rbx, rcx
        lea rdi, [rbx+rbx*2]
        lea rax, [rdi+1]
        add rsp, 0x20
        pop rdi
        mov rbx, QWORD PTR [rsp+8]
        ret

// sub rsp, 0x28 first: returns arg + 5.
        .p2align 4
FN shape_sub
        sub rsp, 0x28
        lea rax, [rcx+5]
        add rsp, 0x28
        ret

// lea rax, [rip+data] first: returns *data + arg.
        .p2align 4
FN shape_riplea
        lea rax, [rip+shape_data]
        mov rax, QWORD PTR [rax]
        add rax, rcx
        ret

// mov rax, [rip+data] first: returns *data - arg.
        .p2align 4
FN shape_ripmov
        mov rax, QWORD PTR [rip+shape_data]
        sub rax, rcx
        ret

// vmovss xmm0, [rip+f]: returns the float's bits + arg.
        .p2align 4
FN shape_vex
        vmovss xmm0, DWORD PTR [rip+shape_float]
        vmovd eax, xmm0
        add rax, rcx
        ret

// test; je rel8 in the first bytes: 0 -> -1, else arg * 2.
        .p2align 4
FN shape_jcc
        test rcx, rcx
        je 1f
        lea rax, [rcx+rcx]
        ret
1:      mov rax, -1
        ret

// call rel32 first: helper(arg) + 1 = arg + 101.
        .p2align 4
FN shape_call
        call shape_helper
        add rax, 1
        ret
shape_helper:
        lea rax, [rcx+100]
        ret

// jmp rel8 over int3 padding: returns arg + 7.
        .p2align 4
FN shape_jmp
        jmp 1f
        int3
        int3
        int3
1:      lea rax, [rcx+7]
        ret

// Ends after three bytes, padding behind: returns 0.
        .p2align 4
FN shape_tiny
        xor eax, eax
        ret
        int3
        int3
        .p2align 4

// Spun on by another thread: several short instructions in the patch.
FN shape_spin
        xor eax, eax
        add rax, rcx
        inc rax
        ret

// Shapes that cannot be hooked.
        .p2align 4
FN shape_loop
        xor eax, eax
1:      inc eax
        loop 1b
        ret
        .p2align 4
FN shape_jrcxz
        jrcxz 1f
        mov eax, 1
1:      ret
        .p2align 4
FN shape_back
1:      inc eax
        cmp eax, ecx
        jl 1b
        ret
        .p2align 4
FN shape_short
        xor eax, eax
        ret
FN shape_after_short
        mov rax, rcx
        ret

        .data
        .p2align 3
shape_data:
        .quad 0x1000
shape_float:
        .float 1.5
