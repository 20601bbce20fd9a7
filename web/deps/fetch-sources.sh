#!/bin/bash
# Fetches Debian's source packages into the cache and unpacks each with its
# Debian patches applied. apt-get source checks every file against the hashes
# of the signed archive index; dpkg-source then checks the .dsc's own
# signature against Debian's keyring (debian-keyring) and the files' sums.
# Usage: fetch-sources.sh SOURCE-PACKAGE...
set -euo pipefail
source "$(dirname "$0")/common.sh"

mkdir -p "$DEPS_DOWNLOADS" "$DEPS_SRC"

missing=()
for pkg in "$@"; do
    dsc_of "$pkg" >/dev/null || missing+=("$pkg")
done

if [ ${#missing[@]} -gt 0 ]; then
    added=$("$(dirname "$0")/enable-deb-src.sh")
    # Without a fresh index apt-get source knows no source package at all.
    if [ "$added" = added ] || ! apt-cache showsrc "${missing[0]}" >/dev/null 2>&1 \
            || [ -z "$(apt-cache showsrc "${missing[0]}" 2>/dev/null)" ]; then
        $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    fi
    for pkg in "${missing[@]}"; do
        log "fetching the source of $pkg"
        # The newest version first; a mirror may carry a security update's
        # binaries but not its sources (apt-get then fails with "E: Failed to
        # fetch ... 404 Not Found"), so older versions are tried after it. What
        # apt-get says goes to a log, shown only if no version can be fetched.
        fetched=
        apt_log=$DEPS_DOWNLOADS/$pkg.fetch.log
        : >"$apt_log"
        for version in $(apt-cache showsrc --only-source "$pkg" | sed -n 's/^Version: //p' | sort -rV); do
            if (cd "$DEPS_DOWNLOADS" && apt-get source --download-only -qq "$pkg=$version") >>"$apt_log" 2>&1; then
                fetched=$version; break
            fi
            if grep -q ' 404 ' "$apt_log"; then
                log "$pkg $version: the mirror does not hold its source (404); trying an older version"
            else
                log "$pkg $version could not be fetched; trying an older version"
            fi
        done
        [ -n "$fetched" ] || { cat "$apt_log" >&2; die "no version of $pkg could be fetched"; }
        log "fetched $pkg $fetched"
    done
fi

for pkg in "$@"; do
    dsc=$(dsc_of "$pkg") || die "apt-get source left no .dsc for $pkg"
    dir=$DEPS_SRC/$(basename "$dsc" .dsc)
    [ -d "$dir" ] && continue
    log "unpacking $(basename "$dsc")"
    rm -rf "$dir.partial"
    dpkg-source --require-valid-signature --no-copy -x "$dsc" "$dir.partial" >/dev/null
    mv "$dir.partial" "$dir"
done
