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
# The decoded built-in files the page holds (a file it fetches separately is
# not in its trace): images pixel for pixel, sounds by channels, rate, length
# and loudness (within 0.1%; see match_trace.cpp).
files=$(awk '
    FNR == NR { if ($1 == "image" || $1 == "sound") desk[$2] = $0; next }
    $1 == "image" || $1 == "sound" {
        seen++
        if (!($2 in desk)) { print $2 " is not in the desktop trace"; bad = 1; next }
        split(desk[$2], d, " ")
        if ($1 == "image" && $0 != desk[$2]) { print $2 " decodes to other pixels in the page"; bad = 1 }
        if ($1 == "sound") {
            if ($3 != d[3] || $4 != d[4] || $5 != d[5]) { print $2 " decodes to another shape in the page: " $0 " against " desk[$2]; bad = 1 }
            else if (($6 - d[6]) > 0.001 * d[6] || (d[6] - $6) > 0.001 * d[6]) { print $2 " is louder or quieter in the page: " $0 " against " desk[$2]; bad = 1 }
        }
    }
    END { if (bad) exit 1; print seen + 0 }' "$out/native" "$out/wasm") || { echo "$files"; exit 1; }
[ "$files" -ge 10 ] || { echo "the page's trace holds only $files decoded files"; exit 1; }
grep -v -E '^(image|sound) ' "$out/native" >"$out/native.frames"
grep -v -E '^(image|sound) ' "$out/wasm" >"$out/wasm.frames"
lines=$(wc -l <"$out/native.frames")
[ "$lines" -ge 1000 ] || { echo "the desktop trace has only $lines frames"; exit 1; }
if ! cmp -s "$out/native.frames" "$out/wasm.frames"; then
    echo "the builds part at match, frame:"
    diff "$out/native.frames" "$out/wasm.frames" | head -n 4
    exit 1
fi
echo "$files decoded files and $lines frames alike"
