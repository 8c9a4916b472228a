#!/usr/bin/env bash
# Runs a command with a private Xvfb display, for input-driven tests and
# screenshots: Wine then uses its X11 driver (prefix "<mode>-x11").
#   with-xvfb.sh command [args...]
# TAVLIN_XVFB_SCREEN sets the screen (default 1920x1200x24).
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 "${TAVLIN_XVFB_SCREEN:-1920x1200x24}" -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo" || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number" TAVLIN_WINE_DISPLAY=x11
set +e
"$@"
exit $?
