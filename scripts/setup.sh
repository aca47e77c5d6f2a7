#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the manager need, where missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  # tests and the benchmark
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end runs: a real X server, input and screenshots, a private /dev for the device link
  xvfb xauth x11-utils xdotool imagemagick bubblewrap fonts-dejavu-core fonts-liberation2 dbus
  # the windows' face: Liberation Sans Narrow
  fonts-liberation
  # the desktop entry's check
  desktop-file-utils
  # the media player relay: real players on a private session bus, and tagged tracks for them
  dbus-daemon mpv mpv-mpris audacious audacious-plugins sox libsox-fmt-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
