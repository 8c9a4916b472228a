#!/usr/bin/env python3
"""The Linux side of the skin pack checks.

    zip_interop.py make <folder>   writes packs made by Python's zipfile for the
                                   Windows-side tests to load: an ordinary one
                                   and hostile ones.
    zip_interop.py check <pack>    checks a pack the library wrote: unzip -t and
                                   python3 -m zipfile -t accept it, the entries
                                   come files first, then fonts, then
                                   define_skin.xml, and non-ASCII names carry the
                                   UTF-8 flag.
"""
import os
import struct
import subprocess
import sys
import zipfile


def skin_document(properties, author="python"):
    rows = "".join(
        '         <Property id="%s">%s</Property>\r\n' % (name, value) for name, value in properties
    )
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\r\n<Skin>\r\n   <Name id="x"/>\r\n'
        '   <Author id="%s"/>\r\n   <Component id="c">\r\n      <State id="s">\r\n%s'
        "      </State>\r\n   </Component>\r\n</Skin>\r\n" % (author, rows)
    ).encode("utf-8")



def icon_bytes(size=16, argb=0xFF3366CC):
    """A 32-bit .ico of one square image."""
    mask_stride = ((size + 31) // 32) * 4
    image = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, size * size * 4, 0, 0, 0, 0)
    image += struct.pack("<I", argb) * (size * size) + b"\0" * (mask_stride * size)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    return directory + image


def patch_central_size(path, entry, size):
    """Writes a stated uncompressed size into the entry's central directory record."""
    data = bytearray(open(path, "rb").read())
    name = entry.encode("utf-8")
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if bytes(data[at + 46 : at + 46 + name_length]) == name:
            struct.pack_into("<I", data, at + 24, size)
            open(path, "wb").write(bytes(data))
            return
        at = data.find(b"PK\x01\x02", at + 4)
    raise SystemExit("no central record for " + entry)


def make(folder):
    os.makedirs(folder, exist_ok=True)

    # An ordinary pack: stored and deflated entries and a non-ASCII name.
    with zipfile.ZipFile(os.path.join(folder, "python.sknz"), "w") as pack:
        pack.writestr(zipfile.ZipInfo("stored.txt"), b"stored bytes", compress_type=zipfile.ZIP_STORED)
        pack.writestr("deflated.txt", b"deflated bytes " * 50, compress_type=zipfile.ZIP_DEFLATED)
        pack.writestr("f\u00e4ltet.txt", "non-ASCII name \u00e4".encode("utf-8"), compress_type=zipfile.ZIP_DEFLATED)
        pack.writestr("grip.ico", icon_bytes(), compress_type=zipfile.ZIP_DEFLATED)
        pack.writestr(
            "define_skin.xml",
            skin_document(
                [
                    ("stored", "stored.txt"),
                    ("deflated", "deflated.txt; x: 1"),
                    ("named", "f\u00e4ltet.txt"),
                    ("icon", "grip.ico; width: 16; height: 16"),
                ]
            ),
            compress_type=zipfile.ZIP_DEFLATED,
        )

    # Entry names that climb out or name drives (values starting with a
    # point name no file, so the first three are unreachable), entries that
    # values do reach, a face that climbs out, and a size nobody should allocate.
    hostile = os.path.join(folder, "hostile.sknz")
    with zipfile.ZipFile(hostile, "w", zipfile.ZIP_DEFLATED) as pack:
        pack.writestr("..\\e.ico", icon_bytes())
        pack.writestr("../e", b"up")
        pack.writestr("C:\\e", b"drive")
        pack.writestr("a\\..\\..\\..\\e.ico", icon_bytes())
        pack.writestr("a/../../up.txt", b"climbing")
        pack.writestr("big.txt", b"small in truth")
        pack.writestr(
            "define_skin.xml",
            skin_document(
                [
                    ("plain", "..\\e.ico"),
                    ("up", "../e"),
                    ("drive", "C:\\e"),
                    ("icon", "a\\..\\..\\..\\e.ico"),
                    ("text", "a/../../up.txt"),
                    ("big", "big.txt"),
                    # Not first, so the value is no file name and the face is read.
                    ("font", "colour: #000000; font: a\\..\\..\\..\\..\\e, 8"),
                ]
            ),
        )
    patch_central_size(hostile, "big.txt", 3 * 1024 * 1024 * 1024)

    # A pack cut in half, and a document nested 100,000 deep.
    whole = open(os.path.join(folder, "python.sknz"), "rb").read()
    open(os.path.join(folder, "truncated.sknz"), "wb").write(whole[: len(whole) // 2])
    with zipfile.ZipFile(os.path.join(folder, "deep.sknz"), "w", zipfile.ZIP_DEFLATED) as pack:
        pack.writestr("define_skin.xml", b"<Skin>" + b"<a>" * 100000 + b"</a>" * 100000 + b"</Skin>")


def check(path):
    failures = []
    for command in (["unzip", "-t", "-qq", path], [sys.executable, "-m", "zipfile", "-t", path]):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            failures.append("%s failed: %s%s" % (" ".join(command[:3]), result.stdout, result.stderr))
    with zipfile.ZipFile(path) as pack:
        infos = pack.infolist()
        names = [info.filename for info in infos]
        if not names or names[-1] != "define_skin.xml":
            failures.append("define_skin.xml is not the last entry: %r" % names)
        fonts = [i for i, name in enumerate(names) if name.endswith(".fnt")]
        files = [i for i, name in enumerate(names[:-1]) if not name.endswith(".fnt")]
        if not fonts or not files or max(files) > min(fonts):
            failures.append("files do not come before fonts: %r" % names)
        for info in infos:
            if info.compress_type != zipfile.ZIP_DEFLATED and info.file_size > 0:
                failures.append("%s is not deflated" % info.filename)
            non_ascii = any(ord(c) > 127 for c in info.filename)
            if non_ascii and not info.flag_bits & 0x800:
                failures.append("%s lacks the UTF-8 flag" % info.filename)
        if not any(any(ord(c) > 127 for c in name) for name in names):
            failures.append("no non-ASCII name to check: %r" % names)
        document = pack.read("define_skin.xml")
        if not document.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\r\n<Skin>\r\n   <Name id='):
            failures.append("unexpected document start: %r" % document[:80])
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    sys.exit(__doc__)
