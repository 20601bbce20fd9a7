#!/usr/bin/env bash
# The game's folders reach the machine only through platform/'s own headers: no
# file in them may include SDL, OpenGL, epoxy, emscripten or ENet, nor a header of
# a backend folder under platform/ (sdl/, headless/, and any added later).
# Prints each offending include as FILE:LINE and fails if there is one.
#
#   bash tests/arch/check_platform_includes.sh [ROOT]   (ROOT: the source tree)
set -u
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
# state/ holds the game's globals once they move out of app/; it is checked
# whether it exists yet or not.
GAME_FOLDERS=(battle frontend screen palette app state)

present=()
for folder in "${GAME_FOLDERS[@]}"; do
  [ -d "$ROOT/$folder" ] && present+=("$folder")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "FAIL: none of ${GAME_FOLDERS[*]} is in $ROOT: is that the source tree?" >&2
  exit 2
fi

cd "$ROOT" || exit 2
found=$(find "${present[@]}" -type f -print0 | sort -z | xargs -0 -r awk '
  match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/) {
    name = substr($0, RSTART, RLENGTH)
    sub(/^[^<"]*[<"]/, "", name)
    sub(/[>"]$/, "", name)
    path = name
    while (sub(/^\.\.?\//, "", path)) {}
    why = ""
    if (name ~ /^SDL2?\// || name ~ /^SDL([_.]|$)/) why = "SDL"
    else if (name ~ /^(GL|GLES[0-9]*|EGL|KHR|OpenGL)\//) why = "OpenGL"
    else if (name ~ /^epoxy\//) why = "epoxy"
    else if (name ~ /^emscripten(\/|\.h$)/) why = "emscripten"
    else if (name ~ /^enet\//) why = "ENet"
    else if (path ~ /^platform\/[^\/]+\//) why = "a platform backend header"
    if (why != "") printf "%s:%d: includes %s (%s belongs in platform/ alone)\n", FILENAME, FNR, name, why
  }')
if [ -n "$found" ]; then
  echo "$found"
  echo "FAIL: the game's folders must use platform/'s headers only, never a backend's or a library's" >&2
  exit 1
fi
echo "ok: ${present[*]} include no SDL, OpenGL, epoxy, emscripten, ENet or platform backend header"
