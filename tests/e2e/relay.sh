#!/usr/bin/env bash
# The media player relay: a real player (mpv with its MPRIS plugin) on a private session bus plays a
# tagged track; with the relay box ticked the simulated device's display follows it.
source "$(dirname "$0")/lib.sh"

for p in dbus-daemon mpv sox; do command -v "$p" >/dev/null || fail "$p is not installed"; done
[ -r /usr/lib/mpv-mpris/mpris.so ] || fail "mpv-mpris is not installed"

start_x
dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$E2E_TMP/bus" \
  >"$E2E_TMP/dbus.out" || fail "dbus-daemon did not start"
E2E_PIDS+=($(sed -n 2p "$E2E_TMP/dbus.out"))
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$E2E_TMP/dbus.out")

sox -n -r 44100 -c 2 --add-comment "TITLE=Teszt dal" --add-comment "ARTIST=Tavrin Labor" \
  --add-comment "TRACKNUMBER=1" "$E2E_TMP/track.ogg" synth 120 sine 440 || fail "sox made no track"
mpv --no-config --idle=yes --no-video --ao=null --script=/usr/lib/mpv-mpris/mpris.so "$E2E_TMP/track.ogg" \
  >"$E2E_TMP/mpv.log" 2>&1 &
E2E_PIDS+=($!)
mpv_plays() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mpv /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:PlaybackStatus |
    grep -q Playing
}
wait_for 10 mpv_plays || fail "mpv does not play"

start_devsim
start_tavrin

left=245
top=$((122 + 19))
click $((left + 7)) $((top + 384 + 8)) # the relay box "Winamp Adatküldés"
wait_for 5 devsim_has '^F3 display-begin' || fail "ticking the relay box did not take the display"
wait_for 5 devsim_has '^display \|               T\|0khz 0K [0-9]+:[0-9]+ *\|' || fail "no first frame with the title"
wait_for 5 devsim_has '^display \|              Ta\|' || fail "the title does not scroll"
grep -E '^display \|' "$E2E_TMP/devsim.log" | tail -n1 | grep -qE '\|0khz 0K 1:5[0-9] *\|$' ||
  fail "the second line does not show the remaining time"
window_shot relay-on "$MAIN_WINDOW"

click $((left + 7)) $((top + 384 + 8))
wait_for 5 devsim_has '^F2 display-end' || fail "unticking the relay box did not give the display back"
window_shot relay-off "$MAIN_WINDOW"
echo "PASS"
