# Keyboard stub templates. Each is position independent and ends with the
# 8-byte address of its record (zero here; filled per copy). The record:
# +0 wrapped function, +8 keyboard block, +16 GetTickCount64, +32 data.
# The block: +8 hold deadline, +16 256-bit key set.
        .intel_syntax noprefix
        .section .rdata,"dr"
        .p2align 4

# Key state: GetAsyncKeyState(vk), GetKeyState(vk).
        .globl padsKeyStub0
padsKeyStub0:
        push rbx
        push rsi
        sub rsp, 40
        mov ebx, ecx
        mov rsi, [rip + 9f]
        call [rsi]
        mov [rsp + 32], eax
        cmp ebx, 255
        ja 1f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 1f
        mov ecx, ebx
        shr ecx, 3
        movzx eax, byte ptr [rdx + 16 + rcx]
        mov ecx, ebx
        and ecx, 7
        bt eax, ecx
        jnc 1f
        mov dword ptr [rsp + 32], 0
1:      mov eax, [rsp + 32]
        add rsp, 40
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsKeyStub0End
padsKeyStub0End:

# Keyboard state: GetKeyboardState(buffer).
        .globl padsKeyStub1
padsKeyStub1:
        push rbx
        push rsi
        sub rsp, 40
        mov rbx, rcx
        mov rsi, [rip + 9f]
        call [rsi]
        mov [rsp + 32], eax
        test eax, eax
        jz 1f
        test rbx, rbx
        jz 1f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 1f
        xor ecx, ecx
2:      mov eax, ecx
        shr eax, 3
        movzx eax, byte ptr [rdx + 16 + rax]
        mov r8d, ecx
        and r8d, 7
        bt eax, r8d
        jnc 3f
        and byte ptr [rbx + rcx], 0x7F
3:      inc ecx
        cmp ecx, 256
        jb 2b
1:      mov eax, [rsp + 32]
        add rsp, 40
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsKeyStub1End
padsKeyStub1End:

# Raw input: GetRawInputData(handle, command, data, size, headerSize).
        .globl padsKeyStub2
padsKeyStub2:
        push rbx
        push rsi
        push rdi
        sub rsp, 48
        mov ebx, edx
        mov rdi, r8
        mov rsi, [rip + 9f]
        mov rax, [rsp + 112]
        mov [rsp + 32], rax
        call [rsi]
        mov [rsp + 40], eax
        cmp ebx, 0x10000003
        jne 1f
        test rdi, rdi
        jz 1f
        cmp eax, -1
        je 1f
        cmp eax, 40
        jb 1f
        cmp dword ptr [rdi], 1
        jne 1f
        test word ptr [rdi + 26], 1
        jnz 1f
        movzx ebx, word ptr [rdi + 30]
        cmp ebx, 255
        ja 1f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 1f
        mov ecx, ebx
        shr ecx, 3
        movzx eax, byte ptr [rdx + 16 + rcx]
        mov ecx, ebx
        and ecx, 7
        bt eax, ecx
        jnc 1f
        mov word ptr [rdi + 30], 0xFF
        mov word ptr [rdi + 24], 0
1:      mov eax, [rsp + 40]
        add rsp, 48
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsKeyStub2End
padsKeyStub2End:

# GameInput GetKeyState(reading, count, states): 12-byte entries, the
# virtual key at +8; kept keys are left out, the order stays.
        .globl padsKeyStub3
padsKeyStub3:
        push rbx
        push rsi
        push rdi
        push r12
        push r13
        sub rsp, 3104
        mov rsi, [rip + 9f]
        mov rbx, rcx
        mov r12d, edx
        mov r13, r8
        test r8, r8
        jz 5f
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 5f
        mov rcx, rbx
        mov edx, 256
        lea r8, [rsp + 32]
        call [rsi]
        cmp eax, 256
        jbe 2f
        mov eax, 256
2:      mov rdx, [rsi + 8]
        xor ecx, ecx
        xor edi, edi
        lea r9, [rsp + 32]
3:      cmp ecx, eax
        jae 4f
        cmp edi, r12d
        jae 4f
        movzx r10d, byte ptr [r9 + 8]
        mov r11d, r10d
        shr r11d, 3
        movzx r11d, byte ptr [rdx + 16 + r11]
        and r10d, 7
        bt r11d, r10d
        jc 6f
        mov r10, [r9]
        mov [r13], r10
        mov r10d, [r9 + 8]
        mov [r13 + 8], r10d
        add r13, 12
        inc edi
6:      add r9, 12
        inc ecx
        jmp 3b
4:      mov eax, edi
        jmp 1f
5:      mov rcx, rbx
        mov edx, r12d
        mov r8, r13
        call [rsi]
1:      add rsp, 3104
        pop r13
        pop r12
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsKeyStub3End
padsKeyStub3End:

# GameInput GetKeyCount(reading): the keys not kept, counted through the
# wrapped GetKeyState kept in the record's data.
        .globl padsKeyStub4
padsKeyStub4:
        push rbx
        push rsi
        push rdi
        sub rsp, 3104
        mov rsi, [rip + 9f]
        mov rbx, rcx
        call [rsi + 16]
        mov rdx, [rsi + 8]
        cmp rax, [rdx + 8]
        jae 5f
        mov rcx, rbx
        mov edx, 256
        lea r8, [rsp + 32]
        call [rsi + 32]
        cmp eax, 256
        jbe 2f
        mov eax, 256
2:      mov rdx, [rsi + 8]
        xor ecx, ecx
        xor edi, edi
        lea r9, [rsp + 32]
3:      cmp ecx, eax
        jae 4f
        movzx r10d, byte ptr [r9 + 8]
        mov r11d, r10d
        shr r11d, 3
        movzx r11d, byte ptr [rdx + 16 + r11]
        and r10d, 7
        bt r11d, r10d
        jc 6f
        inc edi
6:      add r9, 12
        inc ecx
        jmp 3b
4:      mov eax, edi
        jmp 1f
5:      mov rcx, rbx
        call [rsi]
1:      add rsp, 3104
        pop rdi
        pop rsi
        pop rbx
        ret
        .p2align 3
9:      .quad 0
        .globl padsKeyStub4End
padsKeyStub4End:
