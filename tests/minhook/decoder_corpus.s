# Encodings the length decoder is checked against (lengths come from objdump).
        .intel_syntax noprefix
        .text
        .globl corpus_start
corpus_start:

# ALU group: every operand form and immediate size
        .irp op, add, or, adc, sbb, and, sub, xor, cmp
        \op eax, ecx
        \op rax, r9
        \op r10d, DWORD PTR [rsp+8]
        \op QWORD PTR [rbp-0x10], rdx
        \op BYTE PTR [rax+rcx*4+0x12345], 0x7f
        \op DWORD PTR [r12], 0x12345678
        \op QWORD PTR [r13+0x80], -1
        \op WORD PTR [rip+0x1000], 0x1234
        \op DWORD PTR [rip-0x20], 7
        \op al, 5
        \op eax, 0x11223344
        \op ax, 0x1234
        \op rax, -0x1000
        \op r11b, BYTE PTR [rsi+rdi*1]
        .endr

# Every register as base, destination and operand
        .irp reg, rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15
        movabs \reg, 0x1122334455667788
        mov \reg, QWORD PTR [rip+0x12345678]
        lea \reg, [rip-0x100]
        mov QWORD PTR [\reg+0x10], 0x7fffffff
        mov \reg, QWORD PTR [\reg]
        push \reg
        pop \reg
        .endr
        .irp reg, eax, ecx, r8d, r15d
        mov \reg, 0x12345678
        mov \reg, DWORD PTR [rax+r9*8-0x80]
        .endr
        .irp reg, al, cl, sil, r9b
        mov \reg, 0x12
        .endr
        .irp reg, ax, r10w
        mov \reg, 0x1234
        .endr
        mov BYTE PTR [rsp+0x40], 1
        mov WORD PTR [rsp+0x40], 0x2222
        mov DWORD PTR [rsp+0x400], 0x33333333
        mov QWORD PTR [rbp+r12*2+0x7f], -2
        movabs eax, ds:0x1122334455667788
        movabs ds:0x1122334455667788, rax
        movabs al, ds:0x1122334455667788
        mov rax, QWORD PTR fs:0x30
        mov rax, QWORD PTR gs:0x60
        mov eax, DWORD PTR gs:[rax]
        addr32 mov eax, DWORD PTR [ecx]
        addr32 lea eax, [ebx+esi*2+0x10]
        mov r8w, ax
        movzx r8d, BYTE PTR [r9+r10*8-0x80]
        movzx eax, WORD PTR [rcx]
        movsx rax, BYTE PTR [rdx+1]
        movsx eax, cx
        movsxd rax, DWORD PTR [rcx+0x10]
        movsxd rdx, r9d
        lea rsp, [rsp+0]
        lea rax, [rip+0]
        lea r8, [rbp+rcx*4+0x12345678]
        lea rcx, [0x1000]
        lea rcx, [rax*8+0x10]

# Prologue and epilogue shapes
        mov QWORD PTR [rsp+8], rbx
        mov QWORD PTR [rsp+0x10], rbp
        mov QWORD PTR [rsp+0x18], rsi
        mov DWORD PTR [rsp+0x20], r9d
        sub rsp, 0x28
        sub rsp, 0x1000
        add rsp, 0x28
        cmp DWORD PTR [rcx+0x10], 0
        cmp BYTE PTR [rip+0x100], 0
        test ecx, ecx
        test rdx, rdx
        test al, 1
        test eax, 0x100
        test BYTE PTR [rcx+8], 4
        test DWORD PTR [rip+0x40], 0x80000000
        test QWORD PTR [rax], r11
        push 0x12
        push 0x12345678
        push QWORD PTR [rip+0x10]
        pop QWORD PTR [rax+8]
        imul eax, ecx, 0x10
        imul eax, DWORD PTR [rbx], 0x12345
        imul r9, QWORD PTR [rip+0x10], -3
        imul rax, rcx
        enter 0x20, 0
        leave
        ret
        ret 0x10
        int3
        int 0x2e
        nop
        xchg ax, ax
        pause

# Group 2/3/4/5 and shifts
        .irp op, rol, ror, rcl, rcr, shl, shr, sar
        \op eax, 1
        \op QWORD PTR [rsp+0x20], cl
        \op r9d, 5
        \op BYTE PTR [rip+0x10], 3
        .endr
        .irp op, not, neg, mul, imul, div, idiv
        \op ecx
        \op QWORD PTR [rax+rbx*2]
        \op BYTE PTR [rip+0x30]
        .endr
        test BYTE PTR [rsp+1], 0x80
        test WORD PTR [rsp+1], 0x8000
        inc eax
        dec QWORD PTR [rip+0x44]
        inc BYTE PTR [rcx]
        call rax
        call QWORD PTR [rip+0x1234]
        call QWORD PTR [r11]
        call QWORD PTR [rax+rcx*8+0x18]
        jmp rdx
        jmp QWORD PTR [rip+0x0]
        jmp QWORD PTR [rax+8]

# Two-byte map
        cmove eax, ecx
        cmovne rax, QWORD PTR [rdx+8]
        cmovl r8, QWORD PTR [rip+0x80]
        sete al
        setg BYTE PTR [rsp+0x10]
        bt eax, 3
        bts QWORD PTR [rcx], 63
        btr eax, edx
        btc DWORD PTR [rip+0x10], 1
        bsf eax, ecx
        bsr rax, QWORD PTR [rdx]
        shld eax, ecx, 4
        shld rax, rdx, cl
        shrd QWORD PTR [rsp], rbx, 60
        xchg rax, rcx
        xchg QWORD PTR [rsp], rdi
        cmpxchg DWORD PTR [rcx], edx
        lock cmpxchg QWORD PTR [rcx], rdx
        lock xadd DWORD PTR [rax], ecx
        lock add DWORD PTR [rax], 1
        lock inc QWORD PTR [rip+0x100]
        lock or BYTE PTR [rdi+0x7f], 0x40
        cmpxchg16b XMMWORD PTR [rsi]
        cmpxchg8b QWORD PTR [rsi]
        bswap eax
        bswap r12
        cpuid
        rdtsc
        rdtscp
        syscall
        ud2
        endbr64
        nop DWORD PTR [rax]
        nop DWORD PTR [rax+0]
        nop DWORD PTR [rax+rax*1+0]
        nop WORD PTR [rax+rax*1+0]
        prefetcht0 BYTE PTR [rax]
        prefetchnta BYTE PTR [rip+0x40]
        prefetchw BYTE PTR [rcx]
        lfence
        mfence
        sfence
        clflush BYTE PTR [rdi]
        fxsave [rsp]
        xsave [rsp]
        stmxcsr DWORD PTR [rsp+4]
        ldmxcsr DWORD PTR [rip+0x8]
        popcnt eax, ecx
        lzcnt rax, QWORD PTR [rbx]
        tzcnt r9d, DWORD PTR [rip+0x10]
        rdrand eax
        movnti QWORD PTR [rax], rcx
        xend
        xabort 5
        push fs
        pop gs
        .byte 0x66, 0x2e, 0x0f, 0x1f, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00
        .byte 0x66, 0x66, 0x2e, 0x0f, 0x1f, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00
        .byte 0x0f, 0x1f, 0x44, 0x00, 0x00

# One-byte odds and ends
        cqo
        cdq
        cdqe
        cwde
        cwd
        sahf
        lahf
        stc
        clc
        cmc
        cld
        std
        hlt
        cli
        sti
        xlat BYTE PTR [rbx]
        in al, 0x60
        in eax, dx
        out 0x80, al
        out dx, eax
        movsb
        movsq
        rep movsb
        rep stosq
        repne scasb
        repe cmpsb
        lodsq
        stosd
        insb
        outsd
        iretq
        retfq
        pushfq
        popfq
        fs mov eax, DWORD PTR [rcx]
        cs nop
        ds mov al, BYTE PTR [rax]

# SSE, 0F 38 and 0F 3A maps
        movaps xmm0, xmm1
        movups xmm8, XMMWORD PTR [rax]
        movss xmm0, DWORD PTR [rip+0x100]
        movsd QWORD PTR [rsp+8], xmm7
        movsd xmm15, QWORD PTR [r14+r15*8+0x1000]
        movdqa xmm1, XMMWORD PTR [rip+0x200]
        movdqu XMMWORD PTR [rdx], xmm2
        pxor xmm0, xmm0
        pshufd xmm0, xmm1, 0x1b
        pshufd xmm9, XMMWORD PTR [rip+0x10], 0x44
        psrlw xmm3, 2
        psrad xmm3, 5
        psrldq xmm4, 8
        psllq xmm12, 1
        cmpps xmm0, xmm1, 1
        cmpsd xmm0, QWORD PTR [rip+0x20], 2
        shufps xmm0, xmm1, 0xe4
        pinsrw xmm0, eax, 3
        pextrw eax, xmm0, 7
        cvtsi2sd xmm0, rax
        cvttsd2si rax, xmm1
        cvtss2sd xmm2, DWORD PTR [rsp+0x10]
        movq xmm0, rax
        movq rcx, xmm15
        movd xmm1, DWORD PTR [rcx]
        ucomiss xmm0, DWORD PTR [rip+0x50]
        comisd xmm1, xmm2
        sqrtps xmm0, xmm1
        andps xmm0, XMMWORD PTR [rip+0x40]
        pshufb xmm0, xmm1
        pshufb xmm0, XMMWORD PTR [rip+0x30]
        ptest xmm0, xmm1
        pmovzxbw xmm0, QWORD PTR [rax]
        crc32 eax, BYTE PTR [rcx]
        crc32 rax, QWORD PTR [rcx+8]
        movbe eax, DWORD PTR [rdx]
        aesenc xmm0, xmm1
        aesdeclast xmm2, XMMWORD PTR [rip+0x10]
        pblendw xmm0, xmm1, 0xaa
        roundss xmm0, DWORD PTR [rip+0x8], 4
        pextrd eax, xmm1, 2
        pinsrq xmm2, rax, 1
        palignr xmm0, xmm1, 8
        pclmulqdq xmm0, xmm1, 0x11
        aeskeygenassist xmm0, xmm1, 1
        pcmpistri xmm0, XMMWORD PTR [r8+0x10], 0x0c
        sha1rnds4 xmm0, xmm1, 2
        sha256rnds2 xmm0, xmm1, xmm0
        emms
        movq mm0, QWORD PTR [rax]
        paddd mm1, mm2
        pfadd mm0, mm1
        pfmul mm2, QWORD PTR [rax]

# VEX (2- and 3-byte), including RIP-relative forms
        vmovss xmm0, DWORD PTR [rip+0x100]
        vmovss DWORD PTR [rip+0x100], xmm1
        vmovsd xmm0, QWORD PTR [rax+8]
        vmovups ymm0, YMMWORD PTR [rcx]
        vmovups ymm8, YMMWORD PTR [r9+r10*2]
        vmovaps ymm1, ymm12
        vmovdqu ymm0, YMMWORD PTR [rip+0x12345]
        vaddps ymm0, ymm1, ymm2
        vaddps ymm0, ymm1, YMMWORD PTR [r9]
        vaddsd xmm13, xmm14, xmm15
        vmulps xmm0, xmm1, XMMWORD PTR [rsp+0x80]
        vxorps xmm0, xmm0, xmm0
        vpxor ymm0, ymm0, ymm0
        vpshufd ymm0, ymm1, 0x1b
        vpshufd xmm9, XMMWORD PTR [rip+0x10], 0x44
        vpsrldq xmm0, xmm1, 4
        vpsrlw ymm2, ymm3, 3
        vcmpps ymm0, ymm1, ymm2, 0x1e
        vpinsrw xmm0, xmm0, eax, 1
        vpextrw eax, xmm1, 2
        vshufps xmm0, xmm1, xmm2, 0x4e
        vpermq ymm0, ymm1, 0xd8
        vperm2f128 ymm0, ymm1, ymm2, 0x20
        vblendps ymm0, ymm1, YMMWORD PTR [rip+0x20], 0x0f
        vextracti128 xmm0, ymm1, 1
        vinsertf128 ymm0, ymm1, XMMWORD PTR [rax], 1
        vroundps ymm0, YMMWORD PTR [rdx+0x40], 9
        vfmadd231ps ymm0, ymm1, ymm2
        vfmadd213sd xmm0, xmm1, QWORD PTR [rip+0x40]
        vpbroadcastd ymm0, DWORD PTR [rax]
        vpshufb ymm0, ymm1, YMMWORD PTR [rip+0x80]
        vgatherdps ymm0, DWORD PTR [rax+ymm1*4], ymm2
        vpgatherqq ymm0, QWORD PTR [rsp+ymm9*8+0x10], ymm3
        vcvtsi2sd xmm0, xmm0, rax
        vcvttss2si r9, xmm1
        vmovq xmm0, rax
        vmovd eax, xmm3
        vptest ymm0, ymm1
        vzeroupper
        vzeroall
        vbroadcastss ymm0, DWORD PTR [rip+0x10]
        vpmaskmovd ymm0, ymm1, YMMWORD PTR [rdi]
        vldmxcsr DWORD PTR [rsp]
        andn eax, ecx, edx
        andn r8, r9, QWORD PTR [rip+0x10]
        bextr eax, DWORD PTR [rcx], edx
        shlx rax, rbx, rcx
        sarx eax, DWORD PTR [rsp+4], ecx
        pdep rax, rcx, rdx
        mulx r8, r9, r10
        rorx eax, ecx, 7
        rorx r11, QWORD PTR [rip+0x20], 63
        blsr eax, ecx
        kmovw k1, k2
        kmovq k1, QWORD PTR [rax]
        kandw k1, k2, k3
        kshiftlw k1, k2, 3

# EVEX
        vaddps zmm0, zmm1, zmm2
        vaddps zmm0{k1}{z}, zmm1, ZMMWORD PTR [rax+0x40]
        vmovdqu64 zmm0, ZMMWORD PTR [rip+0x100]
        vmovdqu32 ZMMWORD PTR [rsp+0x1000], zmm31
        vpternlogd zmm0, zmm1, zmm2, 0xff
        vpshufd zmm0, zmm1, 0x1b
        vpsrld zmm0, zmm1, 4
        vpbroadcastd zmm0, eax
        vaddps xmm16, xmm17, DWORD PTR [rax]{1to4}
        vcmpps k1, zmm0, zmm1, 2
        vpermt2d zmm0, zmm1, zmm2

# XOP
        vpcmov xmm0, xmm1, xmm2, xmm3
        vprotd xmm0, xmm1, 5
        vprotd xmm0, xmm1, xmm2
        vpcomb xmm0, xmm1, XMMWORD PTR [rip+0x10], 3
        vfrczps xmm0, xmm1
        bextr eax, ecx, 0x1234

# x87
        fld DWORD PTR [rsp+4]
        fld QWORD PTR [rip+0x10]
        fld TBYTE PTR [rax]
        fld st(1)
        fstp QWORD PTR [rsp+8]
        fstp st(0)
        fild DWORD PTR [rcx]
        fild QWORD PTR [rcx]
        fistp WORD PTR [rdx]
        fisttp QWORD PTR [rdx]
        fadd st, st(1)
        fadd st(2), st
        faddp st(1), st
        fadd DWORD PTR [rip+0x40]
        fmul QWORD PTR [rax+rbx*8]
        fdivr st, st(3)
        fsub DWORD PTR [rsp]
        fxch st(1)
        fcomip st, st(1)
        fucomi st, st(2)
        fcom QWORD PTR [rax]
        fsqrt
        fsin
        fchs
        fabs
        fldz
        fld1
        fldpi
        fnstsw ax
        fnstcw WORD PTR [rsp]
        fldcw WORD PTR [rsp]
        fnstenv [rsp]
        fnsave [rsp]
        frstor [rsp]
        fcmovb st, st(1)
        ffree st(7)
        fninit
        fwait

# Branches: rel8 and rel32 of every kind, backwards and forwards
1:
        jmp 1b
        je 1b
        jne 2f
        jo 1b
        jno 1b
        jb 2f
        jae 1b
        jbe 1b
        ja 2f
        js 1b
        jns 2f
        jp 1b
        jnp 1b
        jl 2f
        jge 1b
        jle 1b
        jg 2f
        loop 1b
        loope 1b
        loopne 2f
        jrcxz 1b
        jecxz 2f
        call 1b
        call 2f
2:
        jmp 3f
        je 3f
        jl 3f
        js 3f
        .byte 0xe9
        .long 0x100
        .byte 0xe9
        .long -0x100
        .byte 0x0f, 0x88
        .long 0x20
        .byte 0x0f, 0x84
        .long -0x80
        .byte 0x0f, 0x8f
        .long 0x7fffffff
        .byte 0xeb, 0x80
        .byte 0x78, 0x7f
        .byte 0xe8
        .long -5
        xbegin 2b
        .rept 14
        .byte 0x66, 0x2e, 0x0f, 0x1f, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00
        .endr
3:
        jmp 2b
        jg 2b
        call 2b
        .byte 0xcc
        .globl corpus_end
corpus_end:
