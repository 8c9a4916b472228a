// The x86 instruction length decoder that the patch engine uses to move whole
// instructions into a trampoline. Table-driven, one pass over the bytes of one
// instruction, no state between calls.
//
// Sections:
//   1. Length classes and the four opcode maps
//   2. The ModRM part
//   3. Groups and x87 refusals
//   4. getInstructionLength
#include "render_internal.h"

#include <array>
#include <initializer_list>

namespace tavlin {

namespace {

// ---- 1. Length classes and the four opcode maps ----------------------------

// What follows an opcode byte.
enum class Follows : uint8_t {
    // getInstructionLength answers -1 for this class, the same as for a null pointer, so callers
    // see one failure value.
    Refused,
    Nothing,
    NothingNot64,            // refused in 64-bit mode
    Immediate8,
    Immediate8Not64,
    ImmediateOperand,        // 2 bytes at operand size 16, else 4
    ImmediateFull,           // 2, 4 or 8 bytes by operand size
    Immediate16,
    Immediate16And8,         // enter
    FarPointer,              // 4 or 6 bytes; refused in 64-bit mode
    MemoryOffset,            // as wide as the address size
    ModRM,
    ModRMNot64,
    ModRMImmediate8,
    ModRMImmediate8Not64,
    ModRMImmediateOperand,
    ModRMIfOperand16,        // needs the 66 prefix
    ModRMIfMandatoryPrefix,  // needs F2, F3 (before 0F) or 66
    ModRMIfF2,               // needs F2 before 0F
    ModRMIfRegister,         // only the register form (mod 3)
    ModRMImmediate8IfOperand16,
    // For these classes the opcode alone does not settle the length or the validity: the second
    // switch in getInstructionLength looks at the ModRM byte as well.
    Group8F, GroupF6, GroupF7, GroupFE, GroupFF,
    Group0F00, Group0F01, Group0F18, Group0F71, Group0F73, Group0FAE, Group0FBA, Group0FC7,
    X87,
    Prefix,                  // segment and lock prefixes
    OperandSizePrefix,
    AddressSizePrefix,
    RepeatPrefix,            // F2, F3
    Rex,                     // 40-47: REX in 64-bit mode, else a one-byte instruction
    RexW,                    // 48-4F: REX.W in 64-bit mode, else a one-byte instruction
    Escape0F,
    Escape38,
    Escape3A,
};

// Both ends are inclusive; a single opcode is written with first equal to last.
struct Range {
    uint8_t first, last;
    Follows follows;
};

using OpcodeMap = std::array<Follows, 256>;

// Runs at compile time. Opcodes that no range names stay refused, so a gap in a table means "do
// not decode", and where ranges overlap the later one wins.
constexpr OpcodeMap makeMap(std::initializer_list<Range> ranges)
{
    // The explicit fill below keeps unlisted opcodes refused whatever order the enumerators of
    // Follows are in.
    OpcodeMap map{};
    for (auto& entry : map)
        entry = Follows::Refused;
    // The inner counter is an int because a range may end at 0xFF: a uint8_t would wrap to 0 there
    // and the loop would not end.
    for (const Range& range : ranges)
        for (int opcode = range.first; opcode <= range.last; ++opcode)
            map[static_cast<size_t>(opcode)] = range.follows;
    return map;
}

using F = Follows;

// Relative jumps and calls are entered as immediates, since only their width matters here: E8 is
// ImmediateOperand, so a plain call is 1 + 4 = 5 bytes, and the short jumps 70-7F are 1 + 1 = 2.
// Prefixes are recognised through this map alone.
constexpr OpcodeMap oneByteMap = makeMap({
    {0x00, 0x03, F::ModRM}, {0x04, 0x04, F::Immediate8}, {0x05, 0x05, F::ImmediateOperand}, {0x06, 0x07, F::NothingNot64},
    {0x08, 0x0B, F::ModRM}, {0x0C, 0x0C, F::Immediate8}, {0x0D, 0x0D, F::ImmediateOperand}, {0x0E, 0x0E, F::NothingNot64},
    {0x0F, 0x0F, F::Escape0F},
    {0x10, 0x13, F::ModRM}, {0x14, 0x14, F::Immediate8}, {0x15, 0x15, F::ImmediateOperand}, {0x16, 0x17, F::NothingNot64},
    {0x18, 0x1B, F::ModRM}, {0x1C, 0x1C, F::Immediate8}, {0x1D, 0x1D, F::ImmediateOperand}, {0x1E, 0x1F, F::NothingNot64},
    {0x20, 0x23, F::ModRM}, {0x24, 0x24, F::Immediate8}, {0x25, 0x25, F::ImmediateOperand}, {0x26, 0x26, F::Prefix},
    {0x27, 0x27, F::NothingNot64},
    {0x28, 0x2B, F::ModRM}, {0x2C, 0x2C, F::Immediate8}, {0x2D, 0x2D, F::ImmediateOperand}, {0x2E, 0x2E, F::Prefix},
    {0x2F, 0x2F, F::NothingNot64},
    {0x30, 0x33, F::ModRM}, {0x34, 0x34, F::Immediate8}, {0x35, 0x35, F::ImmediateOperand}, {0x36, 0x36, F::Prefix},
    {0x37, 0x37, F::NothingNot64},
    {0x38, 0x3B, F::ModRM}, {0x3C, 0x3C, F::Immediate8}, {0x3D, 0x3D, F::ImmediateOperand}, {0x3E, 0x3E, F::Prefix},
    {0x3F, 0x3F, F::NothingNot64},
    {0x40, 0x47, F::Rex}, {0x48, 0x4F, F::RexW},
    {0x50, 0x61, F::Nothing}, {0x62, 0x62, F::ModRMNot64}, {0x63, 0x63, F::ModRM}, {0x64, 0x65, F::Prefix},
    {0x66, 0x66, F::OperandSizePrefix}, {0x67, 0x67, F::AddressSizePrefix},
    {0x68, 0x68, F::ImmediateOperand}, {0x69, 0x69, F::ModRMImmediateOperand}, {0x6A, 0x6A, F::Immediate8},
    {0x6B, 0x6B, F::ModRMImmediate8}, {0x6C, 0x6F, F::Nothing},
    {0x70, 0x7F, F::Immediate8},
    {0x80, 0x80, F::ModRMImmediate8}, {0x81, 0x81, F::ModRMImmediateOperand}, {0x82, 0x82, F::ModRMImmediate8Not64},
    {0x83, 0x83, F::ModRMImmediate8}, {0x84, 0x8E, F::ModRM}, {0x8F, 0x8F, F::Group8F},
    {0x90, 0x99, F::Nothing}, {0x9A, 0x9A, F::FarPointer}, {0x9B, 0x9F, F::Nothing},
    {0xA0, 0xA3, F::MemoryOffset}, {0xA4, 0xA7, F::Nothing}, {0xA8, 0xA8, F::Immediate8}, {0xA9, 0xA9, F::ImmediateOperand},
    {0xAA, 0xAF, F::Nothing},
    {0xB0, 0xB7, F::Immediate8}, {0xB8, 0xBF, F::ImmediateFull},
    {0xC0, 0xC1, F::ModRMImmediate8}, {0xC2, 0xC2, F::Immediate16}, {0xC3, 0xC3, F::Nothing}, {0xC4, 0xC5, F::ModRMNot64},
    {0xC6, 0xC6, F::ModRMImmediate8}, {0xC7, 0xC7, F::ModRMImmediateOperand}, {0xC8, 0xC8, F::Immediate16And8},
    {0xC9, 0xC9, F::Nothing}, {0xCA, 0xCA, F::Immediate16}, {0xCB, 0xCC, F::Nothing}, {0xCD, 0xCD, F::Immediate8},
    {0xCE, 0xCE, F::NothingNot64}, {0xCF, 0xCF, F::Nothing},
    {0xD0, 0xD3, F::ModRM}, {0xD4, 0xD5, F::Immediate8Not64}, {0xD6, 0xD7, F::Nothing}, {0xD8, 0xDF, F::X87},
    {0xE0, 0xE7, F::Immediate8}, {0xE8, 0xE9, F::ImmediateOperand}, {0xEA, 0xEA, F::FarPointer}, {0xEB, 0xEB, F::Immediate8},
    {0xEC, 0xEF, F::Nothing},
    {0xF0, 0xF0, F::Prefix}, {0xF1, 0xF1, F::Nothing}, {0xF2, 0xF3, F::RepeatPrefix}, {0xF4, 0xF5, F::Nothing},
    {0xF6, 0xF6, F::GroupF6}, {0xF7, 0xF7, F::GroupF7}, {0xF8, 0xFD, F::Nothing}, {0xFE, 0xFE, F::GroupFE},
    {0xFF, 0xFF, F::GroupFF},
});

// Second byte after 0F. Gaps such as 04, 0A and 24-27 are refused. The near conditional jumps
// 80-8F carry an ImmediateOperand: 0F 84 with its 4-byte displacement is 2 + 4 = 6 bytes.
constexpr OpcodeMap map0F = makeMap({
    {0x00, 0x00, F::Group0F00}, {0x01, 0x01, F::Group0F01}, {0x02, 0x03, F::ModRM}, {0x05, 0x09, F::Nothing},
    {0x0B, 0x0B, F::Nothing}, {0x0D, 0x0D, F::ModRM}, {0x0E, 0x0E, F::Nothing},
    {0x10, 0x17, F::ModRM}, {0x18, 0x18, F::Group0F18}, {0x19, 0x1F, F::ModRM},
    {0x20, 0x23, F::ModRMIfRegister}, {0x28, 0x2F, F::ModRM},
    {0x30, 0x35, F::Nothing}, {0x38, 0x38, F::Escape38}, {0x3A, 0x3A, F::Escape3A},
    {0x40, 0x6B, F::ModRM}, {0x6C, 0x6D, F::ModRMIfOperand16}, {0x6E, 0x6F, F::ModRM},
    {0x70, 0x70, F::ModRMImmediate8}, {0x71, 0x72, F::Group0F71}, {0x73, 0x73, F::Group0F73}, {0x74, 0x76, F::ModRM},
    {0x77, 0x77, F::Nothing}, {0x78, 0x79, F::ModRM}, {0x7C, 0x7F, F::ModRM},
    {0x80, 0x8F, F::ImmediateOperand}, {0x90, 0x9F, F::ModRM},
    {0xA0, 0xA2, F::Nothing}, {0xA3, 0xA3, F::ModRM}, {0xA4, 0xA4, F::ModRMImmediate8}, {0xA5, 0xA5, F::ModRM},
    {0xA8, 0xAA, F::Nothing}, {0xAB, 0xAB, F::ModRM}, {0xAC, 0xAC, F::ModRMImmediate8}, {0xAD, 0xAD, F::ModRM},
    {0xAE, 0xAE, F::Group0FAE}, {0xAF, 0xB8, F::ModRM}, {0xB9, 0xB9, F::Nothing}, {0xBA, 0xBA, F::Group0FBA},
    {0xBB, 0xC1, F::ModRM}, {0xC2, 0xC2, F::ModRMImmediate8}, {0xC3, 0xC3, F::ModRM}, {0xC4, 0xC6, F::ModRMImmediate8},
    {0xC7, 0xC7, F::Group0FC7}, {0xC8, 0xCF, F::Nothing},
    {0xD0, 0xD5, F::ModRM}, {0xD6, 0xD6, F::ModRMIfMandatoryPrefix}, {0xD7, 0xE5, F::ModRM},
    {0xE6, 0xE6, F::ModRMIfMandatoryPrefix}, {0xE7, 0xEF, F::ModRM}, {0xF0, 0xF0, F::ModRMIfF2}, {0xF1, 0xFE, F::ModRM},
});

// Third byte after 0F 38. Most entries exist only with the 66 prefix, and F0-F1 only with F2
// directly before the 0F; without these the bytes are refused.
constexpr OpcodeMap map0F38 = makeMap({
    {0x00, 0x0B, F::ModRM}, {0x10, 0x10, F::ModRMIfOperand16}, {0x14, 0x15, F::ModRMIfOperand16},
    {0x17, 0x17, F::ModRMIfOperand16}, {0x1C, 0x1E, F::ModRM}, {0x20, 0x25, F::ModRMIfOperand16},
    {0x28, 0x2B, F::ModRMIfOperand16}, {0x30, 0x35, F::ModRMIfOperand16}, {0x37, 0x41, F::ModRMIfOperand16},
    {0xF0, 0xF1, F::ModRMIfF2},
});

// Third byte after 0F 3A; each entry ends in an 8-bit immediate, and only 0F is accepted without
// the 66 prefix.
constexpr OpcodeMap map0F3A = makeMap({
    {0x08, 0x0E, F::ModRMImmediate8IfOperand16}, {0x0F, 0x0F, F::ModRMImmediate8}, {0x14, 0x17, F::ModRMImmediate8IfOperand16},
    {0x20, 0x22, F::ModRMImmediate8IfOperand16}, {0x40, 0x42, F::ModRMImmediate8IfOperand16},
    {0x60, 0x63, F::ModRMImmediate8IfOperand16},
});

// ---- 2. The ModRM part --------------------------------------------------------

// What follows a ModRM byte, indexed by mod * 8 + rm.
struct ModRMForm {
    uint8_t sib;           // 1 when a SIB byte follows
    uint8_t displacement;  // bytes of displacement
};

// Builds the table for one addressing scheme. Register operands (mod 3) match none of the branches
// and so keep zero extra bytes.
constexpr std::array<ModRMForm, 32> makeModRMForms(bool address16)
{
    std::array<ModRMForm, 32> forms{};
    for (int mod = 0; mod < 4; ++mod)
        for (int rm = 0; rm < 8; ++rm) {
            ModRMForm form{};
            // 16-bit addressing has no SIB byte; mod 0 with rm 6 means a bare 2-byte address
            // instead of a register.
            if (address16) {
                if (mod == 0 && rm == 6)
                    form.displacement = 2;
                else if (mod == 1)
                    form.displacement = 1;
                else if (mod == 2)
                    form.displacement = 2;
            } else {
                // rm 4 announces a SIB byte, except with mod 3, where it simply names a register.
                form.sib = (rm == 4 && mod != 3) ? 1 : 0;
                // mod 0 with rm 5 is a 4-byte displacement without a base register. In 64-bit mode
                // it is relative to the instruction pointer, but the length is the same.
                if (mod == 0 && rm == 5)
                    form.displacement = 4;
                else if (mod == 1)
                    form.displacement = 1;
                else if (mod == 2)
                    form.displacement = 4;
            }
            forms[static_cast<size_t>(mod * 8 + rm)] = form;
        }
    return forms;
}

// Serves 64-bit addressing too, as both encode the same lengths.
constexpr std::array<ModRMForm, 32> modRMForms32 = makeModRMForms(false);
constexpr std::array<ModRMForm, 32> modRMForms16 = makeModRMForms(true);

// Bytes of the ModRM part at `modrm`: the ModRM byte, the SIB byte and the displacement.
int modRMPartLength(const uint8_t* modrm, int addressSize)
{
    // The reg field in between does not affect the length. For 0x84, mod is 2 and rm is 4, giving
    // index 20: one SIB byte and 4 bytes of displacement, 6 bytes in all.
    const int mod = *modrm >> 6, rm = *modrm & 7;
    const ModRMForm form = (addressSize == 16 ? modRMForms16 : modRMForms32)[static_cast<size_t>(mod * 8 + rm)];
    int length = 1 + form.sib + form.displacement;
    // With mod 0, a SIB base of 5 stands for a 4-byte displacement in place of a base register,
    // which the table cannot know: 04 25 is 1 + 1 + 4 = 6 bytes. form.sib is tested first so that
    // modrm[1] is read only when it is a SIB byte.
    if (form.sib && mod == 0 && (modrm[1] & 7) == 5)
        length += 4;
    return length;
}

// ---- 3. Groups and x87 refusals -----------------------------------------------

bool inRange(int value, int first, int last) { return value >= first && value <= last; }

// The x87 forms the decoder refuses (escape D8-DF with its ModRM byte).
bool x87Refused(uint8_t escape, uint8_t modrm)
{
    const int reg = (modrm >> 3) & 7;
    // Below 0xC0 the operand is in memory and the reg field picks the operation; from 0xC0 on the
    // whole byte does, hence the byte ranges further down.
    if (modrm < 0xC0) {
        switch (escape) {
        case 0xD9: return reg == 1;
        case 0xDB: return reg == 4 || reg == 6;
        case 0xDD: return reg == 5;
        default: return false;
        }
    }
    const int m = modrm;
    switch (escape) {
    case 0xD9: return inRange(m, 0xD1, 0xDF) || m == 0xE2 || m == 0xE3 || m == 0xE6 || m == 0xE7 || m == 0xEF;
    // Of E0-FF only E9 is accepted here, just as D9 is the only accepted byte of D0-DF under DE.
    case 0xDA: return inRange(m, 0xE0, 0xE8) || inRange(m, 0xEA, 0xFF);
    case 0xDB: return m == 0xE0 || m == 0xE1 || inRange(m, 0xE4, 0xE7) || inRange(m, 0xF8, 0xFF);
    case 0xDC: return inRange(m, 0xD0, 0xDF);
    case 0xDD: return inRange(m, 0xC8, 0xCF) || inRange(m, 0xF0, 0xFF);
    case 0xDE: return inRange(m, 0xD0, 0xD8) || inRange(m, 0xDA, 0xDF);
    case 0xDF: return inRange(m, 0xC0, 0xDF) || inRange(m, 0xE1, 0xE7) || inRange(m, 0xF8, 0xFF);
    default: return false;
    }
}

// The decoding state of one call.
struct Decoding {
    bool mode64 = false;
    // 16, 32 or 64. It starts at 32 in 64-bit mode as well, where only a REX.W byte raises it.
    int operandSize = 32;
    // Set from the mode at the start of each call and halved by a 67 prefix.
    int addressSize = 32;
    // Counts escape bytes along with prefixes.
    int prefixCount = 0;
    // Set only when F2 or F3 stands directly before 0F, where it selects an instruction instead of
    // repeating one.
    bool f2Mark = false, f3Mark = false;
};

// 0F 01: system instructions; the register forms are mostly refused.
bool group0F01Refused(int mod, int reg, int rm, bool mode64)
{
    // Memory forms pass for each reg value but 5. Of the register forms, reg 0 keeps rm 0-4, reg 1
    // keeps rm 0-1, and reg 7 keeps rm 0 in 64-bit mode only, which is the byte F8.
    switch (reg) {
    case 0: return mod == 3 && rm >= 5;
    case 1: return mod == 3 && rm >= 2;
    case 5: return true;
    case 7: return mod == 3 && !(rm == 0 && mode64);
    default: return mod == 3;  // 2, 3, 4, 6
    }
}

}  // namespace

// ---- 4. getInstructionLength --------------------------------------------------

int getInstructionLength(const uint8_t* code, int mode)
{
    // No buffer length is taken, so the caller must make sure that the whole instruction is
    // readable at `code`.
    if (!code)
        return -1;
    Decoding state;
    // Any mode other than 64 is decoded as 32-bit code.
    state.mode64 = mode == 64;
    state.addressSize = state.mode64 ? 64 : 32;
    const uint8_t* position = code;
    // Changes only at an escape byte; prefixes leave it as it is.
    const OpcodeMap* map = &oneByteMap;

    // Each prefix or escape byte is counted; the 15th ends the decoding.
    const auto countPrefix = [&state] { return ++state.prefixCount < 15; };
    // An operand size of 64 also gives 4, as such immediates are sign-extended and not widened: 48
    // 81 C0 with its immediate is 2 + 1 + 4 = 7 bytes.
    const auto operandBytes = [&state] { return state.operandSize == 16 ? 2 : 4; };

    // Each pass consumes one byte: a prefix or escape updates the state and goes round again,
    // anything else returns.
    for (;;) {
        const uint8_t opcode = *position++;
        const Follows follows = (*map)[opcode];
        // Includes the prefixes and escapes already passed. For 66 0F 6C C1 it is 3 at the 6C, and
        // the ModRM part adds 1, so the result is 4.
        const int taken = static_cast<int>(position - code);
        // ModRM-based lengths; the ModRM byte is at `position`.
        const auto withModRM = [&](int immediate) { return taken + modRMPartLength(position, state.addressSize) + immediate; };
        switch (follows) {
        case F::Refused: return -1;
        case F::Nothing: return taken;
        case F::NothingNot64: return state.mode64 ? -1 : taken;
        case F::Immediate8: return taken + 1;
        case F::Immediate8Not64: return state.mode64 ? -1 : taken + 1;
        case F::ImmediateOperand: return taken + operandBytes();
        // B8 is 5 bytes plain, 4 with 66 (prefix included) and 10 with REX.W (1 + 1 + 8).
        case F::ImmediateFull: return taken + state.operandSize / 8;
        case F::Immediate16: return taken + 2;
        case F::Immediate16And8: return taken + 3;
        // An offset of 2 or 4 bytes followed by a 2-byte selector.
        case F::FarPointer: return state.mode64 ? -1 : taken + (state.operandSize == 16 ? 4 : 6);
        // Follows the address size, not the operand size: A1 is 9 bytes in 64-bit mode and 5 in
        // 32-bit mode.
        case F::MemoryOffset: return taken + state.addressSize / 8;
        case F::ModRM: return withModRM(0);
        case F::ModRMNot64: return state.mode64 ? -1 : withModRM(0);
        case F::ModRMImmediate8: return withModRM(1);
        case F::ModRMImmediate8Not64: return state.mode64 ? -1 : withModRM(1);
        case F::ModRMImmediateOperand: return withModRM(operandBytes());
        case F::ModRMIfOperand16: return state.operandSize == 16 ? withModRM(0) : -1;
        case F::ModRMIfMandatoryPrefix:
            return (state.f2Mark || state.f3Mark || state.operandSize == 16) ? withModRM(0) : -1;
        case F::ModRMIfF2: return state.f2Mark ? withModRM(0) : -1;
        // The mod field is checked before measuring, so a memory form is refused here.
        case F::ModRMIfRegister: return (*position >> 6) == 3 ? withModRM(0) : -1;
        case F::ModRMImmediate8IfOperand16: return state.operandSize == 16 ? withModRM(1) : -1;
        // `opcode` is still the escape byte D8-DF, and together with the ModRM byte it names the
        // x87 instruction.
        case F::X87: return x87Refused(opcode, *position) ? -1 : withModRM(0);

        case F::Prefix:
        case F::OperandSizePrefix:
        case F::AddressSizePrefix:
        case F::RepeatPrefix:
            if (!countPrefix())
                return -1;
            // A 67 prefix takes 64 to 32, or 32 to 16, which switches modRMPartLength to the
            // 16-bit table. `position` is already past the prefix, so the F2/F3 test looks at the
            // byte that follows it.
            if (follows == F::OperandSizePrefix)
                state.operandSize = 16;
            else if (follows == F::AddressSizePrefix)
                state.addressSize /= 2;
            else if (follows == F::RepeatPrefix && *position == 0x0F)
                (opcode == 0xF2 ? state.f2Mark : state.f3Mark) = true;
            // Continues the for loop, not the switch: the next byte is looked up in the same map.
            continue;
        case F::Rex:
            // Outside 64-bit mode 40-47 are complete instructions. In 64-bit mode the register
            // bits they carry have no effect on the length.
            if (!state.mode64)
                return taken;
            if (!countPrefix())
                return -1;
            continue;
        case F::RexW:
            if (!state.mode64)
                return taken;
            // Widens only the ImmediateFull class, B8-BF, to 8 bytes.
            state.operandSize = 64;
            continue;
        case F::Escape0F:
            if (!countPrefix())
                return -1;
            // From here on 66, F2 and F3 are ordinary opcode bytes, no longer prefixes.
            map = &map0F;
            continue;
        case F::Escape38:
        case F::Escape3A:
            if (!countPrefix())
                return -1;
            map = follows == F::Escape38 ? &map0F38 : &map0F3A;
            continue;

        default: break;
        }

        // The groups: the reg field (and for some the mod field) of the ModRM byte selects the form.
        const int modrmMod = *position >> 6, modrmReg = (*position >> 3) & 7, modrmRm = *position & 7;
        // Only the Group classes get here, since every other class has returned or continued in
        // the switch above.
        switch (follows) {
        case F::Group8F: return modrmReg == 0 ? withModRM(0) : -1;
        // Only reg 0, a test, carries an immediate: F6 C0 01 is 3 bytes, while F6 D0 is 2. GroupF7
        // differs just in the immediate's width.
        case F::GroupF6: return modrmReg == 0 ? withModRM(1) : modrmReg == 1 ? -1 : withModRM(0);
        case F::GroupF7: return modrmReg == 0 ? withModRM(operandBytes()) : modrmReg == 1 ? -1 : withModRM(0);
        case F::GroupFE: return modrmReg <= 1 ? withModRM(0) : -1;
        case F::GroupFF: return modrmReg == 7 ? -1 : withModRM(0);
        case F::Group0F00: return modrmReg <= 5 ? withModRM(0) : -1;
        case F::Group0F01: return group0F01Refused(modrmMod, modrmReg, modrmRm, state.mode64) ? -1 : withModRM(0);
        case F::Group0F18: return (modrmReg <= 3 && modrmMod != 3) ? withModRM(0) : -1;
        // Shared by 0F 71 and 0F 72, shifts by an immediate count that exist only on registers.
        case F::Group0F71:
            return ((modrmReg == 2 || modrmReg == 4 || modrmReg == 6) && modrmMod == 3) ? withModRM(1) : -1;
        case F::Group0F73: {
            // The quadword shifts are accepted with or without 66; the whole-register byte shifts,
            // reg 3 and 7, need it.
            const bool quadword = modrmReg == 2 || modrmReg == 6;
            const bool doubleQuadword = (modrmReg == 3 || modrmReg == 7) && state.operandSize == 16;
            return (modrmMod == 3 && (quadword || doubleQuadword)) ? withModRM(1) : -1;
        }
        case F::Group0FAE:
            if (modrmReg == 4)
                return -1;
            // The one reg value accepted in both forms; the remaining ones must address memory.
            if (modrmReg == 7)
                return withModRM(0);
            return modrmMod != 3 ? withModRM(0) : -1;
        // Bit tests with an 8-bit index; reg 0-3 are refused.
        case F::Group0FBA: return modrmReg >= 4 ? withModRM(1) : -1;
        case F::Group0FC7: return (modrmReg == 1 || modrmReg == 6 || modrmReg == 7) ? withModRM(0) : -1;
        default: return -1;
        }
    }
}

}  // namespace tavlin
