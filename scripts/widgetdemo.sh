#!/usr/bin/env bash
# Sets up the machine (idempotent), builds the widget test program and starts it.
#   scripts/widgetdemo.sh [--graphdemo | --graphdemo_dyn] [screenshot.png]
# --graphdemo does the same for the linked graph test program, --graphdemo_dyn
# for the shared-library graph program.
# With a reachable X display (DISPLAY) the program runs there and the script
# returns when its window is closed. Without one it runs on a private Xvfb
# through its driver test, which saves a screenshot of the window (default
# build/artifacts/widgetdemo.png) and closes the program; then the Wine
# session and that Xvfb are ended by their pids.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVLIN_BUILD_DIR:-$root/build}
program=widgetdemo
shot_test=WidgetDemo.PagesShowTheirImagesAndTheSquareMoves
if [ "${1:-}" = --graphdemo ]; then
  program=graphdemo
  shot_test=GraphDemo.DensityPlotShowsItsCellsInABlackGrid
  shift
elif [ "${1:-}" = --graphdemo_dyn ]; then
  program=graphdemo_dyn
  shot_test=GraphDemoDyn.GraphsTakeTheHalvesAndTheDensityPlotShows
  shift
fi

bash "$root/scripts/configure.sh" "$build"
cmake --build "$build" --target "$program" "programs_${program}_tests"

display_reachable() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
    return
  fi
  local number=${DISPLAY#*:}
  number=${number%%.*}
  [ -S "/tmp/.X11-unix/X$number" ]
}

if display_reachable; then
  cd "$build/bin"
  TAVLIN_WINE_DISPLAY=x11 exec "$root/scripts/wine-run.sh" "$build/bin/$program.exe"
fi

# Absolute, since the program runs from its own folder.
output=$(realpath -m "${1:-$build/artifacts/$program.png}")
mkdir -p "$build/artifacts" "$(dirname "$output")"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1920x1200x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
finish() {
  bash "$root/scripts/wine-stop.sh" "$build/wine" >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$fifo"
}
trap finish EXIT
read -r -t 20 number <"$fifo" || { echo "$program: Xvfb did not start" >&2; exit 1; }
rm -f "$build/artifacts/$program-default.png"
cd "$build/bin"
DISPLAY=":$number" TAVLIN_WINE_DISPLAY=x11 TAVLIN_WINE_MODE=default \
  "$root/scripts/wine-run.sh" "$build/bin/programs_${program}_tests.exe" \
  --gtest_filter="$shot_test"
cp "$build/artifacts/$program-default.png" "$output"
echo "$program: screenshot in $output"
