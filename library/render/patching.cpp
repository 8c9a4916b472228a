// Function patching: each patched system function starts with a jump to the
// library's replacement, and a trampoline in `hookMem` runs the moved first
// instructions and jumps back into the function.
//
// Sections:
//   1. State: hookMem, the pass-through entries, the table of patched functions
//   2. The patch engine (patchAt)
//   3. Installing the patches
#include "render_internal.h"

#include "core/core_internal.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tavlin {

// ---- 1. State -----------------------------------------------------------------

uint8_t* hookMem = nullptr;
uint8_t* hookMemNext = nullptr;
PassThroughTable passThrough{};
PassThroughTable unpatchedExports{};

namespace {

bool apiHooksInstalled = false;

template <typename Function>
void** slot(Function& member)
{
    return reinterpret_cast<void**>(&member);
}

}  // namespace

#define TAVLIN_PATCHED(library, name, replacement) \
    {library, L"" #name, reinterpret_cast<const void*>(&replacement), slot(passThrough.name), slot(unpatchedExports.name), 0}

PatchedFunction patchedFunctions[PATCHED_FUNCTION_COUNT] = {
    TAVLIN_PATCHED(L"User32.dll", BeginPaint, hookedBeginPaint),
    TAVLIN_PATCHED(L"User32.dll", EndPaint, hookedEndPaint),
    TAVLIN_PATCHED(L"User32.dll", GetDC, hookedGetDC),
    TAVLIN_PATCHED(L"User32.dll", GetDCEx, hookedGetDCEx),
    TAVLIN_PATCHED(L"User32.dll", GetWindowDC, hookedGetWindowDC),
    TAVLIN_PATCHED(L"User32.dll", ReleaseDC, hookedReleaseDC),
    TAVLIN_PATCHED(L"User32.dll", SetTimer, hookedSetTimer),
    TAVLIN_PATCHED(L"User32.dll", CreateCaret, hookedCreateCaret),
    TAVLIN_PATCHED(L"User32.dll", DestroyCaret, hookedDestroyCaret),
    TAVLIN_PATCHED(L"User32.dll", ShowCaret, hookedShowCaret),
    TAVLIN_PATCHED(L"User32.dll", HideCaret, hookedHideCaret),
    TAVLIN_PATCHED(L"User32.dll", SetCaretPos, hookedSetCaretPos),
    TAVLIN_PATCHED(L"User32.dll", ScrollWindowEx, hookedScrollWindowEx),
    TAVLIN_PATCHED(L"User32.dll", SetParent, hookedSetParent),
    TAVLIN_PATCHED(L"User32.dll", SetScrollInfo, hookedSetScrollInfo),
    TAVLIN_PATCHED(L"UxTheme.dll", BeginBufferedAnimation, hookedBeginBufferedAnimation),
    TAVLIN_PATCHED(L"Opengl32.dll", wglCreateContext, hookedWglCreateContext),
    TAVLIN_PATCHED(L"Opengl32.dll", wglMakeCurrent, hookedWglMakeCurrent),
    TAVLIN_PATCHED(L"User32.dll", KillTimer, hookedKillTimer),
};

#undef TAVLIN_PATCHED

// ---- 2. The patch engine ------------------------------------------------------

namespace {

constexpr uint8_t NEAR_JUMP = 0xE9;
constexpr int JUMP_LENGTH = 5;

std::wstring hexText(const void* address)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

int32_t readInt32(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void writeInt32(uint8_t* at, int32_t value) { std::memcpy(at, &value, 4); }

// The relative offset of a jump or call whose 4-byte operand ends at `end`.
int32_t relativeOffset(const void* destination, const uint8_t* end)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(destination) - reinterpret_cast<uintptr_t>(end));
}

// How a moved instruction refers to code by a relative offset.
enum class RelativeBranch { None, Near, Refused };

// Near calls and jumps (E8, E9, 0F 80-8F) with a 32-bit offset are re-based in
// the trampoline. Short ones (EB, 70-7F, E0-E3) cannot reach back from there,
// and a 16-bit one (after 66) cuts the instruction pointer to 16 bits, so a
// copy of either would branch elsewhere: the stretch is refused.
RelativeBranch classifyBranch(const uint8_t* instruction, int length)
{
    int at = 0;
    bool operand16 = false;
    for (; at < length; ++at) {
        const uint8_t byte = instruction[at];
        if (byte == 0x66)
            operand16 = true;
        else if (!(byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E || byte == 0x64 || byte == 0x65 ||
                   byte == 0x67 || byte == 0xF0 || byte == 0xF2 || byte == 0xF3))
            break;
    }
    if (at >= length)
        return RelativeBranch::None;
    const uint8_t opcode = instruction[at];
    if (opcode == 0xEB || (opcode >= 0x70 && opcode <= 0x7F) || (opcode >= 0xE0 && opcode <= 0xE3))
        return RelativeBranch::Refused;
    const bool nearBranch =
        opcode == 0xE8 || opcode == 0xE9 || (opcode == 0x0F && at + 1 < length && (instruction[at + 1] & 0xF0) == 0x80);
    if (!nearBranch)
        return RelativeBranch::None;
    return operand16 ? RelativeBranch::Refused : RelativeBranch::Near;
}

}  // namespace

int patchAt(void* address, const void* replacement, void** entry)
{
    if (!address || !replacement || !entry)
        return 0;
    if (!hookMem) {
        hookMem = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, HOOK_MEMORY_SIZE, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
        if (!hookMem)
            return 0;
        hookMemNext = hookMem;
        debugLog(L"*hookmem: " + hexText(hookMem));
    }

    uint8_t* target = static_cast<uint8_t*>(address);
    if (target[0] == 0xEB) {
        debugLog(L"Found short relative jmp (hot patch) !!");
        target += 2 + static_cast<int8_t>(target[1]);
    }

    // Measure whole instructions until at least five bytes are covered.
    int lengths[JUMP_LENGTH];
    int count = 0, moved = 0;
    while (moved < JUMP_LENGTH) {
        const int length = getInstructionLength(target + moved, 0);
        if (length < 0)
            return 0;
        if (classifyBranch(target + moved, length) == RelativeBranch::Refused)
            return 0;
        lengths[count++] = length;
        moved += length;
    }
    if (static_cast<size_t>(hookMemNext - hookMem) + static_cast<size_t>(moved + JUMP_LENGTH) > HOOK_MEMORY_SIZE)
        return 0;

    DWORD protection = 0;
    if (!VirtualProtect(target, static_cast<SIZE_T>(moved), PAGE_EXECUTE_READWRITE, &protection))
        return 0;

    uint8_t* trampoline = hookMemNext;
    std::memcpy(trampoline, target, static_cast<size_t>(moved));
    for (int index = 0, offset = 0; index < count; offset += lengths[index++]) {
        if (classifyBranch(trampoline + offset, lengths[index]) != RelativeBranch::Near)
            continue;
        debugLog(L"Found relative call !!");
        const uint8_t* originalEnd = target + offset + lengths[index];
        const auto* destination = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(originalEnd) +
                                                                   static_cast<uintptr_t>(readInt32(originalEnd - 4)));
        debugLog(L"*origAddress: " + hexText(destination));
        uint8_t* copyEnd = trampoline + offset + lengths[index];
        writeInt32(copyEnd - 4, relativeOffset(destination, copyEnd));
    }
    trampoline[moved] = NEAR_JUMP;
    writeInt32(trampoline + moved + 1, relativeOffset(target + moved, trampoline + moved + JUMP_LENGTH));
    FlushInstructionCache(GetCurrentProcess(), trampoline, static_cast<SIZE_T>(moved + JUMP_LENGTH));
    hookMemNext += moved + JUMP_LENGTH;

    // The entry is in place before the first call can reach the replacement.
    *entry = trampoline;
    writeInt32(target + 1, relativeOffset(replacement, target + JUMP_LENGTH));
    target[0] = NEAR_JUMP;
    VirtualProtect(target, static_cast<SIZE_T>(moved), protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), target, JUMP_LENGTH);

    debugLog(L"func:    " + hexText(target));
    debugLog(L"newFunc: " + hexText(replacement));
    debugLog(L"hookMem: " + hexText(trampoline) + L" size: " + std::to_wstring(moved) + L" bytes");
    return moved;
}

// ---- 3. Installing the patches ------------------------------------------------

int installApiHook(HMODULE library, const wchar_t* name, const void* replacement, void** entry)
{
    debugLog(std::wstring(L"Hook ") + textOf(name));
    void* address = reinterpret_cast<void*>(getProcAddressWide(library, name));
    if (!address) {
        debugLog(L"Function not found.");
        return 0;
    }
    const int moved = patchAt(address, replacement, entry);
    if (moved)
        pinLibraryModule();
    return moved;
}

int installApiHooks()
{
    if (apiHooksInstalled)
        return 0;
    apiHooksInstalled = true;
    debugLog(L"Initialising API hooks...");
    const wchar_t* loadedName = nullptr;
    HMODULE library = nullptr;
    for (PatchedFunction& function : patchedFunctions) {
        // Each library is loaded once, for good: its code carries the patches.
        if (!loadedName || std::wcscmp(loadedName, function.library) != 0) {
            loadedName = function.library;
            library = LoadLibraryW(function.library);
        }
        if (!library)
            continue;
        *function.exported = reinterpret_cast<void*>(getProcAddressWide(library, function.name));
        function.movedLength = installApiHook(library, function.name, function.replacement, function.entry);
    }
    debugLog(L"Finished initialising API hooks.");
    return 0;
}

}  // namespace tavlin
