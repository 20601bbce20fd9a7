#!/bin/bash
# The same seeded computer matches, played by the desktop build and by the
# WebAssembly build under node, must hash alike on every frame.
# Usage: compare_traces.sh NATIVE_PROGRAM WASM_PROGRAM.js [MATCHES FRAMES]
set -euo pipefail
native=$1 wasm=$2 matches=${3:-3} frames=${4:-3000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" "$matches" "$frames" >"$out/native"
# node 18 and later fetch the .wasm with their own fetch, which takes no file path.
node_flags=()
node --no-experimental-fetch -e '' 2>/dev/null && node_flags=(--no-experimental-fetch)
node "${node_flags[@]}" "$wasm" "$matches" "$frames" >"$out/wasm"
lines=$(wc -l <"$out/native")
[ "$lines" -ge 1000 ] || { echo "the desktop trace has only $lines frames"; exit 1; }
if ! cmp -s "$out/native" "$out/wasm"; then
    echo "the builds part at match, frame:"
    diff "$out/native" "$out/wasm" | head -n 4
    exit 1
fi
echo "$lines frames alike"
