#!/usr/bin/env bash
# wine-run.sh under an X display: the one in TAVLIN_X_DISPLAY (scripts/test.sh
# starts one for the whole run), else a private Xvfb for this program alone.
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${TAVLIN_X_DISPLAY:-}" ]; then
  export DISPLAY=$TAVLIN_X_DISPLAY TAVLIN_WINE_DISPLAY=x11
  exec "$here/wine-run.sh" "$@"
fi
exec "$here/with-xvfb.sh" "$here/wine-run.sh" "$@"
