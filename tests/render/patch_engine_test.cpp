// The patch engine on small functions written as bytes into executable memory:
// how many bytes move, the trampoline's layout, re-based near branches, the
// refusals, and calls through the patched code.
#include <gtest/gtest.h>

#include "render/render_internal.h"

#include <cstring>
#include <initializer_list>
#include <vector>

using namespace tavlin;

namespace {

using Function = int(__cdecl*)(int);

// A page of executable memory that code is written into, byte by byte.
class CodeBlock {
public:
    CodeBlock() : base(static_cast<uint8_t*>(VirtualAlloc(nullptr, 65536, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE))) {}
    ~CodeBlock() { VirtualFree(base, 0, MEM_RELEASE); }
    CodeBlock(const CodeBlock&) = delete;
    CodeBlock& operator=(const CodeBlock&) = delete;

    uint8_t* here() const { return base + used; }
    uint8_t* emit(std::initializer_list<uint8_t> bytes)
    {
        uint8_t* start = here();
        for (uint8_t byte : bytes)
            base[used++] = byte;
        return start;
    }
    // An opcode followed by the 32-bit offset that reaches `destination`.
    uint8_t* emitRelative(std::initializer_list<uint8_t> opcode, const void* destination)
    {
        uint8_t* start = emit(opcode);
        const int32_t offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(destination) -
                                                    reinterpret_cast<uintptr_t>(here() + 4));
        std::memcpy(here(), &offset, 4);
        used += 4;
        return start;
    }
    void emitAddress(const void* address)
    {
        const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
        std::memcpy(here(), &value, 4);
        used += 4;
    }
    void align() { used = (used + 15) & ~size_t{15}; }

private:
    uint8_t* base;
    size_t used = 0;
};

int32_t offsetAt(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Where the E9 jump at `at` leads.
const uint8_t* jumpDestination(const uint8_t* at) { return at + 5 + offsetAt(at + 1); }

void* passThroughEntry = nullptr;
int __cdecl replacement(int value) { return reinterpret_cast<Function>(passThroughEntry)(value) + 1000; }
int __cdecl doubleIt(int value) { return value * 2; }
int __cdecl sixteen(int) { return 16; }

// The function "x + 1" with the hot-patch prologue: mov edi, edi; push ebp; mov ebp, esp.
uint8_t* emitPlusOne(CodeBlock& code)
{
    return code.emit({0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x83, 0xC0, 0x01, 0x5D, 0xC3});
}

struct MovedCase {
    const char* name;
    uint8_t* address;  // what patchAt is given
    uint8_t* target;   // where the code is patched (past a short jump)
    int moved;
    int original;      // the function's result for 5
    bool rebased = false;  // the moved bytes hold a re-based branch
};

// Patches `address` and checks the trampoline and the calls.
void expectPatched(const MovedCase& entry)
{
    SCOPED_TRACE(entry.name);
    std::vector<uint8_t> before(entry.target, entry.target + 16);
    ASSERT_EQ(reinterpret_cast<Function>(entry.address)(5), entry.original);

    passThroughEntry = nullptr;
    const uint8_t* freeBefore = hookMemNext;
    ASSERT_EQ(patchAt(entry.address, reinterpret_cast<const void*>(&replacement), &passThroughEntry), entry.moved);
    const auto* trampoline = static_cast<const uint8_t*>(passThroughEntry);
    ASSERT_NE(trampoline, nullptr);
    if (freeBefore) {
        EXPECT_EQ(trampoline, freeBefore);
    }
    EXPECT_EQ(hookMemNext, trampoline + entry.moved + 5);

    // The trampoline: the moved bytes, then a jump to the first byte not moved.
    if (!entry.rebased) {
        EXPECT_EQ(std::memcmp(trampoline, before.data(), static_cast<size_t>(entry.moved)), 0);
    }
    EXPECT_EQ(trampoline[entry.moved], 0xE9);
    EXPECT_EQ(jumpDestination(trampoline + entry.moved), entry.target + entry.moved);
    // The target: a jump to the replacement; the rest of the moved bytes stay.
    EXPECT_EQ(entry.target[0], 0xE9);
    EXPECT_EQ(jumpDestination(entry.target), reinterpret_cast<const uint8_t*>(&replacement));
    EXPECT_EQ(std::memcmp(entry.target + 5, before.data() + 5, static_cast<size_t>(entry.moved - 5)), 0);

    EXPECT_EQ(reinterpret_cast<Function>(entry.address)(5), entry.original + 1000);
    EXPECT_EQ(reinterpret_cast<Function>(passThroughEntry)(5), entry.original);
}

}  // namespace

TEST(PatchEngineTest, MovesTheWholeInstructionsThatCoverFiveBytes)
{
    CodeBlock code;
    std::vector<MovedCase> cases;

    uint8_t* prologue = emitPlusOne(code);
    cases.push_back({"mov edi, edi; push ebp; mov ebp, esp", prologue, prologue, 5, 6});

    code.align();
    uint8_t* immediate = code.emit({0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
    cases.push_back({"mov eax, imm32", immediate, immediate, 5, 42});

    code.align();
    void* slot = code.here();
    code.emitAddress(reinterpret_cast<const void*>(&doubleIt));
    uint8_t* thunk = code.emit({0xFF, 0x25});
    code.emitAddress(slot);
    code.emit({0x90, 0x90});
    cases.push_back({"jmp [abs32] thunk", thunk, thunk, 6, 10});

    // lea ecx, [esp+4]; and esp, -16; push [ecx-4]; push ebp; mov ebp, esp; push ecx;
    // mov eax, [ecx]; add eax, 7; pop ecx; pop ebp; lea esp, [ecx-4]; ret
    code.align();
    uint8_t* realigned = code.emit({0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0, 0xFF, 0x71, 0xFC, 0x55, 0x89, 0xE5, 0x51,
                                    0x8B, 0x01, 0x83, 0xC0, 0x07, 0x59, 0x5D, 0x8D, 0x61, 0xFC, 0xC3});
    cases.push_back({"stack realignment", realigned, realigned, 7, 12});

    code.align();
    uint8_t* shortJump = code.emit({0xEB, 0x05, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC});
    uint8_t* afterJump = emitPlusOne(code);
    ASSERT_EQ(afterJump, shortJump + 7);
    cases.push_back({"EB 05 is followed", shortJump, afterJump, 5, 6});

    for (const MovedCase& entry : cases)
        expectPatched(entry);
    // The short jump itself is left as it was.
    EXPECT_EQ(shortJump[0], 0xEB);
    EXPECT_EQ(shortJump[1], 0x05);
}

TEST(PatchEngineTest, RebasedNearBranchesStillReachTheirTargets)
{
    CodeBlock code;
    std::vector<MovedCase> cases;

    // call sixteen; add eax, 1; ret
    uint8_t* call = code.emitRelative({0xE8}, reinterpret_cast<const void*>(&sixteen));
    code.emit({0x83, 0xC0, 0x01, 0xC3});
    cases.push_back({"call rel32", call, call, 5, 17, true});

    // jmp doubleIt
    code.align();
    uint8_t* jump = code.emitRelative({0xE9}, reinterpret_cast<const void*>(&doubleIt));
    cases.push_back({"jmp rel32", jump, jump, 5, 10, true});

    // xor eax, eax; je elsewhere (taken); mov eax, 1; ret
    code.align();
    uint8_t* elsewhere = code.emit({0xB8, 0x37, 0x00, 0x00, 0x00, 0xC3});
    code.align();
    uint8_t* conditional = code.emit({0x31, 0xC0});
    code.emitRelative({0x0F, 0x84}, elsewhere);
    code.emit({0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3});
    cases.push_back({"xor; je rel32", conditional, conditional, 8, 55, true});

    for (const MovedCase& entry : cases)
        expectPatched(entry);
}

TEST(PatchEngineTest, RefusedStretchesChangeNothing)
{
    CodeBlock code;
    // A first patch, so that the trampoline block exists.
    uint8_t* first = emitPlusOne(code);
    void* firstEntry = nullptr;
    ASSERT_EQ(patchAt(first, reinterpret_cast<const void*>(&replacement), &firstEntry), 5);

    struct RefusedCase {
        const char* name;
        std::initializer_list<uint8_t> bytes;
    };
    const RefusedCase cases[] = {
        {"short je", {0x74, 0x03, 0x90, 0x90, 0x90, 0xC3, 0x90, 0x90}},
        {"short jne after push", {0x55, 0x75, 0x03, 0x90, 0x90, 0x90, 0xC3, 0x90}},
        {"prefixed short jcc", {0x55, 0x3E, 0x74, 0x02, 0x90, 0x90, 0xC3, 0x90}},
        {"loop", {0x90, 0x90, 0xE2, 0xFE, 0x90, 0xC3, 0x90, 0x90}},
        {"jecxz", {0x55, 0xE3, 0x01, 0x90, 0x90, 0xC3, 0x90, 0x90}},
        {"short jump at the short jump's destination", {0xEB, 0x00, 0xEB, 0xFE, 0x90, 0x90, 0x90, 0x90}},
        {"short jump after a prologue", {0x8B, 0xFF, 0x55, 0xEB, 0x00, 0x90, 0xC3, 0x90}},
        {"16-bit call", {0x90, 0x66, 0xE8, 0x00, 0x00, 0x90, 0xC3, 0x90}},
        {"undecodable bytes", {0x55, 0x0F, 0x04, 0x90, 0x90, 0xC3, 0x90, 0x90}},
        {"3DNow!", {0x0F, 0x0F, 0xC1, 0x9E, 0x90, 0xC3, 0x90, 0x90}},
    };
    for (const RefusedCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        code.align();
        uint8_t* target = code.emit(entry.bytes);
        const std::vector<uint8_t> before(target, target + entry.bytes.size());
        uint8_t* freeBefore = hookMemNext;
        const std::vector<uint8_t> freeBytes(freeBefore, freeBefore + 32);
        void* passEntry = reinterpret_cast<void*>(0x1234);

        EXPECT_EQ(patchAt(target, reinterpret_cast<const void*>(&replacement), &passEntry), 0);
        EXPECT_EQ(std::memcmp(target, before.data(), before.size()), 0);
        EXPECT_EQ(passEntry, reinterpret_cast<void*>(0x1234));
        EXPECT_EQ(hookMemNext, freeBefore);
        EXPECT_EQ(std::memcmp(freeBefore, freeBytes.data(), freeBytes.size()), 0);
    }
}

TEST(PatchEngineTest, RefusesATrampolineThatWouldNotFit)
{
    CodeBlock code;
    std::vector<void*> entries(HOOK_MEMORY_SIZE / 10 + 1);
    size_t patched = 0;
    for (;;) {
        code.align();
        uint8_t* target = code.emit({0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
        const size_t freeBefore = hookMem ? static_cast<size_t>(hookMemNext - hookMem) : 0;
        if (patchAt(target, reinterpret_cast<const void*>(&replacement), &entries[patched]) == 0) {
            // Refused exactly when ten more bytes do not fit, and left as it was.
            EXPECT_GT(freeBefore + 10, HOOK_MEMORY_SIZE);
            EXPECT_EQ(static_cast<size_t>(hookMemNext - hookMem), freeBefore);
            EXPECT_EQ(target[0], 0xB8);
            EXPECT_EQ(reinterpret_cast<Function>(target)(0), 42);
            break;
        }
        ++patched;
        ASSERT_LT(patched, entries.size());
    }
    EXPECT_GE(patched, 400u);
    // The last trampoline that fitted still works.
    passThroughEntry = entries[patched - 1];
    EXPECT_EQ(reinterpret_cast<Function>(passThroughEntry)(0), 42);
}
