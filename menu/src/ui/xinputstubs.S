# XInput stub templates, one per function. Each ends with the 8-byte address
# of its record (+0 wrapped, +8 emulation block, +16 GetTickCount64). The
# block: +0 user index, +8 alive deadline, +16 XINPUT_STATE, +32 menu hold
# deadline, +40 button mask, +48 XINPUT_CAPABILITIES. They answer only for a
# disconnected slot that is the emulated pad's.
        .intel_syntax noprefix
        .section .rdata,"dr"
        .p2align 4

# XInputGetState(user, state).
        .globl padsXInputStub0
padsXInputStub0:
        push rbx
        push rsi
        push rdi
        sub rsp, 32
        mov ebx, ecx
        mov rdi, rdx
        mov rsi, [rip + 9f]
        call [rsi]
        cmp eax, 1167
        jne 1f
        test rdi, rdi
        jz 1f
        mov rdx, [rsi + 8]
        cmp ebx, [rdx]
        jne 1f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 2f
        mov r8, [rdx + 16]
        mov [rdi], r8
        mov r8, [rdx + 24]
        mov [rdi + 8], r8
        cmp rax, [rdx + 32]
        jae 3f
        mov r8w, [rdx + 40]
        and [rdi + 4], r8w
3:      xor eax, eax
        jmp 1f
2:      mov eax, 1167
1:      add rsp, 32
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsXInputStub0End
padsXInputStub0End:

# XInputGetCapabilities(user, flags, capabilities).
        .globl padsXInputStub1
padsXInputStub1:
        push rbx
        push rsi
        push rdi
        sub rsp, 32
        mov ebx, ecx
        mov rdi, r8
        mov rsi, [rip + 9f]
        call [rsi]
        cmp eax, 1167
        jne 1f
        test rdi, rdi
        jz 1f
        mov rdx, [rsi + 8]
        cmp ebx, [rdx]
        jne 1f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 2f
        mov r8, [rdx + 48]
        mov [rdi], r8
        mov r8, [rdx + 56]
        mov [rdi + 8], r8
        mov r8d, [rdx + 64]
        mov [rdi + 16], r8d
        xor eax, eax
        jmp 1f
2:      mov eax, 1167
1:      add rsp, 32
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsXInputStub1End
padsXInputStub1End:

# XInputSetState(user, vibration): accepted and dropped for the emulated pad.
        .globl padsXInputStub2
padsXInputStub2:
        push rbx
        push rsi
        push rdi
        sub rsp, 32
        mov ebx, ecx
        mov rsi, [rip + 9f]
        call [rsi]
        cmp eax, 1167
        jne 1f
        mov rdx, [rsi + 8]
        cmp ebx, [rdx]
        jne 1f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 2f
        xor eax, eax
        jmp 1f
2:      mov eax, 1167
1:      add rsp, 32
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsXInputStub2End
padsXInputStub2End:
