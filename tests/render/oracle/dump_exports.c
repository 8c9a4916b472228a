/* Prints, for every named export of the given DLLs that lies in executable
 * memory, the first bytes of its code: "dll name hexbytes" per line. The
 * window is 64 bytes, cut short where readable memory ends; where the code
 * really stops (the first ret or jmp) is found later by the disassembler.
 * Forwarded exports are skipped. Build: i686-w64-mingw32-gcc -static. */
#include <windows.h>
#include <stdio.h>

#define WINDOW 64

static int readableBytes(const BYTE* address)
{
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(address, &info, sizeof info) || info.State != MEM_COMMIT)
        return 0;
    if (!(info.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)))
        return 0;
    SIZE_T left = (SIZE_T)((const BYTE*)info.BaseAddress + info.RegionSize - address);
    return left < WINDOW ? (int)left : WINDOW;
}

static void dumpLibrary(const char* name)
{
    HMODULE module = LoadLibraryA(name);
    if (!module) {
        fprintf(stderr, "cannot load %s\n", name);
        return;
    }
    const BYTE* base = (const BYTE*)module;
    const IMAGE_NT_HEADERS* headers = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY* directory = &headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!directory->VirtualAddress)
        return;
    const IMAGE_EXPORT_DIRECTORY* exports = (const IMAGE_EXPORT_DIRECTORY*)(base + directory->VirtualAddress);
    const DWORD* functions = (const DWORD*)(base + exports->AddressOfFunctions);
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    const WORD* ordinals = (const WORD*)(base + exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        DWORD rva = functions[ordinals[i]];
        if (rva >= directory->VirtualAddress && rva < directory->VirtualAddress + directory->Size)
            continue;
        const BYTE* code = base + rva;
        int count = readableBytes(code);
        if (!count)
            continue;
        printf("%s %s ", name, (const char*)(base + names[i]));
        for (int b = 0; b < count; ++b)
            printf("%02x", code[b]);
        printf("\n");
    }
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        dumpLibrary(argv[i]);
    return 0;
}
