# Shared settings for the browser build's scripts; sourced, never run.
# Everything built lands in one cache folder so that a second run reuses it.

WEB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
REPO_DIR=$(cd "$WEB_DIR/.." && pwd)
WEB_CACHE=${ANTIPODES_WEB_CACHE:-$REPO_DIR/build-web}
DEPS_DIR=$WEB_CACHE/deps
DEPS_PREFIX=$DEPS_DIR/prefix            # include/ and lib/ for the game's link
DEPS_DOWNLOADS=$DEPS_DIR/downloads      # the Debian source packages as fetched
DEPS_SRC=$DEPS_DIR/src                  # unpacked, Debian patches applied
DEPS_OBJ=$DEPS_DIR/obj                  # object files and CMake build trees
DEPS_STAMPS=$DEPS_DIR/stamps

# Shared by seven engineers on one machine: never more than this many compiles.
WEB_JOBS=${ANTIPODES_WEB_JOBS:-6}

# emcc runs its JavaScript tools under the first node on PATH; a node that is
# not Debian's cannot find Debian's acorn and terser without this.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Root runs apt itself; anyone else goes through sudo.
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi

# emcc's first line of --version. Read whole: head would close the pipe while
# emcc still writes, and emcc fails on the broken pipe (under pipefail, the
# caller with it).
emcc_version() { emcc --version | sed -n 1p; }

log() { printf '[web] %s\n' "$*" >&2; }
die() { printf '[web] error: %s\n' "$*" >&2; exit 1; }

# The newest .dsc fetched for a source package, e.g. downloads/zlib_1.2.13.dfsg-1.dsc.
dsc_of() {
    local found
    found=$(ls "$DEPS_DOWNLOADS/$1"_*.dsc 2>/dev/null | sort -V | tail -n 1)
    [ -n "$found" ] || return 1
    printf '%s\n' "$found"
}

# Compiles C files with emcc, at most WEB_JOBS at a time, into one archive.
# Usage: emcc_archive ARCHIVE OBJDIR CFLAG... -- FILE...
# Object names keep the file's folder, so equal base names cannot collide.
emcc_archive() {
    local archive=$1 objdir=$2; shift 2
    local cflags=()
    while [ "$1" != "--" ]; do cflags+=("$1"); shift; done
    shift
    rm -rf "$objdir" "$archive"; mkdir -p "$objdir" "$(dirname "$archive")"
    printf '%s\0' "$@" | xargs -0 -P "$WEB_JOBS" -I{} sh -c '
        src=$1; objdir=$2; shift 2
        exec emcc "$@" -c "$src" -o "$objdir/$(printf "%s" "$src" | tr / _).o"' \
        sh {} "$objdir" "${cflags[@]}" || die "compiling for $(basename "$archive") failed"
    emar rcs "$archive" "$objdir"/*.o
}

# Runs a command with its output in LOG, and while it runs says every 30 s how
# far it is: how many of CMake's checks have their answer (SDL2's configure,
# left to find its own, makes some 160, each an emcc link) or, for a build,
# the last line of progress. Fails as the command fails.
# Usage: run_logged LOG WHAT COMMAND...
run_logged() {
    local log=$1 what=$2 pid status=0 started=$SECONDS next
    shift 2
    "$@" >"$log" 2>&1 &
    pid=$!
    next=$((SECONDS + 30))
    while kill -0 "$pid" 2>/dev/null; do
        sleep 1
        [ $SECONDS -ge $next ] || continue
        next=$((SECONDS + 30))
        local checks
        checks=$(grep -cE '^-- (Looking for|Performing Test|Check).* - ' "$log" || true)
        if [ "$checks" -gt 0 ] && ! grep -q '^-- Configuring done' "$log"; then
            log "$what: $((SECONDS - started)) s, $checks checks answered"
        else
            log "$what: $((SECONDS - started)) s, $(grep -oE '^\[ *[0-9]+%\]' "$log" | tail -n 1)"
        fi
    done
    wait "$pid" || status=$?
    return $status
}
