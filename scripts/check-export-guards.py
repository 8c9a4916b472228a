#!/usr/bin/env python3
"""Fails when an exported function of the library lacks the export guard.

Every definition of a TAVLIN_API function must be a function-try-block that ends
in TAVLIN_EXPORT_GUARD(...), so that no C++ exception leaves the library.
    check-export-guards.py LIBRARY_FOLDER
"""
import pathlib
import re
import sys

signature = re.compile(r'^(?:extern "C" )?[A-Za-z_][\w *]*?\bTAVLIN_API\s+(\w+)\s*\(', re.M)


def skip_parameters(text, position):
    depth = 1
    while depth:
        depth += (text[position] == '(') - (text[position] == ')')
        position += 1
    return position


def body_end(text, position):
    """The index of the brace closing the body that opens at position."""
    depth = 0
    while True:
        if text.startswith('//', position):
            position = text.index('\n', position)
            continue
        if text.startswith('/*', position):
            position = text.index('*/', position) + 2
            continue
        character = text[position]
        if character in '"\'':
            end = position + 1
            while text[end] != character:
                end += 2 if text[end] == '\\' else 1
            position = end + 1
            continue
        if character == '{':
            depth += 1
        elif character == '}':
            depth -= 1
            if depth == 0:
                return position
        position += 1


def unguarded(path):
    text = path.read_text()
    for match in signature.finditer(text):
        rest = text[skip_parameters(text, match.end()):].lstrip()
        if rest.startswith(';'):
            continue  # a declaration
        if not rest.startswith('try'):
            yield match.group(1)
            continue
        start = len(text) - len(rest) + 3
        start = text.index('{', start)
        after = text[body_end(text, start) + 1:].lstrip()
        if not after.startswith('TAVLIN_EXPORT_GUARD'):
            yield match.group(1)


def main():
    missing = [f'{path}: {name}' for path in sorted(pathlib.Path(sys.argv[1]).rglob('*.cpp'))
               for name in unguarded(path)]
    for line in missing:
        print('exported without the guard:', line)
    if not missing:
        print('every exported function is guarded')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
