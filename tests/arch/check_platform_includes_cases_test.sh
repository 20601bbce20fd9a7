#!/usr/bin/env bash
# The include check itself: each case writes one include into a small source tree
# and expects the check to fail naming that file and line, or to pass.
set -u
CHECK="$(cd "$(dirname "$0")" && pwd)/check_platform_includes.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-arch.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# name | file | third line of that file | expected: fail or pass
CASES=(
  "SDL by its own name|battle/shot.cpp|#include <SDL.h>|fail"
  "SDL through its folder|frontend/menu.h|#include <SDL2/SDL_mixer.h>|fail"
  "SDL in quotes|screen/flip.cpp|#include \"SDL_timer.h\"|fail"
  "OpenGL|screen/flip.cpp|#include <GL/gl.h>|fail"
  "epoxy|palette/palette.cpp|#include <epoxy/gl.h>|fail"
  "emscripten|app/game.cpp|#include <emscripten/html5.h>|fail"
  "emscripten's main header|app/game.cpp|#include <emscripten.h>|fail"
  "ENet in the state folder|state/globals.cpp|#include <enet/enet.h>|fail"
  "the SDL backend's header|app/game.cpp|#include \"platform/sdl/sdl_backend.h\"|fail"
  "the headless backend's header|battle/team.h|#include \"platform/headless/raster.h\"|fail"
  "a backend added later|frontend/menu.cpp|#include \"platform/web/canvas.h\"|fail"
  "a backend reached by a relative path|battle/man.cpp|#include \"../platform/net/peer.h\"|fail"
  "spaces inside the directive|palette/palette.h|  #  include <SDL.h>|fail"
  "platform's own header|battle/man.cpp|#include \"platform/platform.h\"|pass"
  "a standard header|battle/man.cpp|#include <algorithm>|pass"
  "a game header that only starts like a library|screen/glow.h|#include \"screen/glyphs.h\"|pass"
  "an include left in a comment|battle/man.cpp|// #include <SDL.h>|pass"
  "SDL inside platform/sdl|platform/sdl/window.cpp|#include <SDL.h>|pass"
  "a tool outside the game's folders|tools/assetgen/png.cpp|#include <GL/gl.h>|pass"
)

failures=0
for entry in "${CASES[@]}"; do
  IFS='|' read -r name file line expected <<<"$entry"
  root="$WORK/tree"
  rm -rf "$root"
  mkdir -p "$root/battle" "$root/$(dirname "$file")"
  printf '// a file of the game\n#include <vector>\n%s\nint x;\n' "$line" >"$root/$file"
  out=$(bash "$CHECK" "$root" 2>&1)
  status=$?
  if [ "$expected" = fail ]; then
    if [ $status -ne 1 ] || ! grep -q "^$file:3: " <<<"$out"; then
      echo "FAIL [$name]: expected a failure naming $file:3, got status $status:"
      echo "$out" | sed 's/^/    /'
      failures=$((failures + 1))
    fi
  elif [ $status -ne 0 ]; then
    echo "FAIL [$name]: expected a pass, got status $status:"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
done

mkdir -p "$WORK/empty"
if bash "$CHECK" "$WORK/empty" >/dev/null 2>&1; then
  echo "FAIL [a tree with none of the game's folders]: expected the check to refuse it"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] || exit 1
echo "ok: ${#CASES[@]} include cases and an empty tree"
