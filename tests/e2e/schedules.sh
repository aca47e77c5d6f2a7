#!/usr/bin/env bash
# The schedules window, reached from the main window's menu: a seven-day schedule entered as a person
# would, uploaded into the device's schedule memory, and downloaded back by a new run of the manager.
source "$(dirname "$0")/lib.sh"

# Without a window manager the window stands exactly at its designed position, 202, 119.
LEFT=202
TOP=119

# at X Y: a click at a position inside the schedules window.
at() { click $((LEFT + $1)) $((TOP + $2)); }

open_schedules() {
  # "Idozités" is the fourth entry of the menu bar, "Beállít" its fourth item.
  key "$MAIN_WINDOW" alt
  key "$MAIN_WINDOW" Right Right Right Return
  key "$MAIN_WINDOW" Down Down Down Return
  wait_for 5 window_id "Időzítések" || fail "Idozités > Beállít did not open the schedules window"
  SCHEDULES_WINDOW=$(window_id "Időzítések")
}

# field X Y TEXT: the number field at X, Y gets TEXT typed over its contents.
field() {
  at "$1" "$2"
  key "$SCHEDULES_WINDOW" ctrl+a
  type_text "$3"
}

# Printable form of codes, as the simulated device logs an image.
printable() {
  local c out=""
  for c in "$@"; do
    if [ "$c" -ge 32 ] && [ "$c" -lt 127 ] && [ "$c" -ne 92 ] && [ "$c" -ne 124 ]; then
      out+=$(printf "\\x$(printf %02x "$c")")
    else
      out+=$(printf '\\x%02X' "$c")
    fi
  done
  printf '%s' "$out"
}

# The window's schedule parts that a download writes, cut out of a screenshot of the window.
schedule_parts() {
  xdotool mousemove 0 0
  sleep 0.3
  window_shot "$1" "$SCHEDULES_WINDOW"
  convert "$SHOTS/$E2E_NAME-$1.png" -crop 470x45+10+38 +repage "$E2E_TMP/$1-every-day.png"
  convert "$SHOTS/$E2E_NAME-$1.png" -crop 476x222+16+152 +repage "$E2E_TMP/$1-seven-day.png"
}

same_picture() {
  local differing
  differing=$(compare -metric AE "$E2E_TMP/$1" "$E2E_TMP/$2" null: 2>&1) || true
  [ "$differing" = "0" ] || fail "$1 and $2 differ in $differing pixels"
}

start_x
start_devsim
start_tavrin
open_schedules

# Every day 6:30 to 22:15.
field 127 59 6
key "$SCHEDULES_WINDOW" Tab ctrl+a
type_text 30
key "$SCHEDULES_WINDOW" Tab ctrl+a
type_text 22
key "$SCHEDULES_WINDOW" Tab ctrl+a
type_text 15

# Monday to Sunday: on hour, on minute, off hour, off minute, active.
days=(
  "7 5 18 30 1"
  "6 45 17 0 0"
  "8 0 20 15 1"
  "0 0 23 59 0"
  "12 30 13 45 1"
  "9 10 22 5 0"
  "23 59 0 1 1"
)
expected=(78 54 63 70)
for d in 1 2 3 4 5 6 7; do
  read -r on_h on_m off_h off_m active <<<"${days[d - 1]}"
  if [ "$d" -gt 1 ]; then
    at 80 410 # the day selector's text; the arrow key moves it to the next day
    key "$SCHEDULES_WINDOW" Down
  fi
  field 183 411 "$on_h"
  key "$SCHEDULES_WINDOW" Tab ctrl+a
  type_text "$on_m"
  key "$SCHEDULES_WINDOW" Tab ctrl+a
  type_text "$off_h"
  key "$SCHEDULES_WINDOW" Tab ctrl+a
  type_text "$off_m"
  at 445 412 # "Felvisz"
  if [ "$active" = 1 ]; then
    at 400 $((192 + 24 * (d - 1) + 8)) # the day's "Aktív" box
  fi
  flag=$((64 * active))
  expected+=($((48 + on_h + 32 + flag)) $((48 + on_m)) $((48 + d)) $((48 + off_h + flag)) $((48 + off_m)) $((48 + d)))
done

at 101 468 # "Feltölt"
wait_for 5 devsim_has '^FA schedule-end, image committed' || fail "Feltölt did not reach the device"
image=$(printable "${expected[@]}")
grep -qxF "FB schedule-write |$image|" "$E2E_TMP/devsim.log" ||
  fail "the device holds another schedule than the one entered: $(grep 'schedule-write' "$E2E_TMP/devsim.log")"
schedule_parts entered

# A new run of the manager starts from an empty window; the device keeps its schedule memory.
at 245 468 # "Bezár"
wait_for 5 no_window 'Időzítések' || fail "Bezár did not close the window"
key "$MAIN_WINDOW" alt
key "$MAIN_WINDOW" Return
key "$MAIN_WINDOW" Return
wait_for 10 bash -c "! kill -0 $TAVRIN_PID" || fail "Kilép did not end the program"
start_tavrin
open_schedules
schedule_parts cleared

# The device holds its answer back for a moment, so that the progress window can be seen.
kill -STOP "$DEVSIM_PID"
at 373 468 # "Letölt"
wait_for 5 window_id "Adatok Küldés" || fail "Letölt showed no progress window"
window_shot progress "$(window_id "Adatok Küldés")"
kill -CONT "$DEVSIM_PID"
wait_for 5 devsim_has '^FC schedule-read' || fail "Letölt did not reach the device"
wait_for 5 no_window 'Adatok Küldés' || fail "the progress window stayed"
schedule_parts downloaded
same_picture entered-every-day.png downloaded-every-day.png
same_picture entered-seven-day.png downloaded-seven-day.png
if compare -metric AE "$E2E_TMP/cleared-seven-day.png" "$E2E_TMP/downloaded-seven-day.png" null: 2>/dev/null; then
  fail "the new run's window already showed the schedule before the download"
fi

# Uploading what the window now shows gives the device the same image again.
at 101 468 # "Feltölt"
wait_for 5 bash -c "[ \$(grep -c '^FA schedule-end, image committed' '$E2E_TMP/devsim.log') -eq 2 ]" ||
  fail "the second Feltölt did not reach the device"
[ "$(grep -cxF "FB schedule-write |$image|" "$E2E_TMP/devsim.log")" -eq 2 ] ||
  fail "the downloaded schedule uploads as another: $(grep 'schedule-write' "$E2E_TMP/devsim.log")"
echo "PASS"
