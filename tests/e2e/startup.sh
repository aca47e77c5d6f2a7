#!/usr/bin/env bash
# Start-up: only the main window is shown, and nothing reaches the device.
source "$(dirname "$0")/lib.sh"

start_x
start_devsim
start_tavrin

sleep 3.5 # past the main window's 3 s status timer, which must not write either
captions=$(visible_captions)
echo "visible windows: $captions"
[ "$(printf '%s\n' "$captions" | grep -c .)" -eq 1 ] || fail "more than one window shown: $captions"
printf '%s\n' "$captions" | grep -q "^$MAIN_CAPTION" || fail "the main window is not the one shown"
window_shot main "$MAIN_WINDOW"

commands=$(devsim_commands)
[ -z "$commands" ] || fail "the device took commands at start-up: $commands"

# "File" > "Kilép" ends the program, still without a word to the device.
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Return
key "$MAIN_WINDOW" Return
wait_for 10 bash -c "! kill -0 $TAVRIN_PID" || fail "Kilép did not end the program"
[ -z "$(devsim_commands)" ] || fail "the device took commands at exit: $(devsim_commands)"
echo "PASS"
