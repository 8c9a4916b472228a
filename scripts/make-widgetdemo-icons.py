#!/usr/bin/env python3
"""Writes the image files of the widget test program.

    make-widgetdemo-icons.py [folder]          write them (default programs/widgetdemo/icons)
    make-widgetdemo-icons.py --check [folder]  exit 1 when a file differs

Byte-stable: the pixels come from fixed numbers and the PNG encoder is the
one of make-default-skin-images.py.

background1.png is a 64 x 64 tile whose pixel (x, y), with x' = x mod 32
and y' = y mod 32, is RGB(64 + 2x', 64 + 2y', 160) in its top-left quarter
and RGB(255 - 2x', 255 - 2y', 96) in the other three (background_pixel), so
tests can predict any point of a tiled page.
"""
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("skinimages", os.path.join(HERE, "make-default-skin-images.py"))
skinimages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(skinimages)
png = skinimages.png

TRANSPARENT = (0, 0, 0, 0)


def background_pixel(x, y):
    qx, qy = x % 32, y % 32
    if x < 32 and y < 32:
        return (64 + 2 * qx, 64 + 2 * qy, 160, 255)
    return (255 - 2 * qx, 255 - 2 * qy, 96, 255)


def background():
    return [[background_pixel(x, y) for x in range(64)] for y in range(64)]


def glyph(size, colour, shape):
    """A simple icon: a filled disc, square or diamond on transparency."""
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    centre = (size - 1) / 2.0
    radius = size * 0.42
    for y in range(size):
        for x in range(size):
            dx, dy = abs(x - centre), abs(y - centre)
            inside = {"disc": dx * dx + dy * dy <= radius * radius,
                      "square": max(dx, dy) <= radius,
                      "diamond": dx + dy <= radius * 1.3}[shape]
            if inside:
                pixels[y][x] = colour + (255,)
    return pixels


def ico(entries):
    """An icon file whose entries are PNG images."""
    header = struct.pack("<HHH", 0, 1, len(entries))
    directory, data = b"", b""
    offset = len(header) + 16 * len(entries)
    for pixels in entries:
        body = png(pixels)
        size = len(pixels)
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset + len(data))
        data += body
    return header + directory + data


def frame(size, edge, colour, alpha):
    """A square border image: an opaque line, a translucent band of `edge`
    pixels and transparent middle."""
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            distance = min(x, y, size - 1 - x, size - 1 - y)
            if distance == 0:
                pixels[y][x] = colour + (255,)
            elif distance < edge:
                pixels[y][x] = colour + (alpha,)
    return pixels


def rounded_mask(size, radius):
    """White where the page's content shows, black in the cut-off corners."""
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            cx = min(max(x, radius), size - 1 - radius)
            cy = min(max(y, radius), size - 1 - radius)
            inside = (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
            row.append((255, 255, 255, 255) if inside else (0, 0, 0, 255))
        pixels.append(row)
    return pixels


def files():
    icons = {
        "shell32_1007.ico": ((40, 120, 200), "disc"),
        "shell32_271.ico": ((200, 160, 40), "square"),
        "shell32_22.ico": ((60, 160, 60), "diamond"),
        "shell32_18.ico": ((120, 60, 160), "disc"),
        "shell32_235.ico": ((200, 60, 60), "square"),
    }
    result = {name: ico([glyph(16, colour, shape), glyph(32, colour, shape)])
              for name, (colour, shape) in icons.items()}
    result["shell32_4.ico"] = ico([glyph(16, (230, 190, 60), "diamond"), glyph(96, (230, 190, 60), "diamond")])
    result["background1.png"] = png(background())
    result["downloadpanel_border.png"] = png(frame(24, 6, (40, 70, 130), 96))
    result["border.png"] = png(frame(24, 4, (90, 90, 90), 128))
    result["border_m.png"] = png(rounded_mask(24, 8))
    return result


def main(arguments):
    check = "--check" in arguments
    arguments = [a for a in arguments if a != "--check"]
    folder = arguments[0] if arguments else os.path.join(HERE, "..", "programs", "widgetdemo", "icons")
    differs = False
    for name, body in sorted(files().items()):
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, "rb") as existing:
                    same = existing.read() == body
            except OSError:
                same = False
            if not same:
                print(f"{path} differs", file=sys.stderr)
                differs = True
        else:
            os.makedirs(folder, exist_ok=True)
            with open(path, "wb") as output:
                output.write(body)
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
