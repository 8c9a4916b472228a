#!/usr/bin/env bash
# Prepares a Debian 12 machine for building and testing Tavlin, idempotently:
# system packages, Debian source packages of the dependencies, and their static
# cross-build into a prefix inside the build tree. Fast when all is in place.
#
#   scripts/setup.sh [build-dir]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
deps=${TAVLIN_DEPS_DIR:-$build/deps}
mkdir -p "$deps"

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix libz-mingw-w64-dev
  wine wine32:i386 xvfb xauth x11-apps imagemagick
  cmake ninja-build nasm dpkg-dev googletest fonts-liberation
  libpng-dev libjpeg62-turbo-dev unzip python3
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing_packages() {
  local p status
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || echo "$p"
  done
}

# Source entries mirror the binary ones, so apt-get source finds the same versions.
ensure_deb_src() {
  if apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx 'Sources'; then
    return 1
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in *tavlin-src.sources) continue ;; esac
    sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/;p' "$f"
    echo
  done | as_root tee /etc/apt/sources.list.d/tavlin-src.sources >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      as_root tee /etc/apt/sources.list.d/tavlin-src.list >/dev/null || true
  fi
  return 0
}

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi
if ensure_deb_src; then need_update=1; fi
missing=$(missing_packages)
if [ -n "$missing" ] || [ "$need_update" = 1 ]; then
  echo "setup: installing packages: ${missing:-none (index update only)}"
  as_root apt-get update -qq
  if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
fi

# Dependency sources and their cross-build, cached by script and source versions.
sources=(expat libpng1.6 libjpeg-turbo libarchive pcre2)
src=$deps/src
prefix=$deps/prefix
mkdir -p "$src"
# A mirror may list a version whose files are gone: take the newest that downloads.
fetch_source() {
  local s=$1 v all
  all=$(apt-cache showsrc "$s" 2>/dev/null | awk '/^Version:/{print $2}')
  if [ -f "$src/.$s.version" ] && grep -qxF "$(cat "$src/.$s.version")" <<<"$all" && ls -d "$src/$s"-*/ >/dev/null 2>&1; then
    return 0
  fi
  for v in $(sort -u <<<"$all" | sort -r -V); do
    rm -rf "$src/$s"-* "$src/$s"_*
    if (cd "$src" && apt-get source -qq "$s=$v" >"$src/.$s.log" 2>&1); then
      echo "$v" > "$src/.$s.version"
      return 0
    fi
  done
  echo "setup: could not fetch the source package $s" >&2
  cat "$src/.$s.log" >&2 || true
  return 1
}
for s in "${sources[@]}"; do fetch_source "$s"; done
versions=$(for s in "${sources[@]}"; do echo "$s=$(cat "$src/.$s.version")"; done)
key=$(echo "$versions $(sha1sum "$root/scripts/setup.sh" "$root/scripts/build-deps.sh" "$root/cmake/toolchain-i686-mingw.cmake" | cut -c1-40)" | sha1sum | cut -c1-40)
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$key" ]; then
  exit 0
fi

rm -rf "$prefix" "$deps/work"
bash "$root/scripts/build-deps.sh" "$src" "$deps/work" "$prefix" "$root/cmake/toolchain-i686-mingw.cmake"
echo "$key" > "$prefix/.stamp"
