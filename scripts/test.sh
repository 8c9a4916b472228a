#!/usr/bin/env bash
# Sets up the machine (idempotent), builds Tavlin and its tests, and runs the
# whole test suite under Wine.   scripts/test.sh [ctest arguments...]
# TAVLIN_BUILD_DIR picks the build tree (default build/); TAVLIN_DEPS_DIR may
# point at another tree's dependency cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVLIN_BUILD_DIR:-$root/build}

bash "$root/scripts/configure.sh" "$build"
cmake --build "$build"
jobs=$(nproc)

# One X display for the tests that need real input or screenshots.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 "${TAVLIN_XVFB_SCREEN:-1920x1200x24}" -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 number <"$fifo" || number=""
rm -f "$fifo"
[ -n "$number" ] && export TAVLIN_X_DISPLAY=":$number"

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
bash "$root/scripts/wine-stop.sh" "$build/wine"
kill "$xvfb" 2>/dev/null || true
exit $status
