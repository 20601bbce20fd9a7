#!/usr/bin/env bash
# The desktop package: the entries validate, cmake --install puts every file where
# Debian expects it, and cpack builds a .deb that declares its dependencies.
set -euo pipefail
GAME=${1:?usage: package_test.sh path/to/antipodes}
BUILD=$(cd "$(dirname "$GAME")" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
TMP=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-pkg.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for t in desktop-file-validate appstreamcli cpack dpkg-deb; do
  command -v "$t" >/dev/null || fail "missing tool $t (./build.sh test installs it)"
done

desktop-file-validate "$SRC/packaging/antipodes.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net --explain "$SRC/packaging/io.antipodes.Antipodes.metainfo.xml" ||
  fail "metainfo does not validate"

# cmake --install into a staging root.
DESTDIR="$TMP/root" cmake --install "$BUILD" --prefix /usr >"$TMP/install.log" ||
  fail "cmake --install failed: $(cat "$TMP/install.log")"
expect_files=(
  usr/games/antipodes
  usr/share/applications/antipodes.desktop
  usr/share/metainfo/io.antipodes.Antipodes.metainfo.xml
  usr/share/man/man6/antipodes.6.gz
  usr/share/icons/hicolor/48x48/apps/antipodes.png
  usr/share/icons/hicolor/256x256/apps/antipodes.png
)
for f in "${expect_files[@]}"; do
  [ -e "$TMP/root/$f" ] || fail "cmake --install did not install /$f"
done
[ -x "$TMP/root/usr/games/antipodes" ] || fail "the installed game is not executable"
gzip -t "$TMP/root/usr/share/man/man6/antipodes.6.gz" || fail "bad man page archive"
file "$TMP/root/usr/share/icons/hicolor/48x48/apps/antipodes.png" | grep -q "48 x 48" || fail "48x48 icon has the wrong size"

# The .deb, unpacked into a temporary root.
(cd "$BUILD" && cpack -G DEB -B "$TMP/deb" >"$TMP/cpack.log" 2>&1) || fail "cpack failed: $(tail "$TMP/cpack.log")"
DEB=$(ls "$TMP"/deb/*.deb | head -n 1)
[ -n "$DEB" ] || fail "cpack made no .deb"
deps=$(dpkg-deb -f "$DEB" Depends)
echo "-- Depends: $deps"
for lib in libsdl2 libsdl2-mixer libepoxy libpng libvorbisfile; do
  echo "$deps" | grep -q "$lib" || fail "the package does not depend on $lib"
done
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "the package is not in section games"
dpkg-deb -x "$DEB" "$TMP/unpacked"
for f in "${expect_files[@]}"; do
  [ -e "$TMP/unpacked/$f" ] || fail "the .deb lacks /$f"
done
echo "PASS ($(basename "$DEB"))"
