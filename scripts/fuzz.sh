#!/usr/bin/env bash
# Runs the mutation tests' driver longer than ctest does, by hand.
#
#   scripts/fuzz.sh [-s SEED] [-n COUNT] [-f FIRST] [-m MODE] [-t] [TARGET...]
#   scripts/fuzz.sh -r TARGET FILE      runs one kept input in the foreground
#
# Targets: images key-texts colour-texts property-texts skin-documents
# skin-packs (all when none is named). COUNT inputs (default 100000) from
# number FIRST (default 0) of the run with SEED (default 1) go through each
# target, in batches in child processes; each fault found (crash, hang,
# leaked handle) is printed with the input it was kept in, under
# <build>/artifacts/fuzz; -t prints each input's time. MODE is the Wine
# prefix, default or classic. The tree must be built (scripts/test.sh);
# TAVLIN_BUILD_DIR picks it (default build/). A replay takes a kept input's
# seed and number from its file name. The runs use Wine prefixes of their own
# (<build>/wine-fuzz), so a test run ending its Wine sessions meanwhile does
# not end these.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVLIN_BUILD_DIR:-$root/build}

seed=1 count=100000 first=0 mode=default replay=""
while getopts "s:n:f:m:r:th" option; do
  case $option in
    s) seed=$OPTARG ;;
    n) count=$OPTARG ;;
    f) first=$OPTARG ;;
    m) mode=$OPTARG ;;
    t) export TAVLIN_FUZZ_TRACE=1 ;;
    r) replay=$OPTARG ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# The test program and test of each target.
declare -A programs=(
  [images]=core_fuzz_tests [key-texts]=core_fuzz_tests
  [colour-texts]=skin_fuzz_tests [property-texts]=skin_fuzz_tests
  [skin-documents]=skin_fuzz_tests [skin-packs]=skin_fuzz_tests)
declare -A tests=(
  [images]=ImageFuzzTest.* [key-texts]=HotKeyFuzzTest.*
  [colour-texts]=SkinTextFuzzTest.MutatedColourTexts* [property-texts]=SkinTextFuzzTest.MutatedPropertyTexts*
  [skin-documents]=SkinFileFuzzTest.MutatedSkinDocuments* [skin-packs]=SkinFileFuzzTest.MutatedAndRepacked*)

program_of() {
  local program=$build/bin/${programs[$1]:-}.exe
  [ -n "${programs[$1]:-}" ] || { echo "fuzz: no target $1" >&2; exit 2; }
  [ -f "$program" ] || { echo "fuzz: $program is not built (scripts/test.sh builds it)" >&2; exit 2; }
  echo "$program"
}

export TAVLIN_WINE_MODE=$mode
export TAVLIN_WINE_ROOT=${TAVLIN_WINE_ROOT:-$build/wine-fuzz}
if [ -n "$replay" ]; then
  file=${1:?usage: fuzz.sh -r TARGET FILE}
  case $file in /*) ;; *) file=$(pwd)/$file ;; esac
  exec bash "$root/scripts/wine-run.sh" "$(program_of "$replay")" --fuzz-replay "$replay" "Z:${file//\//\\}"
fi

[ $# -gt 0 ] || set -- images key-texts colour-texts property-texts skin-documents skin-packs
export TAVLIN_FUZZ_SEED=$seed TAVLIN_FUZZ_COUNT=$count TAVLIN_FUZZ_FIRST=$first
# A long run is not a hung test.
export TAVLIN_TEST_WATCHDOG_MS=2000000000
status=0
for target in "$@"; do
  program=$(program_of "$target")
  echo "fuzz: $target, inputs $first to $((first + count - 1)) of seed $seed ($mode)"
  start=$SECONDS
  bash "$root/scripts/wine-run.sh" "$program" --gtest_filter="${tests[$target]}" --gtest_brief=1 || status=1
  echo "fuzz: $target took $((SECONDS - start)) s"
done
# No keep-alive program runs there: the Wine session ends with the last run.
exit $status
