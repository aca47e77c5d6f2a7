#!/usr/bin/env bash
# The system settings window, reached from the main window's menu: reads the device's clock and sets
# it, as a person would.
source "$(dirname "$0")/lib.sh"

start_x
start_devsim
start_tavrin

# "Rendszer" is the third entry of the menu bar.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Right Right Return
wait_for 10 window_id "rendszerváltozók" || fail "the system settings window did not open"
SYSTEM_WINDOW=$(window_id "rendszerváltozók")

# Without a window manager the window stands exactly at its designed position, 273, 172.
left=273
top=172
click $((left + 48 + 37)) $((top + 128 + 12)) # "Letölt"
wait_for 5 devsim_has '^FE get-time' || fail "Letölt did not reach the device"
sleep 0.3
window_shot downloaded "$SYSTEM_WINDOW"

# Hour, minute and second typed into the fields, then "Feltölt".
click $((left + 144 + 15)) $((top + 128 + 11))
key "$SYSTEM_WINDOW" ctrl+a
type_text 7
key "$SYSTEM_WINDOW" Tab ctrl+a
type_text 8
key "$SYSTEM_WINDOW" Tab ctrl+a
type_text 9
click $((left + 320 + 37)) $((top + 128 + 12)) # "Feltölt"
wait_for 5 devsim_has '^FD set-time 07:08:09 offset 185' || fail "Feltölt did not set the device's clock"
window_shot uploaded "$SYSTEM_WINDOW"

click $((left + 184 + 37)) $((top + 232 + 12)) # "Bezár"
wait_for 5 no_window 'rendszerváltozók' || fail "Bezár did not close the window"
echo "PASS"
