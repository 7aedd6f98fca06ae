#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt (root or sudo), and checks the
# installed program: on the menu, the handler of video files, and playing a video from
# /usr/bin/orvena. The package stays installed when ORVENA_KEEP_PACKAGE=1, else it is removed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target orvena orvena_icons
rm -f build/orvena_*.deb
(cd build && cpack -G DEB)
deb="$(ls build/orvena_*.deb)"
echo "package: $deb"
# Without recommends: what the program needs is in Depends, and a test machine should not gain
# more than the package itself.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb"

status=0
(cd e2e && ORVENA_BINARY=/usr/bin/orvena bash ../scripts/with-display.sh \
  npm run --silent test:files -- package/installed.test.mjs) || status=$?

if [ "${ORVENA_KEEP_PACKAGE:-}" != 1 ]; then
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvena
fi
exit $status
