#!/usr/bin/env bash
# Keys typed right after a window opens go to the first control of its tab order, never to a control
# that changes the device; every window has its designed client area. A picture of each window is
# kept for comparison with its layout.
source "$(dirname "$0")/lib.sh"

start_x
start_devsim
start_tavrin

# client_size WINDOW WIDTHxHEIGHT: without a window manager the X window is the client area (with
# the menu bar, where there is one).
client_size() {
  local size
  size=$(xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p')
  [ "$size" = "$2" ] || fail "window $(xdotool getwindowname "$1") is $size, not $2"
}

client_size "$MAIN_WINDOW" 414x449
window_shot main "$MAIN_WINDOW"

# "Diagnosztika", the second entry of the menu bar. Its first control is the hour field, which takes
# no blank; a Space on the output button "Aktiv" would switch the device's output.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Return
wait_for 10 window_id "Diagnosztika" || fail "the diagnostics window did not open"
DIAG_WINDOW=$(window_id "Diagnosztika")
key "$DIAG_WINDOW" space
sleep 0.5
[ -z "$(devsim_commands)" ] || fail "a Space right after opening reached the device: $(devsim_commands)"
client_size "$DIAG_WINDOW" 489x204
window_shot diagnostics "$DIAG_WINDOW"
click $((336 + 344 + 37)) $((239 + 160 + 12)) # "Bezár"
wait_for 5 no_window 'Diagnosztika' || fail "Bezár did not close the window"

# "Rendszer", the third entry. Its first control is the offset field: a 7 typed at once replaces the
# offset, and "Feltölt" sends it; on the COM1 box a key would have moved the line to COM1.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Return
wait_for 10 window_id "rendszerváltozók" || fail "the system settings window did not open"
SYSTEM_WINDOW=$(window_id "rendszerváltozók")
key "$SYSTEM_WINDOW" 7
client_size "$SYSTEM_WINDOW" 442x323
window_shot system "$SYSTEM_WINDOW"
click $((273 + 320 + 37)) $((172 + 128 + 12)) # "Feltölt"
wait_for 5 devsim_has '^FD set-time [0-9:]+ offset 7( |$)' ||
  fail "Feltölt did not send the offset 7: $(devsim_commands)"
click $((273 + 184 + 37)) $((172 + 232 + 12)) # "Bezár"
wait_for 5 no_window 'rendszerváltozók' || fail "Bezár did not close the window"

# "About", the last entry.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Right Right Return
wait_for 10 window_id "About" || fail "the about window did not open"
ABOUT_WINDOW=$(window_id "About")
client_size "$ABOUT_WINDOW" 323x181
wait_for 5 devsim_has '^display ' || fail "the about window did not write the display"
window_shot about "$ABOUT_WINDOW"
click $((262 + 120 + 37)) $((189 + 144 + 12)) # "Bezár"
wait_for 5 no_window 'About' || fail "Bezár did not close the window"

# "Idozités" > "Beállít", and from it the progress window of a download, held up by a device that
# does not answer for a moment.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Right Return
key "$MAIN_WINDOW" Down Down Down Return
wait_for 10 window_id "Időzítések" || fail "the schedules window did not open"
SCHEDULES_WINDOW=$(window_id "Időzítések")
client_size "$SCHEDULES_WINDOW" 496x485
window_shot schedules "$SCHEDULES_WINDOW"
kill -STOP "$DEVSIM_PID"
click $((202 + 336 + 37)) $((119 + 456 + 12)) # "Letölt"
wait_for 5 window_id "Adatok Küldés" || fail "Letölt showed no progress window"
PROGRESS_WINDOW=$(window_id "Adatok Küldés")
client_size "$PROGRESS_WINDOW" 409x96
window_shot progress "$PROGRESS_WINDOW"
kill -CONT "$DEVSIM_PID"
wait_for 5 no_window 'Adatok Küldés' || fail "the progress window stayed"
echo "PASS"
