#!/bin/bash
# Makes Debian's source packages reachable for apt-get source, by copying the
# machine's own Debian archive entries with "deb-src" in place of "deb".
# The repository is read off this machine at run time, so none is named here.
# Prints "added" when it wrote a new entry (apt-get update is then due).
set -euo pipefail
source "$(dirname "$0")/common.sh"

# ANTIPODES_APT_ETC lets the tests run this on a folder of their own.
apt_etc=${ANTIPODES_APT_ETC:-/etc/apt}
list_dir=$apt_etc/sources.list.d
ours=$list_dir/antipodes-web-deb-src.sources

# Any source entry already there (ours or one the machine came with) will do.
if grep -qsE '^[[:space:]]*(Types:.*\bdeb-src\b|deb-src[[:space:]])' \
        "$apt_etc/sources.list" "$list_dir"/*.sources "$list_dir"/*.list; then
    exit 0
fi

# Deb822 stanzas (Debian 12's own format): keep those signed by the Debian
# archive key, so a third-party repository without sources is never asked.
entries=$(awk '
    function flush() {
        if (stanza != "" && debian && binary && enabled) printf "%s\n", stanza
        stanza = ""; debian = 0; binary = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    # A file may end without a blank line: its last stanza ends with it.
    FNR == 1 { flush() }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { binary = ($0 ~ /[[:space:]]deb([[:space:]]|$)/); stanza = stanza "Types: deb-src\n"; next }
    /^Signed-By:.*debian-archive-keyring/ { debian = 1 }
    /^Enabled:[[:space:]]*no/ { enabled = 0 }
    { stanza = stanza $0 "\n" }
    END { flush() }
' "$list_dir"/*.sources 2>/dev/null || true)

# The one-line format, for machines set up from an older image.
if [ -z "$entries" ] && [ -f "$apt_etc/sources.list" ]; then
    lines=$(grep -v 'cdrom:' "$apt_etc/sources.list" | sed -nE 's/^[[:space:]]*deb[[:space:]]+(.*debian.*)$/deb-src \1/p')
    if [ -n "$lines" ]; then
        ours=$list_dir/antipodes-web-deb-src.list
        entries=$lines
    fi
fi

[ -n "$entries" ] || die "no Debian archive entry found in $apt_etc to derive a deb-src entry from"
log "adding $ours"
printf '%s\n' "$entries" | $SUDO tee "$ours" >/dev/null
echo added
