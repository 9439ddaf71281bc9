# The stub in front of a GameInput gamepad reading's GetGamepadState. It ends
# with the 8-byte address of its record: +0 wrapped, +8 menu hold deadline,
# +16 GetTickCount64, +24 held-button mask, +32 driving deadline, +40 and +44
# trigger floors, +48 trigger and left-stick hold, +56 right-stick hold,
# +64 combo keep mask, +68 combo press bits, +72 combo press deadline,
# +80 combo filter deadline. The state: buttons, then six floats.
        .intel_syntax noprefix
        .section .rdata,"dr"
        .p2align 4
        .globl padsPadTableStub
padsPadTableStub:
        push rbx
        push rsi
        push rdi
        sub rsp, 32
        mov rdi, rdx
        mov rsi, [rip + 9f]
        call [rsi]
        mov ebx, eax
        test al, al
        jz 1f
        test rdi, rdi
        jz 1f
        call [rsi + 16]
        cmp rax, [rsi + 8]
        jae 2f
        mov ecx, [rsi + 24]
        and [rdi], ecx
2:      cmp rax, [rsi + 80]
        jae 3f
        mov ecx, [rsi + 64]
        and [rdi], ecx
        cmp rax, [rsi + 72]
        jae 3f
        mov ecx, [rsi + 68]
        or [rdi], ecx
3:      cmp rax, [rsi + 32]
        jae 4f
        movss xmm0, [rdi + 4]
        maxss xmm0, [rsi + 40]
        movss [rdi + 4], xmm0
        movss xmm0, [rdi + 8]
        maxss xmm0, [rsi + 44]
        movss [rdi + 8], xmm0
4:      cmp rax, [rsi + 48]
        jae 5f
        xor ecx, ecx
        mov [rdi + 4], ecx
        mov [rdi + 8], ecx
        mov [rdi + 12], ecx
        mov [rdi + 16], ecx
5:      cmp rax, [rsi + 56]
        jae 1f
        xor ecx, ecx
        mov [rdi + 20], ecx
        mov [rdi + 24], ecx
1:      mov eax, ebx
        add rsp, 32
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsPadTableStubEnd
padsPadTableStubEnd:
