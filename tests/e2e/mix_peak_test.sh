#!/usr/bin/env bash
# The mixed sound never reaches full scale: the game runs untouched into attract
# mode (after 30 idle seconds in the menu), whose computer players shoot every few
# seconds, blasts and the men they kill sounding over the music, and all that SDL's
# disk driver wrote (the menu's music at full level included) is read for samples
# at 32767 or -32768. About 100 s: the menu's wait and 60 s of attract matches.
# Longer runs and the figures: scripts/measure_mix.sh.
#
#   bash tests/e2e/mix_peak_test.sh BUILD/antipodes
set -uo pipefail
GAME=${1:?usage: mix_peak_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need od awk
start_x

AUDIO=$E2E_TMP/audio.raw
start_game "$GAME" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" SDL_VIDEODRIVER=x11
wait_window
ATTRACT_S=${MIX_ATTRACT_SECONDS:-60}
# The file grows at the real rate from the moment the device opens (the menu).
wait_audio "$AUDIO" $(((31 + ATTRACT_S) * AUDIO_BYTES_PER_S)) $((60 + ATTRACT_S))
stop_game 10
read -r peak clipped loud < <(od -An -v -td2 -w2 "$AUDIO" | awk '
  { v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v; if (v >= 32767) clipped++; if (v >= 16384) loud++ }
  END { print peak + 0, clipped + 0, loud + 0 }')
note "$(awk -v p="$peak" 'BEGIN { printf "%.5f", p / 32768 }') of full scale at the loudest; $clipped samples at full scale; $loud above half scale"
# Above half scale: the shots were heard (the matches were played, with sound).
[ "$loud" -gt 0 ] || fail "no sample above half scale: no shot was heard"
[ "$clipped" = 0 ] || fail "$clipped samples at full scale"
