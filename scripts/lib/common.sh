# Shared by scripts/play, scripts/test and scripts/bench: install what is
# missing from Debian's packages, then configure and build with CMake.

SKARVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

SKARVO_BUILD_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libode-dev libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core libgl-dev libgl1-mesa-dri"
SKARVO_TEST_PACKAGES="googletest libgtest-dev libgmock-dev xvfb xauth clang libclang-rt-14-dev sox"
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
