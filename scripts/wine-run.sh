#!/usr/bin/env bash
# Runs a Windows program of the build under 32-bit Wine.
#
#   wine-run.sh program.exe [args...]
#
# TAVLIN_WINE_MODE picks the prefix: "default" (Wine's light visual style on) or
# "classic" (ThemeActive 0), optionally after a session name and a dash
# ("own-classic": a prefix and Wine session of its own, in the classic style).
# Prefixes live in <build>/wine and are made once, serialised by a lock. A
# hidden keep-alive program, started with its standard streams on /dev/null,
# keeps the Wine session up so that Wine's helper processes never hold a
# caller's output pipe and each run starts fast.
# TAVLIN_WINE_DISPLAY=x11 runs under the X display in DISPLAY instead of the
# null display driver (input-driven tests and screenshots). The program's
# standard input is /dev/null.
set -euo pipefail

program=$1; shift
mode=${TAVLIN_WINE_MODE:-default}
style=${mode##*-}
display=${TAVLIN_WINE_DISPLAY:-null}

find_build_root() {
  local d
  d=$(cd "$(dirname "$1")" && pwd)
  while [ "$d" != "/" ]; do
    [ -f "$d/CMakeCache.txt" ] && { echo "$d"; return; }
    d=$(dirname "$d")
  done
  echo "$(pwd)"
}
root=${TAVLIN_WINE_ROOT:-$(find_build_root "$program")/wine}
mkdir -p "$root"

export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d${TAVLIN_WINE_OVERRIDES:+;$TAVLIN_WINE_OVERRIDES}"
name=$mode
[ "$display" = null ] || name=$mode-$display
export WINEPREFIX=$root/$name
# Wine maps Z: to the root of the file system; converting by hand starts no
# Wine process (one would inherit the lock below).
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

make_prefix() {
  local reg=$root/$name.reg
  wineboot -i >/dev/null 2>&1 </dev/null 9>&- || true
  {
    echo 'REGEDIT4'
    echo
    echo '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
    echo '"Arial"="Liberation Sans"'
    echo '"Times New Roman"="Liberation Serif"'
    echo '"Courier New"="Liberation Mono"'
    echo
    if [ "$display" = null ]; then
      echo '[HKEY_CURRENT_USER\Software\Wine\Drivers]'
      echo '"Graphics"="null"'
      echo
    fi
    if [ "$style" = classic ]; then
      echo '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\ThemeManager]'
      echo '"ThemeActive"="0"'
      echo
    fi
  } >"$reg"
  wine regedit /S "$(windows_path "$reg")" >/dev/null 2>&1 </dev/null 9>&-
  wineserver -w 9>&-
  touch "$WINEPREFIX/.tavlin-ready"
}

keepalive=$root/keepalive.exe
start_keepalive() {
  local ready=$root/$name.alive pid
  rm -f "$ready"
  setsid wine "$keepalive" "$(windows_path "$ready")" </dev/null >/dev/null 2>&1 9>&- &
  pid=$!
  echo "$pid" >"$root/$name.pid"
  for _ in $(seq 1 600); do
    [ -f "$ready" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "wine-run: the keep-alive program did not start" >&2
}

(
  flock 9
  [ -f "$WINEPREFIX/.tavlin-ready" ] || make_prefix
  if [ -f "$keepalive" ]; then
    pid=$(cat "$root/$name.pid" 2>/dev/null || true)
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then start_keepalive; fi
  fi
) 9>"$root/$name.lock"

# The program's output goes through files: a Wine helper process started by
# this run inherits them instead of the caller's pipes, so the caller never
# waits for Wine's session to end.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
set +e
wine "$program" "$@" >"$out" 2>"$err" </dev/null
status=$?
# Under heavy load Wine's own loader now and then dies of SIGSEGV while the
# process ends, after the program has finished. A crash of the program itself
# is a Windows exception and ends differently, so this one is run again.
for _ in 1 2; do
  [ "$status" = 139 ] || break
  echo "wine-run: Wine's loader crashed (SIGSEGV); running the program again" >&2
  wine "$program" "$@" >"$out" 2>"$err" </dev/null
  status=$?
done
cat "$out"
cat "$err" >&2
# A test run that ends well prints its summary. When the Wine session dies
# under it, wine can end with 0 before the program ran: that is no pass.
if [ "$status" = 0 ]; then
  case " $* " in
    *" --gtest_list_tests "*) ;;
    *" --gtest_filter="*)
      if ! grep -q '^\[  PASSED  \]' "$out"; then
        echo "wine-run: the program ended with 0 but without its test summary" >&2
        status=1
      fi ;;
  esac
fi
exit $status
