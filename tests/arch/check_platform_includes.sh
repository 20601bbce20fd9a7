#!/usr/bin/env bash
# Every include in the tree follows the table "What may include what" in
# docs/architecture.md, read from there: a file in a folder of the table may
# include its own folder's headers, the targets of its row, and any library the
# table names for no folder (the standard library, libpng, libvorbis). SDL,
# OpenGL, epoxy, emscripten, ENet, X11, Boost and OpenSSL only where a row names them.
# Nothing outside tools/ includes tools/. Prints each offending include as
# FILE:LINE with the reason and fails if there is one.
#
#   bash tests/arch/check_platform_includes.sh [ROOT]   (ROOT: the source tree)
set -u
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
TABLE=docs/architecture.md

cd "$ROOT" 2>/dev/null || { echo "FAIL: no tree at $ROOT" >&2; exit 2; }
if [ ! -f "$TABLE" ]; then
  echo "FAIL: $ROOT has no $TABLE: is that the source tree?" >&2
  exit 2
fi
# The rows: the fenced block under the heading, one "FOLDER -> TARGET, ..." a line.
rows=$(awk '
  /^#+ What may include what/ { heading = 1; next }
  heading && /^```/ { if (inside) exit; inside = 1; next }
  inside && /->/ { print }' "$TABLE")
if [ -z "$rows" ]; then
  echo "FAIL: $TABLE has no table under \"What may include what\"" >&2
  exit 2
fi

folders=()
while read -r folder _; do
  [ "${folder%/\*}" = "$folder" ] && [ -d "$folder" ] && folders+=("$folder")
done <<<"$rows"
if [ ${#folders[@]} -eq 0 ]; then
  echo "FAIL: none of the table's folders is in $ROOT: is that the source tree?" >&2
  exit 2
fi

found=$(find . \( -name .git -o -name 'build*' -o -name node_modules \) -prune -o -type f \
          \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print0 |
        sed -z 's|^\./||' | sort -z |
        ARCH_ROWS="$rows" xargs -0 -r awk '
  BEGIN {
    n = split(ENVIRON["ARCH_ROWS"], lines, "\n")
    for (i = 1; i <= n; ++i) {
      split(lines[i], halves, "->")
      folder = halves[1]; gsub(/[ \t]/, "", folder)
      targets = halves[2]; sub(/#.*/, "", targets); gsub(/[ \t]/, "", targets)
      rule[folder] = targets
      m = split(targets, list, ",")
      for (j = 1; j <= m; ++j) named[list[j]] = named[list[j]] (named[list[j]] == "" ? "" : ", ") folder
    }
  }
  # The folder of the table that holds path p: the longest row that is a prefix,
  # or a room of platform/ (platform/*) that has no row of its own. "" for none.
  function home(p,   best, f, parts) {
    best = ""
    for (f in rule)
      if (f !~ /\*/ && (p == f || index(p, f "/") == 1) && length(f) > length(best)) best = f
    if (best == "platform" && ("platform/*" in rule) && p != "platform" && split(p, parts, "/") > 2) best = "platform/" parts[2]
    return best
  }
  function ruleof(f) { return (f in rule) ? rule[f] : (f ~ /^platform\// ? rule["platform/*"] : "") }
  function wildcard(f) { return f ~ /^platform\// && !(f in rule) }
  function library(name) {
    if (name ~ /^SDL2?\// || name ~ /^SDL([_.]|$)/) return "SDL"
    if (name ~ /^(GL|GLES[0-9]*|EGL|KHR|OpenGL)\//) return "OpenGL"
    if (name ~ /^epoxy\//) return "epoxy"
    if (name ~ /^emscripten(\/|\.h$)/) return "emscripten"
    if (name ~ /^enet\//) return "ENet"
    if (name ~ /^X11\//) return "X11"
    if (name ~ /^boost\//) return "Boost"
    if (name ~ /^openssl\//) return "OpenSSL"
    return ""
  }
  function allows(targets, p, there,   list, m, j, t) {
    m = split(targets, list, ",")
    for (j = 1; j <= m; ++j) {
      t = list[j]
      if (t ~ /\.h$/ ? p == t : (t == "platform/*" ? wildcard(there) : there == t)) return 1
    }
    return 0
  }
  FNR == 1 { own = home(FILENAME); intools = FILENAME ~ /^tools\// }
  match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/) {
    text = substr($0, RSTART, RLENGTH)
    quoted = text ~ /"/
    name = text
    sub(/^[^<"]*[<"]/, "", name)
    sub(/[>"]$/, "", name)
    path = name
    while (sub(/^\.\.?\//, "", path)) {}
    why = ""
    lib = library(name)
    if (lib != "") {
      if (own != "" && !allows(ruleof(own), "", lib))
        why = lib " belongs in " (named[lib] == "" ? "no folder" : named[lib]) " alone"
    } else if (quoted && path ~ /^tools\// && !intools) {
      why = "tools/ is a build tool: nothing includes it"
    } else if (quoted && own != "" && path ~ /\//) {
      there = home(path)
      if (there != own && !allows(ruleof(own), path, there))
        why = (there == "" ? "not a folder of the table" : own "/ may not include " there "/") \
              " (docs/architecture.md)"
    }
    if (why != "") printf "%s:%d: includes %s (%s)\n", FILENAME, FNR, name, why
  }')
if [ -n "$found" ]; then
  echo "$found"
  echo "FAIL: includes that break the table \"What may include what\" in $TABLE" >&2
  exit 1
fi
echo "ok: every include in ${folders[*]} follows $TABLE"
