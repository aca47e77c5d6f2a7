#!/usr/bin/env bash
# Installs what is missing, builds the manager and starts it.
#
# With a device attached as /dev/com2 (see the README's udev rule) the manager talks to it. Without
# one, the simulated device is started and the manager runs in a sandbox whose /dev/com2 is the
# simulated device's line; what the simulated device takes and shows is printed here. Force either
# with --real or --sim. Without a display the manager runs in a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=auto
case "${1:-}" in
  --real) mode=real ;;
  --sim) mode=sim ;;
  "") ;;
  *) echo "usage: $0 [--real|--sim]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavrin devsim

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -nolock -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
  echo "No display here: the manager runs in a virtual X server on $DISPLAY."
fi

if [ "$mode" = auto ]; then
  if [ -e /dev/com2 ] || [ -e /dev/com1 ]; then mode=real; else mode=sim; fi
fi

if [ "$mode" = real ]; then
  exec build/tavrin
fi

build/tools/devsim/devsim --link "$work/com2" &
pids+=($!)
for _ in $(seq 100); do [ -L "$work/com2" ] && break; sleep 0.05; done
pty=$(readlink "$work/com2")
echo "Simulated device on $pty, seen by the manager as /dev/com2 (COM2)."

sandbox=(bwrap --bind / / --dev /dev --proc /proc --dev-bind "$pty" /dev/com2)
# The serial lock files must not meet those of the machine's own /dev/com2.
for d in /var/lock /run/lock; do
  if [ -d "$d" ] && [ ! -L "$d" ]; then sandbox+=(--tmpfs "$d"); fi
done
"${sandbox[@]}" build/tavrin
