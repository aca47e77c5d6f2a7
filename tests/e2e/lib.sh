# End-to-end harness: a real X server, the simulated device, and the real manager in a sandbox whose
# /dev/com2 is the simulated device's line. Driven with key presses and clicks as a person would.
# Sourced by the test scripts; needs TAVRIN, DEVSIM and SHOTS (the screenshot folder) in the
# environment.
set -euo pipefail

: "${TAVRIN:?path of the tavrin executable}"
: "${DEVSIM:?path of the devsim executable}"
: "${SHOTS:?folder for screenshots}"
mkdir -p "$SHOTS"

E2E_TMP=$(mktemp -d)
E2E_PIDS=()
E2E_NAME=$(basename "$0" .sh)

e2e_cleanup() {
  local status=$?
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "--- devsim log"; cat "$E2E_TMP/devsim.log" 2>/dev/null || true
    echo "--- tavrin log"; cat "$E2E_TMP/tavrin.log" 2>/dev/null || true
  fi
  rm -rf "$E2E_TMP"
  exit "$status"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  shot "failure" || true
  exit 1
}

# wait_for SECONDS COMMAND...: polls the command until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.05
  done
}

start_x() {
  export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/run" XDG_CONFIG_HOME="$E2E_TMP/home/.config"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  Xvfb -displayfd 3 -nolisten tcp -nolock -screen 0 1024x768x24 3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 test -s "$E2E_TMP/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
  unset QT_QPA_PLATFORM
}

start_devsim() {
  "$DEVSIM" --link "$E2E_TMP/com2" >"$E2E_TMP/devsim.log" 2>&1 &
  DEVSIM_PID=$!
  E2E_PIDS+=($DEVSIM_PID)
  wait_for 10 test -L "$E2E_TMP/com2" || fail "devsim did not start"
  DEVSIM_PTY=$(readlink "$E2E_TMP/com2")
}

MAIN_CAPTION="Quorvel Clock kezelő 1.0"

start_tavrin() {
  local sandbox=(bwrap --bind / / --dev /dev --proc /proc --dev-bind "$DEVSIM_PTY" /dev/com2)
  for d in /var/lock /run/lock; do
    if [ -d "$d" ] && [ ! -L "$d" ]; then sandbox+=(--tmpfs "$d"); fi
  done
  "${sandbox[@]}" env QT_QPA_PLATFORM=xcb "$TAVRIN" -style Fusion >"$E2E_TMP/tavrin.log" 2>&1 &
  TAVRIN_PID=$!
  E2E_PIDS+=($TAVRIN_PID)
  wait_for 20 window_id "$MAIN_CAPTION" || fail "the main window did not appear"
  MAIN_WINDOW=$(window_id "$MAIN_CAPTION")
}

# The id of the visible window whose caption begins with the text.
window_id() {
  local w
  for w in $(xdotool search --onlyvisible --name "^$1" 2>/dev/null); do
    echo "$w"
    return 0
  done
  return 1
}

# Whether no visible window has a caption that begins with the text.
no_window() { ! window_id "$1" >/dev/null; }

visible_captions() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool getwindowname "$w"
  done
}

# Commands the simulated device has taken (its log has one line per command, led by its byte).
devsim_commands() { grep -E '^[0-9A-F]{2} ' "$E2E_TMP/devsim.log" || true; }

devsim_has() { grep -qE "$1" "$E2E_TMP/devsim.log"; }

key() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
  sleep 0.1
}

type_text() {
  xdotool type --delay 20 "$1"
  sleep 0.05
}

# click X Y: a left click at a screen position.
click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.1
}

shot() {
  import -window root "$SHOTS/$E2E_NAME-$1.png"
}

# window_shot NAME WINDOW: a screenshot of one window.
window_shot() {
  import -window "$2" "$SHOTS/$E2E_NAME-$1.png"
}
