#!/usr/bin/env python3
"""Writes tests/render/instruction_lengths.txt, the decoder's outside oracle.

Every line holds one instruction and the length that the cross toolchain's
disassembler (i686-w64-mingw32-objdump -D -b binary -m i386) gives it:

    <hex bytes> <TAB> <length> <TAB> ok|refused <TAB> <source> <TAB> <disassembly>

"refused" marks a form that the library's decoder refuses by its tables; the
test expects -1 there. Two sources are joined:

- the code at every named export of user32, gdi32, kernel32, comctl32 and
  uxtheme as loaded under Wine, dumped by dump_exports.c, from the entry up to
  and including the first ret or jmp (the disassembler finds that point);
- the forms of instruction_forms.s (x87, SSE, 16-bit addresses, prefixes),
  assembled one line at a time by i686-w64-mingw32-as.

Instructions that differ only in their numbers (offsets, displacements,
immediates) at the same length are kept once. Run from the source tree after a build
(the Wine prefix of the build is used):  python3 make_instruction_lengths.py [build dir]
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
OUTPUT = os.path.join(HERE, "..", "instruction_lengths.txt")
LIBRARIES = ["user32.dll", "gdi32.dll", "kernel32.dll", "comctl32.dll", "uxtheme.dll"]
PREFIX = "i686-w64-mingw32-"

# Forms in export code that the decoder's tables refuse: lfence, mfence, movbe,
# and the register forms of 0F 01 (xgetbv, rdtscp, smsw/lmsw on a register, ...).
REFUSED_EXPORT_MNEMONICS = {"lfence", "mfence", "movbe", "xgetbv", "xsetbv", "rdtscp", "swapgs", "vmfunc"}
REFUSED_REGISTER_FORMS = {"smsw", "lmsw"}


def refused_by_decoder(text):
    word = mnemonic(text)
    return word in REFUSED_EXPORT_MNEMONICS or (word in REFUSED_REGISTER_FORMS and "(" not in text)

LINE = re.compile(r"^\s*[0-9a-f]+:\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$")


def run(arguments, **options):
    return subprocess.run(arguments, check=True, capture_output=True, text=True, **options).stdout


def disassemble(code, workdir):
    """(bytes, text) of each instruction objdump finds in `code`, in order."""
    path = os.path.join(workdir, "code.bin")
    with open(path, "wb") as stream:
        stream.write(code)
    listing = run([PREFIX + "objdump", "-D", "-b", "binary", "-m", "i386", "--insn-width=16", path])
    instructions = []
    for line in listing.splitlines():
        match = LINE.match(line)
        if match:
            instructions.append((bytes.fromhex(match.group(1).replace(" ", "")), " ".join(match.group(2).split())))
    return instructions


def mnemonic(text):
    words = [w for w in text.split() if w not in ("lock", "rep", "repz", "repnz", "repe", "repne", "data16", "addr16",
                                                   "cs", "ds", "es", "fs", "gs", "ss", "bnd", "notrack")]
    return words[0] if words else ""


def export_lines(workdir):
    tool = os.path.join(BUILD, "oracle", "dump_exports.exe")
    os.makedirs(os.path.dirname(tool), exist_ok=True)
    run([PREFIX + "gcc-posix", "-O1", "-static", "-o", tool, os.path.join(HERE, "dump_exports.c")])
    dump = run([os.path.join(ROOT, "scripts", "wine-run.sh"), tool] + LIBRARIES,
               env=dict(os.environ, TAVLIN_WINE_MODE="default"))
    lines = []
    for row in dump.splitlines():
        parts = row.split()
        if len(parts) != 3:
            continue
        library, name, code = parts[0], parts[1], bytes.fromhex(parts[2])
        offset = 0
        for instruction, text in disassemble(code, workdir):
            offset += len(instruction)
            # Near the end of the window an instruction may be cut short.
            if "(bad)" in text or text.startswith(".byte") or offset > len(code) - 15:
                break
            word = mnemonic(text)
            mark = "refused" if refused_by_decoder(text) else "ok"
            lines.append((instruction, mark, f"{library}:{name}", text))
            if word.startswith(("ret", "lret", "jmp", "ljmp")):
                break
    return lines


def form_lines(workdir):
    lines = []
    source = os.path.join(workdir, "form.s")
    obj = os.path.join(workdir, "form.o")
    binary = os.path.join(workdir, "form.bin")
    with open(os.path.join(HERE, "instruction_forms.s")) as stream:
        for number, raw in enumerate(stream, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            mark = "ok"
            if line.startswith("refused:"):
                mark, line = "refused", line[len("refused:"):].strip()
            with open(source, "w") as out:
                out.write(".intel_syntax noprefix\n.code32\n" + line + "\nform_end:\n")
            assembled = subprocess.run([PREFIX + "as", "--32", "-o", obj, source], capture_output=True, text=True)
            if assembled.returncode:
                sys.exit(f"instruction_forms.s:{number}: '{line}': {assembled.stderr.strip()}")
            run([PREFIX + "objcopy", "-O", "binary", "-j", ".text", obj, binary])
            # The section is padded: the label after the line gives the instruction's end.
            end = int(run([PREFIX + "nm", obj]).split("form_end")[0].split()[-2], 16)
            with open(binary, "rb") as code_stream:
                code = code_stream.read()[:end]
            instructions = disassemble(code, workdir)
            if mark == "refused" and instructions and ("(bad)" in instructions[0][1] or instructions[0][1].startswith(".byte")):
                # Undefined to objdump too: the line's bytes stand as the instruction.
                lines.append((code, mark, f"as:{line}", "(bad)"))
                continue
            if len(instructions) != 1 or len(instructions[0][0]) != len(code):
                sys.exit(f"instruction_forms.s:{number}: '{line}' is not one instruction to objdump: {instructions}")
            lines.append((code, mark, f"as:{line}", instructions[0][1]))
    return lines


def main():
    with tempfile.TemporaryDirectory() as workdir:
        lines = export_lines(workdir) + form_lines(workdir)
    # One line per shape: the same disassembly up to its numbers, at the same length.
    seen = set()
    with open(OUTPUT, "w") as out:
        out.write("# Instruction lengths from i686-w64-mingw32-objdump; written by oracle/make_instruction_lengths.py.\n")
        out.write("# bytes\tlength\tok|refused\tsource\tdisassembly\n")
        for code, mark, origin, text in lines:
            shape = (mark, code.hex() if text == "(bad)" else re.sub(r"0x[0-9a-f]+", "N", text), len(code))
            if shape in seen:
                continue
            seen.add(shape)
            out.write(f"{code.hex()}\t{len(code)}\t{mark}\t{origin}\t{text}\n")
    print(f"{len(seen)} instructions written to {os.path.relpath(OUTPUT, ROOT)}")


if __name__ == "__main__":
    main()
