#!/usr/bin/env bash
# Runs a command inside a private X server with a window manager and a D-Bus session, the
# way the program meets a desktop. Used by the tests and benchmarks.
set -euo pipefail
if [ "${ORVENA_IN_DISPLAY:-}" = 1 ]; then exec "$@"; fi
export ORVENA_IN_DISPLAY=1 NO_AT_BRIDGE=1
# Only the private X server: never a desktop session the caller happens to have.
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY
# The command starts only once the window manager has taken the screen: a window mapped
# before that is never managed, so it could not be maximised, moved or kept on top.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  dbus-run-session -- bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
    "$@"
    rc=$?
    kill $wm 2>/dev/null
    exit $rc' _ "$@"
