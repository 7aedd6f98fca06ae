#!/usr/bin/env bash
# Start-up benchmark: time from exec to the window being shown with its page painted, for the
# program and for a bare GTK + WebKitGTK program showing a blank page, side by side; then the
# resident memory of the idle program. Run inside scripts/with-display.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
minimal="$root/build/bench_minimal_webview"
orvena="$root/build/orvena"
for b in "$minimal" "$orvena"; do [ -x "$b" ] || { echo "startup: $b is missing; build first" >&2; exit 1; }; done
home="$(mktemp -d)"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config"

# Sets $ms to the milliseconds from exec until a mapped window named $1 exists, $pid to its process.
time_to_window() {
  local name="$1"
  shift
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 2000); do
    if xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1; then
      t1=$(date +%s%N)
      ms=$(((t1 - t0) / 1000000))
      return 0
    fi
    sleep 0.005
  done
  ms=99999
}
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One warm-up run each so that both start from the same disk cache.
time_to_window Minimal "$minimal"; stop
time_to_window Orvena "$orvena"; stop

m=() o=()
for _ in $(seq 1 "$runs"); do
  time_to_window Minimal "$minimal"; m+=("$ms"); stop
  time_to_window Orvena "$orvena"; o+=("$ms"); stop
done
mm=$(printf '%s\n' "${m[@]}" | median)
om=$(printf '%s\n' "${o[@]}" | median)

time_to_window Orvena "$orvena"
sleep 4
rss_main=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
rss_all=$rss_main
for c in $(ps -o pid= --ppid $pid); do
  r=$(awk '/VmRSS/ {print $2}' /proc/$c/status 2>/dev/null || echo 0)
  rss_all=$((rss_all + ${r:-0}))
done
stop
rm -rf "$home"

printf '\nstart-up to painted window (median of %s runs, ms)\n' "$runs"
printf '  %-28s %8s   runs: %s\n' "minimal GTK + WebKitGTK" "$mm" "${m[*]}"
printf '  %-28s %8s   runs: %s\n' "orvena" "$om" "${o[*]}"
printf '  ratio orvena / minimal: %s\n' "$(awk -v a="$om" -v b="$mm" 'BEGIN {printf "%.2f", a / b}')"
printf 'idle resident memory: orvena process %d MiB, with its web processes %d MiB\n' \
  $((rss_main / 1024)) $((rss_all / 1024))
