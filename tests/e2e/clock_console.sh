#!/usr/bin/env bash
# The main window, the diagnostics window and the about window against the simulated device, driven
# as a person would: a date and time set and uploaded, read back, a mode chosen, a ping, the about
# window on the device's display.
source "$(dirname "$0")/lib.sh"

start_x
start_devsim
start_tavrin

# Without a window manager the main window stands at 245, 122; its controls lie 19 px lower than
# their client positions, below the menu bar.
left=245
top=$((122 + 19))
field() { click $((left + $1 + 12)) $((top + $2 + 10)); key "$MAIN_WINDOW" ctrl+a; }

field 118 48 && type_text 7   # hour
key "$MAIN_WINDOW" Tab ctrl+a && type_text 8
key "$MAIN_WINDOW" Tab ctrl+a && type_text 9
key "$MAIN_WINDOW" Tab ctrl+a && type_text 15   # day
key "$MAIN_WINDOW" Tab ctrl+a && type_text 2030 # year
key "$MAIN_WINDOW" Tab ctrl+a && type_text Szerda
key "$MAIN_WINDOW" Tab ctrl+a && type_text November
window_shot main-window "$MAIN_WINDOW"
click $((left + 112 + 37)) $((top + 280 + 12)) # "Feltölt"
wait_for 5 devsim_has '^FD set-time 07:08:09 offset 185' || fail "Feltölt did not set the clock"
wait_for 5 devsim_has '^F4 set-date day 15 weekday 2 month 10 year 2030' || fail "Feltölt did not set the date"

# Other values into the fields; "Letölt" brings the device's back, and a second "Feltölt" sends
# what the fields then show.
field 242 184 && type_text 1
field 166 120 && type_text Kedd
field 118 184 && type_text December
field 186 224 && type_text 2010
click $((left + 232 + 37)) $((top + 280 + 12)) # "Letölt"
wait_for 5 devsim_has '^F5 get-date' || fail "Letölt did not reach the device"
sleep 0.5
window_shot downloaded "$MAIN_WINDOW"
click $((left + 112 + 37)) $((top + 280 + 12)) # "Feltölt"
uploads_of_the_date() { [ "$(grep -c '^F4 set-date day 15 weekday 2 month 10 year 2030' "$E2E_TMP/devsim.log")" -eq 2 ]; }
wait_for 5 uploads_of_the_date ||
  fail "the downloaded date did not come back into the fields"
grep -qE '^FD set-time 07:08:(09|1[0-9]) offset 185' <(grep '^FD' "$E2E_TMP/devsim.log" | tail -n1) ||
  fail "the downloaded time did not come back into the fields"

# "Idozités" is the fourth entry of the menu bar; its first item is "Minden Nap".
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Right Return Return
wait_for 5 devsim_has '^F0 schedule-mode every-day' || fail "the mode choice did not reach the device"

# "Diagnosztika", the second entry: a ping ticks "Ping OK." for about a second.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Return
wait_for 10 window_id "Diagnosztika" || fail "the diagnostics window did not open"
DIAG_WINDOW=$(window_id "Diagnosztika")
dleft=336
dtop=239
box() { import -window root -crop 20x20+$((dleft + 44))+$((dtop + 62)) "$E2E_TMP/$1.png"; }
box before
click $((dleft + 48 + 37)) $((dtop + 32 + 12)) # "Ping"
wait_for 5 devsim_has '^FF ping' || fail "the ping did not reach the device"
sleep 0.3
box during
window_shot diagnostics "$DIAG_WINDOW"
sleep 1.2
box after
differs() { [ "$(compare -metric AE "$E2E_TMP/$1.png" "$E2E_TMP/$2.png" null: 2>&1)" != "0" ]; }
differs before during || fail "\"Ping OK.\" was not ticked"
differs before after && fail "\"Ping OK.\" stayed ticked"
click $((dleft + 344 + 37)) $((dtop + 160 + 12)) # "Bezár"
wait_for 5 devsim_has '^F7 time-stream-stop' || fail "Bezár did not stop the stream"
wait_for 5 no_window 'Diagnosztika' || fail "Bezár did not close the window"

# "About", the last entry: the device's display shows the product and the credit.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Right Right Return
wait_for 10 window_id "About" || fail "the about window did not open"
ABOUT_WINDOW=$(window_id "About")
wait_for 5 devsim_has '^display \|Quorvel Clock1.0\|BY: Tavrin Labor\|' || fail "the display does not show the product"
window_shot about "$ABOUT_WINDOW"
click $((262 + 120 + 37)) $((189 + 144 + 12)) # "Bezár"
wait_for 5 devsim_has '^F2 display-end' || fail "Bezár did not give the display back"
echo "PASS"
