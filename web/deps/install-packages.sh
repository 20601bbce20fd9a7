#!/bin/bash
# Installs the Debian packages the browser build needs, only those missing.
# Usage: install-packages.sh PACKAGE...
set -euo pipefail
source "$(dirname "$0")/common.sh"

missing=()
for pkg in "$@"; do
    # dpkg-query prints "install ok installed" only for a fully installed package.
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

log "installing ${missing[*]}"
# Other people on the machine may be installing too: wait for their lock.
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
