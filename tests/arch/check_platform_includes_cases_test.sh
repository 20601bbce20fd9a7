#!/usr/bin/env bash
# The include check itself: each case writes one include into a small source tree
# that carries the real docs/architecture.md, and expects the check to fail
# naming that file and line, or to pass.
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
CHECK="$HERE/check_platform_includes.sh"
DOC="$HERE/../../docs/architecture.md"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-arch.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# name | file | third line of that file | expected: fail or pass
CASES=(
  # The libraries of the machine, only where the table names them.
  "SDL by its own name|battle/shot.cpp|#include <SDL.h>|fail"
  "SDL through its folder|frontend/menu.h|#include <SDL2/SDL_mixer.h>|fail"
  "SDL in quotes|screen/flip.cpp|#include \"SDL_timer.h\"|fail"
  "OpenGL|screen/flip.cpp|#include <GL/gl.h>|fail"
  "epoxy|palette/palette.cpp|#include <epoxy/gl.h>|fail"
  "emscripten|app/game.cpp|#include <emscripten/html5.h>|fail"
  "emscripten's main header|app/game.cpp|#include <emscripten.h>|fail"
  "ENet in the state folder|state/globals.cpp|#include <enet/enet.h>|fail"
  "ENet in the session|net/session.cpp|#include <enet/enet.h>|fail"
  "ENet in its transport|net/enet/enet_transport.cpp|#include <enet/enet.h>|pass"
  "emscripten in the page's socket|net/web/page_socket.cpp|#include <emscripten/websocket.h>|pass"
  "emscripten in the session|net/session.cpp|#include <emscripten/websocket.h>|fail"
  "the relay's protocol in the page's socket|net/web/page_socket.h|#include \"net/websocket/relay_protocol.h\"|pass"
  "Beast's transport in the page's socket|net/web/page_socket.cpp|#include \"net/websocket/websocket_transport.h\"|fail"
  "the page's socket from the game|app/game.cpp|#include \"net/web/page_socket.h\"|fail"
  "SDL in a room of the layer|platform/draw/present.cpp|#include <SDL2/SDL.h>|fail"
  "SDL in the shared backend|platform/sdl/window.cpp|#include <SDL.h>|pass"
  "emscripten in the shared backend|platform/sdl/sdl_backend.cpp|#include <emscripten.h>|fail"
  "emscripten in the page's folder|platform/web/page.cpp|#include <emscripten.h>|pass"
  "epoxy in the page's folder|platform/web/gl_api.h|#include <epoxy/gl.h>|fail"
  "epoxy in the desktop's folder|platform/desktop/gl_api.h|#include <epoxy/gl.h>|pass"
  "X11 in the shared backend|platform/sdl/sdl_input.cpp|#include <X11/Xlib.h>|fail"
  "X11 in the desktop's folder|platform/desktop/display_loss.cpp|#include <X11/Xlib.h>|pass"
  "emscripten in the sound room|platform/sound/sound.cpp|#include <emscripten/threading.h>|fail"
  "spaces inside the directive|palette/palette.h|  #  include <SDL.h>|fail"
  # The platform layer: its root for the game, its rooms for itself and net/.
  "platform's own header|battle/man.cpp|#include \"platform/platform.h\"|pass"
  "the executable's backend|app/main.cpp|#include \"platform/shipped_backend.h\"|pass"
  "the SDL backend's header|app/game.cpp|#include \"platform/sdl/sdl_backend.h\"|fail"
  "the headless backend's header|battle/team.h|#include \"platform/headless/raster.h\"|fail"
  "a backend reached by a relative path|battle/man.cpp|#include \"../platform/sdl/peer.h\"|fail"
  "a room of the layer from the game|battle/man.cpp|#include \"platform/layer/layer_state.h\"|fail"
  "the file table from assets|assets/assets.cpp|#include \"platform/files/resources.h\"|pass"
  "a room from another room|platform/draw/present.cpp|#include \"platform/layer/layer_state.h\"|pass"
  "a backend from a room|platform/draw/present.cpp|#include \"platform/sdl/gl_renderer.h\"|fail"
  "the shared backend from the desktop's|platform/desktop/sdl_host.cpp|#include \"platform/sdl/sdl_host.h\"|pass"
  "the desktop's folder from the shared backend|platform/sdl/sdl_backend.cpp|#include \"platform/desktop/x.h\"|fail"
  "the page's folder from the desktop's|platform/desktop/x.cpp|#include \"platform/web/page.h\"|fail"
  "the game from the layer|platform/draw/present.cpp|#include \"state/globals.h\"|fail"
  # Network play: a layer over the platform, seen by the game through two headers.
  "network play from the layer|platform/input/input.cpp|#include \"net/net_play.h\"|fail"
  "the layer's seam from network play|net/session_play.cpp|#include \"platform/input/frame_source.h\"|pass"
  "the game from network play|net/session.cpp|#include \"battle/match_hash.h\"|fail"
  "the game's view of network play from battle|battle/controls.cpp|#include \"net/net_play.h\"|pass"
  "the session from the game|app/net_match.cpp|#include \"net/session.h\"|fail"
  "the set-up from the front end|frontend/menu.cpp|#include \"net/net_setup.h\"|fail"
  "the set-up from the entry point|app/main.cpp|#include \"net/net_setup.h\"|pass"
  "the ENet transport from the session|net/session.cpp|#include \"net/enet/enet_transport.h\"|fail"
  "the session from the ENet set-up|net/enet/enet_connect.cpp|#include \"net/session.h\"|pass"
  # The game's folders: arrows point down.
  "a folder below|frontend/menu.cpp|#include \"battle/team.h\"|pass"
  "a folder above|battle/team.cpp|#include \"frontend/menu.h\"|fail"
  "a folder beside|palette/palette.cpp|#include \"screen/screen.h\"|fail"
  "the battle from the state|state/globals.cpp|#include \"battle/team.h\"|fail"
  "a game header that only starts like a library|screen/glow.h|#include \"screen/glyphs.h\"|pass"
  "a folder the table does not know|battle/man.cpp|#include \"tests/support/headless_game.h\"|fail"
  "a standard header|battle/man.cpp|#include <algorithm>|pass"
  "an include left in a comment|battle/man.cpp|// #include <SDL.h>|pass"
  # Folders without a row, and tools/.
  "a backend from the tests|tests/unit/raster_test.cpp|#include \"platform/headless/raster.h\"|pass"
  "the generator from the tests|tests/unit/png_test.cpp|#include \"tools/assetgen/png.h\"|fail"
  "the generator from the game|assets/assets.cpp|#include \"tools/assetgen/png.h\"|fail"
  "the generator from itself|tools/assetgen/main.cpp|#include \"tools/assetgen/png.h\"|pass"
  "a library in a tool|tools/assetgen/png.cpp|#include <GL/gl.h>|pass"
)

failures=0
fail() {
  echo "FAIL [$1]: $2"
  [ -n "${3:-}" ] && echo "$3" | sed 's/^/    /'
  failures=$((failures + 1))
}
tree_with_table() {
  rm -rf "$1"
  mkdir -p "$1/battle" "$1/docs"
  cp "$DOC" "$1/docs/architecture.md"
}

root="$WORK/tree"
for entry in "${CASES[@]}"; do
  IFS='|' read -r name file line expected <<<"$entry"
  tree_with_table "$root"
  mkdir -p "$root/$(dirname "$file")"
  printf '// a file of the game\n#include <vector>\n%s\nint x;\n' "$line" >"$root/$file"
  out=$(bash "$CHECK" "$root" 2>&1)
  status=$?
  if [ "$expected" = fail ]; then
    if [ $status -ne 1 ] || ! grep -q "^$file:3: " <<<"$out"; then
      fail "$name" "expected a failure naming $file:3, got status $status:" "$out"
    fi
  elif [ $status -ne 0 ]; then
    fail "$name" "expected a pass, got status $status:" "$out"
  fi
done

# The table is read from the document: a new arrow there is a new arrow here.
tree_with_table "$root"
mkdir -p "$root/palette"
printf '#include "screen/screen.h"\n' >"$root/palette/palette.cpp"
sed -i 's/^palette  *-> state, platform$/palette            -> screen, state, platform/' "$root/docs/architecture.md"
bash "$CHECK" "$root" >/dev/null 2>&1 || fail "an arrow added to the table" "expected the check to follow it"

mkdir -p "$WORK/empty"
if bash "$CHECK" "$WORK/empty" >/dev/null 2>&1; then
  fail "a tree with none of the game's folders" "expected the check to refuse it"
fi
mkdir -p "$WORK/no-table/battle"
if bash "$CHECK" "$WORK/no-table" >/dev/null 2>&1; then
  fail "a tree without the table" "expected the check to refuse it"
fi

[ $failures -eq 0 ] || exit 1
echo "ok: the include cases, a changed table, an empty tree and one without the table"
