#!/usr/bin/env python3
"""Writes the twelve PNG images that the built-in explorer-bar skins embed.

    make-default-skin-images.py [output.inc]     write the C++ include
    make-default-skin-images.py --check <inc>    exit 1 when <inc> differs

The output is byte-stable: the pixels are drawn here from fixed numbers, and
the PNG data is compressed by the small deflate encoder below (fixed Huffman
codes, greedy matching), so no zlib version can change a byte.

Index  size     content
 1     100x100  bar frame (blue); 5 silver, 9 dark
 2     166x20   group-header frame (blue); 6 silver, 10 dark
 3     9x11     two chevrons pointing down (blue); 7 silver, 11 dark
 4     9x11     image 3 mirrored top to bottom; 8 silver, 12 dark
"""
import binascii
import struct
import sys

TRANSPARENT = (255, 255, 255, 0)
WHITE = (255, 255, 255, 255)


def opaque(red, green, blue):
    return (red, green, blue, 255)


def blank(width, height):
    return [[TRANSPARENT] * width for _ in range(height)]


def bar_frame(line):
    """A line along the top, left and right edges and on the two bottom
    corners; the bottom row between the corners opaque white."""
    width = height = 100
    pixels = blank(width, height)
    for x in range(width):
        pixels[0][x] = line
        pixels[height - 1][x] = WHITE
    for y in range(height):
        pixels[y][0] = line
        pixels[y][width - 1] = line
    return pixels


def header_frame(line, bottom, top=None):
    """The side lines and four corners in the line colour, the top row between
    the corners in the top colour (the line colour unless given), the bottom
    row between them in the bottom colour, and an opaque white line inside the
    top edge and inside the left edge."""
    width, height = 166, 20
    top = top or line
    pixels = blank(width, height)
    for x in range(1, width - 1):
        pixels[0][x] = top
        pixels[height - 1][x] = bottom
        pixels[1][x] = WHITE
    for y in range(height):
        pixels[y][0] = line
        pixels[y][width - 1] = line
    for y in range(2, height - 1):
        pixels[y][1] = WHITE
    return pixels


# One chevron pointing down: 2-pixel strokes meeting in a 3-pixel tip.
CHEVRON = ["XX...XX",
           ".XX.XX.",
           "..XXX.."]


def chevrons_down(stroke):
    """Two stacked chevrons with a one-pixel white halo: alpha 120 beside a
    stroke, 66 where a stroke touches only by a corner."""
    width, height = 9, 11
    core = set()
    for top in (2, 6):
        for row, text in enumerate(CHEVRON):
            for column, mark in enumerate(text):
                if mark == "X":
                    core.add((1 + column, top + row))
    pixels = blank(width, height)
    for y in range(height):
        for x in range(width):
            if (x, y) in core:
                pixels[y][x] = stroke
            elif any((x + dx, y + dy) in core for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                pixels[y][x] = (255, 255, 255, 120)
            elif any((x + dx, y + dy) in core for dx, dy in ((1, 1), (1, -1), (-1, 1), (-1, -1))):
                pixels[y][x] = (255, 255, 255, 66)
    return pixels


def mirrored(pixels):
    return [list(row) for row in reversed(pixels)]


def images():
    blue, silver, dark = opaque(101, 147, 207), opaque(111, 112, 116), opaque(76, 83, 92)
    result = []
    for line, header, glyph in (
            (blue, header_frame(blue, opaque(173, 209, 255)), opaque(86, 125, 177)),
            (silver, header_frame(silver, opaque(197, 199, 199)), opaque(101, 104, 112)),
            (dark, header_frame(dark, opaque(199, 203, 209), opaque(167, 173, 182)), opaque(49, 52, 49))):
        down = chevrons_down(glyph)
        result += [bar_frame(line), header, down, mirrored(down)]
    return result


# ---- Deflate with fixed Huffman codes ------------------------------------------

LENGTH_BASES = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
                131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DISTANCE_BASES = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
                  2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]
DISTANCE_EXTRA = [0, 0, 0, 0] + [n for n in range(1, 14) for _ in (0, 1)]


class BitWriter:
    def __init__(self):
        self.bytes = bytearray()
        self.value = 0
        self.count = 0

    def bits(self, value, count):
        """Writes count bits, least significant first (extra bits, headers)."""
        self.value |= value << self.count
        self.count += count
        while self.count >= 8:
            self.bytes.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def code(self, value, count):
        """Writes a Huffman code, most significant bit first."""
        for shift in range(count - 1, -1, -1):
            self.bits((value >> shift) & 1, 1)

    def finish(self):
        if self.count:
            self.bytes.append(self.value & 0xFF)
        return bytes(self.bytes)


def literal_code(writer, symbol):
    if symbol < 144:
        writer.code(0x30 + symbol, 8)
    elif symbol < 256:
        writer.code(0x190 + symbol - 144, 9)
    elif symbol < 280:
        writer.code(symbol - 256, 7)
    else:
        writer.code(0xC0 + symbol - 280, 8)


def bucket(bases, value):
    index = 0
    while index + 1 < len(bases) and bases[index + 1] <= value:
        index += 1
    return index


def deflate(data):
    writer = BitWriter()
    writer.bits(1, 1)  # the last block
    writer.bits(1, 2)  # fixed Huffman codes
    chains = {}
    position = 0
    while position < len(data):
        best_length, best_distance = 0, 0
        key = data[position:position + 3]
        if len(key) == 3:
            for start in reversed(chains.get(key, [])):
                distance = position - start
                if distance > 32768:
                    break
                length = 0
                while length < 258 and position + length < len(data) and \
                        data[start + length] == data[position + length]:
                    length += 1
                if length > best_length:
                    best_length, best_distance = length, distance
                    if length == 258:
                        break
        step = best_length if best_length >= 3 else 1
        if step == 1:
            literal_code(writer, data[position])
        else:
            index = bucket(LENGTH_BASES, best_length)
            literal_code(writer, 257 + index)
            writer.bits(best_length - LENGTH_BASES[index], LENGTH_EXTRA[index])
            index = bucket(DISTANCE_BASES, best_distance)
            writer.code(index, 5)
            writer.bits(best_distance - DISTANCE_BASES[index], DISTANCE_EXTRA[index])
        for offset in range(step):
            here = position + offset
            chain = chains.setdefault(data[here:here + 3], [])
            chain.append(here)
            if len(chain) > 64:
                del chain[0]
        position += step
    literal_code(writer, 256)
    return writer.finish()


def adler32(data):
    low, high = 1, 0
    for byte in data:
        low = (low + byte) % 65521
        high = (high + low) % 65521
    return (high << 16) | low


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for pixel in row:
            raw.extend(pixel)
    stream = b"\x78\x01" + deflate(bytes(raw)) + struct.pack(">I", adler32(raw))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", binascii.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", stream) + chunk(b"IEND", b"")


def include_text():
    lines = ["// Generated by scripts/make-default-skin-images.py: do not edit; run it again.",
             "// The twelve PNG images of the built-in explorer-bar skins, index 1 to 12.", ""]
    for index, pixels in enumerate(images(), 1):
        data = png(pixels)
        lines.append("const unsigned char embeddedImage%d[%d] = {" % (index, len(data)))
        for start in range(0, len(data), 16):
            lines.append("    " + ", ".join("0x%02x" % byte for byte in data[start:start + 16]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("const EmbeddedImage embeddedImages[12] = {")
    for index in range(1, 13):
        lines.append("    {embeddedImage%d, sizeof embeddedImage%d}," % (index, index))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main(arguments):
    text = include_text().encode("ascii")
    if len(arguments) == 2 and arguments[0] == "--check":
        with open(arguments[1], "rb") as committed:
            if committed.read() != text:
                print("%s differs from what the generator writes" % arguments[1])
                return 1
        print("%s is what the generator writes" % arguments[1])
        return 0
    if len(arguments) > 1:
        print(__doc__)
        return 2
    if arguments:
        with open(arguments[0], "wb") as output:
            output.write(text)
    else:
        sys.stdout.buffer.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
