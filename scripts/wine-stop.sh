#!/usr/bin/env bash
# Ends the Wine sessions of every prefix under the given folder.
root=$(cd "${1:?usage: wine-stop.sh <wine root>}" 2>/dev/null && pwd) || exit 0
for prefix in "$root"/*/; do
  [ -f "$prefix/.tavlin-ready" ] || continue
  WINEPREFIX=${prefix%/} wineserver -k 2>/dev/null || true
done
rm -f "$root"/*.pid "$root"/*.alive
exit 0
