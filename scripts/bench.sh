#!/usr/bin/env bash
# Runs every benchmark after a build and prints their figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
for b in $(find build -maxdepth 4 -type f -name 'bench_*' -perm -u+x ! -name bench_minimal_webview | sort); do
  echo "==== $(basename "$b")"
  "$b"
done
echo "==== start-up"
bash scripts/with-display.sh bash bench/startup.sh
