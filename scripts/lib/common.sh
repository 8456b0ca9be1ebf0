# Shared by scripts/play, scripts/test and scripts/bench: install what is
# missing from Debian's packages, then configure and build with CMake.

SKARVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

SKARVO_BUILD_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libode-dev libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core libgl-dev libgl1-mesa-dri"
SKARVO_TEST_PACKAGES="googletest libgtest-dev libgmock-dev xvfb xauth clang libclang-rt-14-dev sox povray"
SKARVO_BENCH_PACKAGES="libbenchmark-dev xvfb xauth"

# skarvo_install_packages PKG...: apt-get install -y what is not installed yet
# (sudo when not root); apt-get update runs once, only when something is missing.
skarvo_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

skarvo_jobs() {
    echo "${SKARVO_JOBS:-$(nproc)}"
}

# skarvo_build DIR [CMAKE ARGS...]
skarvo_build() {
    local dir=$1
    shift
    cmake -S "$SKARVO_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$(skarvo_jobs)"
}

# skarvo_start_display: starts a virtual X display of this run's own (Xvfb)
# and sets DISPLAY and XAUTHORITY for it; skarvo_stop_display ends it.
# The server picks a free display number itself (-displayfd) and reports it
# once it takes connections, so test runs started at once in several checkouts
# never race for a number. -noreset: by default the server resets whenever its
# last client leaves and drops the connections that arrive meanwhile, so a test
# program opening its window just as the one before closed its own was refused
# and SDL settled for an invisible driver. -maxclients: every test program holds
# two connections, and ctest runs one per core.
skarvo_start_display() {
    SKARVO_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/skarvo-xvfb.XXXXXX")
    local dir=$SKARVO_XVFB_DIR
    # One MIT-MAGIC-COOKIE-1 for any host and display number (family ffff,
    # empty address and number): the number is known only once the server runs.
    local cookie
    (umask 077 && : >"$dir/auth")
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    echo "ffff 0000 0000 0012 4d49542d4d414749432d434f4f4b49452d31 0010 $cookie" |
        xauth -q -f "$dir/auth" nmerge -
    : >"$dir/display"
    Xvfb -screen 0 1280x1024x24 -nolisten tcp -noreset -maxclients 512 -auth "$dir/auth" \
        -displayfd 3 3>"$dir/display" >"$dir/log" 2>&1 &
    SKARVO_XVFB_PID=$!
    local waited=0
    until [ "$(wc -l <"$dir/display")" -ge 1 ]; do
        if ! kill -0 "$SKARVO_XVFB_PID" 2>/dev/null || [ $waited -ge 300 ]; then
            echo "The virtual display (Xvfb) did not start:" >&2
            cat "$dir/log" >&2
            skarvo_stop_display
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n 1 "$dir/display")"
    export XAUTHORITY="$dir/auth"
}

skarvo_stop_display() {
    if [ -n "${SKARVO_XVFB_PID:-}" ]; then
        kill "$SKARVO_XVFB_PID" 2>/dev/null || true
        wait "$SKARVO_XVFB_PID" 2>/dev/null || true
        SKARVO_XVFB_PID=""
    fi
    if [ -n "${SKARVO_XVFB_DIR:-}" ]; then
        rm -rf "$SKARVO_XVFB_DIR"
        SKARVO_XVFB_DIR=""
    fi
}
