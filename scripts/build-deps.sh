#!/usr/bin/env bash
# Cross-builds the dependencies as static libraries for i686 Windows.
#   build-deps.sh <unpacked sources> <work dir> <install prefix> <toolchain file>
set -euo pipefail
src=$1 work=$2 prefix=$3 toolchain=$4
mkdir -p "$work" "$prefix"

dir_of() { ls -d "$src/$1"-*/ | head -n 1; }

common=(
  -G Ninja -Wno-dev
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DTAVLIN_DEPS_PREFIX="$prefix"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_C_FLAGS=-msse2 -mfpmath=sse"
  -DZLIB_USE_STATIC_LIBS=ON
)

build_one() {
  local name=$1 dir=$2; shift 2
  cmake -S "$dir" -B "$work/$name" "${common[@]}" "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -n 40 "$work/$name.configure.log"; exit 1; }
  cmake --build "$work/$name" >"$work/$name.build.log" 2>&1 || { tail -n 40 "$work/$name.build.log"; exit 1; }
  cmake --install "$work/$name" >"$work/$name.install.log" 2>&1 || { tail -n 40 "$work/$name.install.log"; exit 1; }
}

# expat: Debian's patches test "#if XML_DTD == 1", which the CMake header leaves empty.
expat=$(dir_of expat)
[ -f "$expat/CMakeLists.txt" ] || expat=$expat/expat
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/; s/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' "$expat/expat_config.h.cmake"

build_one expat "$expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF &
build_one libpng "$(dir_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF &
build_one libjpeg-turbo "$(dir_of libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF &
build_one pcre2 "$(dir_of pcre2)" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
  -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_STATIC_PIC=OFF &
off=()
for o in OPENSSL MBEDTLS NETTLE CNG LIBB2 LZ4 LZO LZMA ZSTD BZip2 LIBXML2 EXPAT PCREPOSIX PCRE2POSIX ICONV ACL XATTR; do
  off+=("-DENABLE_$o=OFF")
done
build_one libarchive "$(dir_of libarchive)" "${off[@]}" -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
  -DENABLE_TEST=OFF -DENABLE_WERROR=OFF -DENABLE_INSTALL=ON -DPOSIX_REGEX_LIB=NONE -DENABLE_UNZIP=OFF &

fail=0
for job in $(jobs -p); do wait "$job" || fail=1; done
[ "$fail" = 0 ] || { echo "build-deps: a dependency failed to build" >&2; exit 1; }
