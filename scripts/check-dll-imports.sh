#!/usr/bin/env bash
# Fails when a module (Tavlin.dll, a program) imports anything but system DLLs.
set -euo pipefail
dll=${1:?usage: check-dll-imports.sh Tavlin.dll}
allowed='^(kernel32|user32|gdi32|comctl32|msimg32|ole32|oleaut32|shlwapi|shell32|winmm|advapi32|comdlg32|bcrypt|msvcrt|ntdll|api-ms-win-.*|ucrtbase|imm32|uxtheme|gdiplus)\.dll$'
bad=0
while read -r name; do
  if ! grep -qiE "$allowed" <<<"$name"; then echo "unexpected import: $name"; bad=1; fi
done < <(i686-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/{print $3}')
[ "$bad" = 0 ] && echo "$(basename "$dll") imports only system DLLs"
exit $bad
