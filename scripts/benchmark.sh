#!/usr/bin/env bash
# Builds Tavlin and runs the benchmark's full table under a private Xvfb of
# 1920x1200, so that full-HD windows are shown whole.
#   scripts/benchmark.sh [benchmark arguments...]   (--short: ctest's quick run;
#   --only redraws, creation or skins: one part of the table)
# TAVLIN_BUILD_DIR picks the build tree (default build/); TAVLIN_DEPS_DIR may
# point at another tree's dependency cache; TAVLIN_WINE_MODE picks the
# visual-style prefix (default "default").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVLIN_BUILD_DIR:-$root/build}

bash "$root/scripts/configure.sh" "$build"
cmake --build "$build" --target tavlin_benchmark keepalive

export TAVLIN_WINE_MODE=${TAVLIN_WINE_MODE:-default}
status=0
TAVLIN_XVFB_SCREEN=1920x1200x24 bash "$root/scripts/with-xvfb.sh" \
  bash "$root/scripts/wine-run.sh" "$build/bin/tavlin_benchmark.exe" "$@" || status=$?
bash "$root/scripts/wine-stop.sh" "$build/wine"
exit $status
