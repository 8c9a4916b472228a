#!/usr/bin/env bash
# Sets up the machine (idempotent) and configures the build tree.
#   scripts/configure.sh <build tree>
# TAVLIN_DEPS_DIR may point at another tree's dependency cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: configure.sh <build tree>}

bash "$root/scripts/setup.sh" "$build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DTAVLIN_DEPS_PREFIX="${TAVLIN_DEPS_DIR:-$build/deps}/prefix" >/dev/null
