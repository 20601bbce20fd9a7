#!/usr/bin/env bash
# The real game on the ALSA driver with no device to play on: the player must see
# the game's own line "antipodes: no audio device (...); playing without sound" and
# nothing else on stderr, none of the sound library's own error lines (libasound
# prints eight when there is no sound card, more from SDL's look at the devices
# when its configuration is missing). The game plays on, and SIGTERM ends it
# with status 0.
#
#   bash tests/e2e/no_sound_card_test.sh BUILD/antipodes
#
# Needs (Debian): xvfb xdotool imagemagick x11-utils.
set -uo pipefail
GAME=${1:?usage: no_sound_card_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need od awk
[ -x "$GAME" ] || fail "no game binary at $GAME"
GAME=$(cd "$(dirname "$GAME")" && pwd)/$(basename "$GAME")

# A configuration of ALSA's own whose default device names a device that is not
# there (on any machine, whatever sound cards it has).
printf 'pcm.!default { type plug slave.pcm "nowhere" }\n' >"$E2E_TMP/nowhere.conf"

# Each case: a name and the environment that leaves the game without a device.
CASES=(
  "no sound card (the system's configuration, a card that is not there)|ALSA_CARD=nowhere"
  "a default device that names no device|ALSA_CONFIG_PATH=$E2E_TMP/nowhere.conf"
  "no configuration at all (each look at the devices complains)|ALSA_CONFIG_PATH=$E2E_TMP/missing.conf"
)

LINE='^antipodes: no audio device (.*); playing without sound$'

start_x
note "Xvfb on $DISPLAY"

for c in "${CASES[@]}"; do
  IFS='|' read -r name setting <<<"$c"
  start_game "$GAME" SDL_AUDIODRIVER=alsa SDL_VIDEODRIVER=x11 "$setting"
  wait_window
  # The device is first asked for once the intro is over; a click cuts it short.
  skip_intro
  wait_for 10 "$name: the game saying that it plays without sound" grep -q "$LINE" "$E2E_TMP/game.err"
  # Whatever the probe printed came before the game's line, so it is all there now.
  stop_game
  [ "$STOP_STATUS" = 0 ] || fail "$name: SIGTERM gave status $STOP_STATUS: $(cat "$E2E_TMP/game.err")"
  lines=$(wc -l <"$E2E_TMP/game.err")
  { [ "$lines" -eq 1 ] && grep -q "$LINE" "$E2E_TMP/game.err"; } ||
    fail "$name: stderr holds $lines lines, not only the game's one about sound:
$(cat "$E2E_TMP/game.err")"
  note "$name: '$(cat "$E2E_TMP/game.err")'"
done

echo "PASS"
