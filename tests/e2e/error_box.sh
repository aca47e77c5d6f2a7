#!/usr/bin/env bash
# The error box in a real X server with no window manager: the diagnostics window open, the line gone
# (the device's end closed), "Ping" pressed twice. Each press shows one box; closing the second one
# leaves the diagnostics window and the main window up and the program running.
source "$(dirname "$0")/lib.sh"

start_x
start_devsim
start_tavrin

key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Return # "Diagnosztika"
wait_for 10 window_id "Diagnosztika" || fail "the diagnostics window did not open"
DIAG_WINDOW=$(window_id "Diagnosztika")
dleft=336
dtop=239

kill "$DEVSIM_PID"
wait "$DEVSIM_PID" 2>/dev/null || true
sleep 0.5

for press in 1 2; do
  click $((dleft + 48 + 37)) $((dtop + 32 + 12)) # "Ping"
  wait_for 10 window_id "tavrin" || fail "press $press: no error box"
  BOX=$(window_id "tavrin")
  window_shot "box-$press" "$BOX"
  key "$BOX" Return
  wait_for 5 no_window 'tavrin$' || fail "press $press: the box stayed"
  sleep 0.5
  kill -0 "$TAVRIN_PID" 2>/dev/null || fail "press $press: closing the box ended the program"
  window_id "Diagnosztika" >/dev/null || fail "press $press: closing the box closed the diagnostics window"
  window_id "$MAIN_CAPTION" >/dev/null || fail "press $press: closing the box closed the main window"
done
shot after
echo "PASS"
