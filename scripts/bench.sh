#!/usr/bin/env bash
# Runs every benchmark after a build and prints their figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
for b in $(find build -maxdepth 4 -type f -name 'bench_*' -perm -u+x ! -name bench_minimal_webview ! -name bench_pixel_wait | sort); do
  echo "==== $(basename "$b")"
  "$b"
done
echo "==== start-up"
bash scripts/with-display.sh bash bench/startup.sh
echo "==== open to first frame"
(cd e2e && bash ../scripts/with-display.sh node bench/first-frame.mjs)
echo "==== page: subtitle parsing and lookup"
(cd page && npm run --silent bench:subs)
echo "==== page: seeks issued under key repeat"
(cd page && npx vite-node bench/seeks.ts)
echo "==== subtitles: frame times and CPU while 1080p plays, none, SubRip and karaoke ASS"
(cd e2e && bash ../scripts/with-display.sh node bench/subtitle-cost.mjs)
echo "==== library: 5,000 stored videos and thumbnail captures"
(cd e2e && bash ../scripts/with-display.sh node bench/library.mjs)
echo "==== memory across videos and seeks, idle CPU (LONG_MINUTES=20 for the full figure)"
(cd e2e && bash ../scripts/with-display.sh node bench/memory.mjs)
echo "==== first frame, seeks, CPU and memory beside other players"
bash bench/setup-peers.sh
(cd e2e && bash ../scripts/with-display.sh node bench/first-frame-peers.mjs)
