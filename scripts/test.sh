#!/usr/bin/env bash
# Sets up the machine (idempotent), builds Tavlin and its tests, and runs the
# whole test suite under Wine.   scripts/test.sh [ctest arguments...]
# TAVLIN_BUILD_DIR picks the build tree (default build/); TAVLIN_DEPS_DIR may
# point at another tree's dependency cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVLIN_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh" "$build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DTAVLIN_DEPS_PREFIX="${TAVLIN_DEPS_DIR:-$build/deps}/prefix" >/dev/null
cmake --build "$build"
jobs=$(nproc)
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
bash "$root/scripts/wine-stop.sh" "$build/wine"
exit $status
