#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

pkgs=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-plugins-ugly  # the ASF demuxer: .wmv plays only with it
  librsvg2-bin desktop-file-utils appstream xdg-utils libglib2.0-bin  # icons, installed-file checks, gio open
  nlohmann-json3-dev libicu-dev libbrotli-dev brotli
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev  # the media helper's prober
  libfontconfig-dev  # the subtitle renderer's fonts: system lookups and attached fonts' names
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth openbox dbus dbus-x11 at-spi2-core
  ffmpeg imagemagick x11-utils xdotool
  weston  # the headless compositor of the Wayland program test, and its screenshooter
  libwayland-dev wayland-protocols  # the idle-inhibit protocol the host binds itself
  sway  # a compositor that offers that protocol (Weston 10 does not), for the program test
  wl-clipboard  # reads the Wayland clipboard back in the program test
  # The desktop font choices (Arial, Verdana, Georgia…) resolve to these metric-compatible families.
  fonts-liberation2 fonts-dejavu-core
  nginx  # reference server for the media benchmark (bench_media), never the program's own
  nodejs npm
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node and npm may come from outside Debian on a developer machine; only ask apt for them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=(); for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || tmp+=("$p"); done; missing=("${tmp[@]}")
fi
if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
for dir in page e2e; do
  if [ -f "$dir/package-lock.json" ]; then
    if [ ! -f "$dir/node_modules/.package-lock.json" ] || ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.orvena-installed-lock"; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
      cp "$dir/package-lock.json" "$dir/node_modules/.orvena-installed-lock"
    fi
  fi
done
