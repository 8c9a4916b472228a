# Instruction forms for the decoder's outside oracle, one instruction a line,
# in Intel syntax for the cross assembler. A line that begins with "refused:"
# is a form the decoder refuses by its tables (its length must be -1); ".byte"
# lines give forms the assembler has no mnemonic for.
# x87
fld dword ptr [eax]
fld qword ptr [ebp-8]
fld tbyte ptr [esi+ecx*2+0x100]
fstp st(1)
fxch st(2)
fadd st, st(3)
faddp st(1), st
fild word ptr [ecx]
fistp qword ptr [esp+4]
fisttp dword ptr [eax]
fnstsw ax
fnstcw word ptr [esp]
fldcw word ptr [esp+2]
fcomip st, st(1)
fucomi st, st(2)
fcmovb st, st(1)
fnclex
fninit
fld1
fldz
fnop
fsqrt
fsin
fprem1
frndint
fbld tbyte ptr [eax]
fbstp tbyte ptr [eax]
fnsave [eax]
frstor [eax]
fnstenv [eax]
fldenv [eax]
ffree st(3)
refused: ffreep st(0)
refused: fneni
refused: fndisi
refused: .byte 0xd9, 0x08
refused: .byte 0xd9, 0xd8
refused: .byte 0xdd, 0xc8
refused: .byte 0xdc, 0xd0
refused: .byte 0xdb, 0x20
# SSE to SSE4.2 and MMX
movaps xmm0, xmm1
movups xmm2, [eax]
movss xmm0, dword ptr [esp+4]
movsd xmm1, qword ptr [ebp-16]
addps xmm0, xmm1
mulsd xmm3, qword ptr [ecx+8]
cvtsi2sd xmm0, eax
cvttsd2si eax, xmm0
cvtdq2pd xmm0, xmm1
cvtpd2dq xmm0, xmm1
cvttpd2dq xmm0, xmm1
movq xmm0, xmm1
movq qword ptr [eax], xmm0
movdq2q mm0, xmm1
movq2dq xmm1, mm0
pshufd xmm0, xmm1, 0x1b
pshufb xmm0, xmm1
pshufb mm0, mm1
palignr xmm0, xmm1, 4
palignr mm0, mm1, 4
pblendw xmm0, xmm1, 3
roundsd xmm0, xmm1, 1
pextrd eax, xmm0, 1
pinsrd xmm0, dword ptr [eax+4], 2
ptest xmm0, xmm1
pmovzxbw xmm0, xmm1
pcmpgtq xmm0, xmm1
pcmpestri xmm0, xmm1, 0x0c
crc32 eax, byte ptr [ecx]
crc32 eax, ecx
crc32 eax, cx
lddqu xmm0, [eax]
psrlw xmm0, 3
psrlq mm0, 2
psrldq xmm0, 4
pslldq xmm1, 8
prefetchnta [eax]
prefetcht0 [ecx+4]
ldmxcsr [esp]
stmxcsr [esp+4]
fxsave [eax]
fxrstor [eax]
sfence
clflush [eax]
movnti [eax], ecx
maskmovq mm0, mm1
maskmovdqu xmm0, xmm1
emms
shufps xmm0, xmm1, 0x44
cmpps xmm0, xmm1, 2
pinsrw mm0, eax, 1
pextrw eax, mm0, 1
popcnt eax, ecx
tzcnt eax, ecx
movd mm0, eax
movq mm1, [eax]
pause
refused: lfence
refused: mfence
refused: movbe eax, [ecx]
refused: pfadd mm0, mm1
refused: xsave [eax]
refused: xgetbv
refused: rdtscp
refused: .byte 0x0f, 0xe6, 0xc0
# 16-bit addresses
mov eax, [bx+si]
mov eax, [bp+di+8]
mov eax, [bx+0x1234]
mov ax, [si]
lea ax, [bp-2]
addr16 mov eax, ds:0x1234
addr16 mov cl, byte ptr [di+0x7f]
# prefixes and other one-byte map forms
rep movsd
rep stosb
repne scasb
rep stosw
lock cmpxchg [ecx], edx
lock xadd dword ptr [esi+8], eax
lock add dword ptr fs:[eax], 1
mov eax, fs:[0x18]
mov eax, gs:[eax*4+0x40]
mov ax, 0x1234
push word ptr 0x1234
add ax, 0x1234
mov word ptr [eax], 0x1234
mov word ptr ds:0x12345678, 0x5678
.byte 0x66, 0x0f, 0x84, 0x34, 0x12
.byte 0x66, 0xe8, 0x34, 0x12
nop word ptr cs:[eax+eax*1+0x0]
nop dword ptr [eax+eax*1+0x0]
endbr32
enter 16, 1
ret 8
retf
iretd
int 0x2e
call 0x10:0x12345678
jmp 0x10:0x12345678
les eax, [ecx]
lds eax, [ebp+8]
bound eax, [ecx]
aam
aad 10
daa
push es
pop ds
into
imul eax, ecx, 0x12345678
imul eax, ecx, 5
test dword ptr [eax+ecx*4+8], 0x10
test byte ptr [eax], 1
not dword ptr [eax]
movzx eax, byte ptr [ecx]
movsx eax, word ptr [ecx+2]
bt eax, 3
bts [eax], ecx
shld eax, ecx, 4
shrd eax, ecx, cl
cmpxchg8b [esi]
bswap eax
cpuid
rdtsc
sysenter
ud2
cmovz eax, ecx
setz al
mov eax, cr0
mov dr7, eax
lgdt [eax]
sidt [ecx]
invlpg [eax]
monitor
sldt eax
verr ax
mov eax, dword ptr ds:0x12345678
mov dword ptr [esp+0x12345678], 0x11223344
refused: smsw eax
refused: .byte 0x8f, 0xc8
refused: .byte 0xfe, 0xd0
refused: .byte 0xff, 0xf8
refused: .byte 0x0f, 0x0a
