#!/usr/bin/env bash
# Installs the other players the first-frame benchmark measures side by side. They are the
# benchmark's own yardsticks, timed from outside as black boxes; the program never depends on
# them, so they stay out of scripts/install-deps.sh and the package's dependencies.
set -euo pipefail
peers=(mpv celluloid totem)
missing=()
for p in "${peers[@]}"; do command -v "$p" >/dev/null 2>&1 || missing+=("$p"); done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
