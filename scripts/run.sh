#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it. Arguments are paths to open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target orvena
exec "$root/build/orvena" "$@"
