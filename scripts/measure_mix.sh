#!/usr/bin/env bash
# The loudest samples of the desktop's mixed sound: the game runs untouched on a
# private Xvfb with SDL's disk audio driver (the mix at the real rate, as signed
# 16-bit stereo at 44100 Hz), through the intro and the menu into attract
# matches, whose computer players shoot every few seconds. Prints, for the menu
# (its music at full level) and for the attract matches, the peak of the mix in
# full scale, how many samples reached full scale (32767 or -32768: clipped), and
# the RMS level.
#
#   scripts/measure_mix.sh BINARY [ATTRACT_SECONDS]   (default 120 s of attract)
#
# Attract mode starts after 30 idle seconds in the menu, so a run takes about 40 s
# more than ATTRACT_SECONDS. Needs (Debian): xvfb, xdotool, sox.
set -eu
GAME=${1:?usage: measure_mix.sh BINARY [ATTRACT_SECONDS]}
SECS=${2:-120}
[ -x "$GAME" ] || { echo "no binary at $GAME" >&2; exit 1; }
TMP=$(mktemp -d "${TMPDIR:-/tmp}/measure-mix.XXXXXX")
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
  stop_x
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
source "$(dirname "$0")/private_x.sh"
start_x 1024x768

RATE_BYTES=$((44100 * 2 * 2))
AUDIO=$TMP/audio.raw
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" "$GAME" >"$TMP/app.out" 2>&1 &
APP_PID=$!
size() { stat -c %s "$AUDIO" 2>/dev/null || echo 0; }
# The sound device opens with the menu's music; the menu is idle for 30 s from then.
until [ "$(size)" -gt 0 ]; do
  kill -0 "$APP_PID" 2>/dev/null || { echo "the game ended: $(cat "$TMP/app.out")" >&2; exit 1; }
  sleep 0.1
done
MENU_END=$((31 * RATE_BYTES))
END=$((MENU_END + SECS * RATE_BYTES))
until [ "$(size)" -ge "$END" ]; do
  kill -0 "$APP_PID" 2>/dev/null || { echo "the game ended: $(cat "$TMP/app.out")" >&2; exit 1; }
  sleep 0.5
done
kill -TERM "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""

# figures FROM TO NAME: the slice's peak, clipped samples and RMS.
figures() {
  dd if="$AUDIO" bs=4096 iflag=skip_bytes,count_bytes skip="$1" count=$(($2 - $1)) 2>/dev/null | od -An -v -td2 -w2 |
    awk -v name="$3" '{ v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v; if ($1 >= 32767 || $1 <= -32768) clipped++;
                        sum += $1 * $1; n++ }
                      END { printf "%-22s peak %.5f of full scale, %d samples at full scale, RMS %.4f (%d s)\n",
                                   name, peak / 32768, clipped, sqrt(sum / n) / 32768, n / 88200 }'
}
figures $((2 * RATE_BYTES)) "$MENU_END" "menu (its music)"
figures "$MENU_END" "$END" "attract matches"
