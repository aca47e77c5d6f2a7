#!/usr/bin/env bash
# The device unplugged while a schedule download waits for its answer: one error box naming the lost
# line, the progress window gone, and once the box is closed the schedules window is still up and the
# program runs on.
source "$(dirname "$0")/lib.sh"

start_x
start_devsim
start_tavrin

# "Idozités" is the fourth entry of the menu bar, "Beállít" its fourth item.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Right Return
key "$MAIN_WINDOW" Down Down Down Return
wait_for 5 window_id "Időzítések" || fail "Idozités > Beállít did not open the schedules window"

# The device takes the request but never answers, then goes away: killing it closes its end of the
# pseudo-terminal, as pulling the adapter would.
kill -STOP "$DEVSIM_PID"
click $((202 + 373)) $((119 + 468)) # "Letölt"
wait_for 5 window_id "Adatok Küldés" || fail "Letölt showed no progress window"
kill -KILL "$DEVSIM_PID"

error_boxes() { xdotool search --onlyvisible --name '^tavrin$' 2>/dev/null | grep -c . || true; }
wait_for 5 window_id 'tavrin$' || fail "the lost line was not told"
wait_for 5 no_window 'Adatok Küldés' || fail "the progress window stayed"
sleep 0.5
[ "$(error_boxes)" -eq 1 ] || fail "$(error_boxes) error boxes for one lost line"
BOX=$(window_id tavrin)
window_shot box "$BOX"

key "$BOX" Return
wait_for 5 no_window 'tavrin$' || fail "the error box did not close"
sleep 0.5
shot after-box
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "closing the box ended the program"
window_id "Időzítések" >/dev/null || fail "closing the box closed the schedules window"
[ "$(error_boxes)" -eq 0 ] || fail "another box followed"
echo "PASS"
