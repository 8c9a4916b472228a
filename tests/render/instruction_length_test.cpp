// The instruction length decoder: a table of byte cases in 32-bit and 64-bit
// mode, and the outside oracle of objdump's lengths. Every case is also decoded
// with its last byte just before a PAGE_NOACCESS page, so a read past the
// instruction faults.
#include <gtest/gtest.h>

#include "render/render_internal.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tavlin;

namespace {

std::vector<uint8_t> parseHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Two pages, the second PAGE_NOACCESS: bytes placed at `end()` - n end at the guard.
class GuardedPage {
public:
    GuardedPage()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        pageSize = info.dwPageSize;
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, pageSize * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base + pageSize, pageSize, PAGE_NOACCESS, &old);
    }
    ~GuardedPage() { VirtualFree(base, 0, MEM_RELEASE); }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    const uint8_t* place(const std::vector<uint8_t>& bytes, size_t count)
    {
        uint8_t* at = base + pageSize - count;
        std::memcpy(at, bytes.data(), count);
        return at;
    }

private:
    uint8_t* base = nullptr;
    DWORD pageSize = 0;
};

// A read past an instruction at the guard page ends the program at once with
// the case named, instead of leaving it to the system's crash handling.
const char* currentCase = "";
LONG CALLBACK reportGuardFault(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "fault: the decoder read past the instruction of %s\n", currentCase);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 4);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Decodes `bytes` in `mode` from an ordinary buffer and again ending at the
// guard page (only the bytes the expected length covers, or all of them when
// refused); both must give `expected`.
void expectLength(GuardedPage& guard, const std::vector<uint8_t>& bytes, int mode, int expected,
                  const std::string& label)
{
    std::vector<uint8_t> padded(bytes);
    padded.resize(bytes.size() + 16, 0xCC);
    EXPECT_EQ(getInstructionLength(padded.data(), mode), expected) << label << " (mode " << mode << ")";
    const size_t count = expected > 0 ? static_cast<size_t>(expected) : bytes.size();
    ASSERT_LE(count, bytes.size()) << label << ": the case needs more bytes";
    currentCase = label.c_str();
    PVOID handler = AddVectoredExceptionHandler(1, reportGuardFault);
    const int length = getInstructionLength(guard.place(bytes, count), mode);
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(length, expected)
        << label << " (mode " << mode << ", at the guard page)";
}

struct DecoderCase {
    const char* bytes;
    int length32;
    int length64;
};

const DecoderCase decoderCases[] = {
    // Prologues and simple forms.
    {"8B FF", 2, 2},
    {"55", 1, 1},
    {"8B EC", 2, 2},
    {"E9 78 56 34 12", 5, 5},
    {"6A 00", 2, 2},
    {"C8 10 00 01", 4, 4},
    {"C2 08 00", 3, 3},
    // Operand size.
    {"66 B8 34 12", 4, 4},
    {"66 05 34 12", 4, 4},
    {"66 0F 84 34 12", 5, 5},
    {"0F 84 78 56 34 12", 6, 6},
    {"66 E8 34 12", 4, 4},
    {"F7 C0 78 56 34 12", 6, 6},
    {"66 F7 C0 34 12", 5, 5},
    // ModRM, SIB and displacements.
    {"8B 44 24 08", 4, 4},
    {"8B 04 25 78 56 34 12", 7, 7},
    {"8B 05 78 56 34 12", 6, 6},
    {"8B 80 78 56 34 12", 6, 6},
    {"8B 84 88 78 56 34 12", 7, 7},
    {"C7 05 78 56 34 12 44 33 22 11", 10, 10},
    {"66 C7 05 78 56 34 12 22 11", 9, 9},
    // 16-bit addresses (32-bit addresses under 67 in 64-bit mode).
    {"67 8B 46 00", 4, 4},
    {"67 8B 06 34 12", 5, 3},
    {"67 8B 80 34 12 00 00", 5, 7},
    {"67 A1 34 12 00 00", 4, 6},
    {"A1 78 56 34 12 00 00 00 00", 5, 9},
    // Mandatory prefixes and the three-byte maps.
    {"F3 0F E6 C0", 4, 4},
    {"66 0F E6 C0", 4, 4},
    {"0F E6 C0", -1, -1},
    {"66 0F 3A 0F C1 08", 6, 6},
    {"0F 3A 0F C1 08", 5, 5},
    {"0F 3A 0E C1 08", -1, -1},
    {"66 0F 38 17 C1", 5, 5},
    {"0F 38 17 C1", -1, -1},
    {"F2 0F 38 F0 C1", 5, 5},
    {"0F 38 F0 01", -1, -1},
    // Refused forms: 3DNow!, fences, system and undefined group members.
    {"0F 0F C1 9E", -1, -1},
    {"0F AE 20", -1, -1},
    {"0F AE E8", -1, -1},
    {"0F AE F0", -1, -1},
    {"0F AE F8", 3, 3},
    {"0F AE 38", 3, 3},
    {"0F 01 D0", -1, -1},
    {"0F 01 C8", 3, 3},
    {"0F 01 F8", -1, 3},
    {"0F 20 C0", 3, 3},
    {"0F 20 00", -1, -1},
    {"F6 C0 01", 3, 3},
    {"F6 C8", -1, -1},
    {"FF 35 78 56 34 12", 6, 6},
    {"FF F8", -1, -1},
    {"8F C0", 2, 2},
    {"8F C8", -1, -1},
    {"FE C0", 2, 2},
    {"FE D0", -1, -1},
    // x87.
    {"D9 08", -1, -1},
    {"D9 00", 2, 2},
    {"DB E3", 2, 2},
    {"DB E0", -1, -1},
    {"DD 2D 78 56 34 12", -1, -1},
    {"DD 05 78 56 34 12", 6, 6},
    // Forms that depend on the mode: REX, VEX bytes, far pointers.
    {"48 B8 01 02 03 04 05 06 07 08", 1, 10},
    {"48 05 78 56 34 12", 1, 6},
    {"06", 1, -1},
    {"9A 78 56 34 12 10 00", 7, -1},
    {"C4 00", 2, -1},
    {"62 01", 2, -1},
    {"41 50", 1, 2},
    // Prefix count: fourteen prefixes and an opcode are accepted, fifteen prefixes are not.
    {"2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 90", 15, 15},
    {"2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E 2E", -1, -1},
    {"26 26 26 26 26 26 26 26 26 26 26 26 26 0F 0B", 15, 15},
    {"26 26 26 26 26 26 26 26 26 26 26 26 26 26 0F", -1, -1},
};

}  // namespace

TEST(InstructionLengthTest, DecodesTheTableInBothModes)
{
    GuardedPage guard;
    for (const DecoderCase& entry : decoderCases) {
        const std::vector<uint8_t> bytes = parseHex(entry.bytes);
        expectLength(guard, bytes, 0, entry.length32, entry.bytes);
        expectLength(guard, bytes, 64, entry.length64, entry.bytes);
    }
    EXPECT_EQ(getInstructionLength(nullptr, 0), -1);
}

// Lengths from the cross toolchain's disassembler for the code at the system
// DLLs' exports and for assembled x87, SSE, 16-bit-address and prefix forms.
TEST(InstructionLengthTest, AgreesWithTheDisassemblerOracle)
{
    std::ifstream fixture(TAVLIN_INSTRUCTION_FIXTURE);
    ASSERT_TRUE(fixture.is_open()) << TAVLIN_INSTRUCTION_FIXTURE;
    GuardedPage guard;
    std::string line;
    int lineNumber = 0, checked = 0, refused = 0;
    while (std::getline(fixture, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string hex, mark;
        int length = 0;
        fields >> hex >> length >> mark;
        const std::vector<uint8_t> bytes = parseHex(hex);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(length)) << "fixture line " << lineNumber;
        const bool isRefused = mark == "refused";
        expectLength(guard, bytes, 0, isRefused ? -1 : length, "line " + std::to_string(lineNumber) + ": " + line);
        ++checked;
        refused += isRefused;
    }
    // The fixture holds both kinds of lines.
    EXPECT_GT(checked - refused, 100);
    EXPECT_GT(refused, 0);
}
