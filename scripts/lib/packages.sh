# Sourced by the set-up scripts: their messages, commands run as root, and installing the Debian
# packages that are missing. The sourcing script sets script_name first.

log() { printf '%s: %s\n' "$script_name" "$*" >&2; }
fail() { printf '%s: error: %s\n' "$script_name" "$*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else fail "need root (or sudo) to run: $*"
    fi
}

apt_updated=0
install_missing_packages() {
    local missing=() package native
    native="$(dpkg --print-architecture)"
    # Installed for this machine's own architecture (or for all): on a machine with a second one
    # enabled, a package installed for the other alone does not count.
    for package in "$@"; do
        dpkg-query -W -f='${Architecture} ${Status}\n' "$package" 2>/dev/null \
            | grep -Eq "^($native|all) install ok installed$" || missing+=("$package")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$apt_updated" -eq 0 ]; then
        log "updating the package lists"
        as_root apt-get update -qq >&2 || fail "apt-get update failed"
        apt_updated=1
    fi
    log "installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 \
        || fail "could not install: ${missing[*]}"
}

# The libraries the build compiles and links against (development packages), with the test and
# benchmark frameworks: for the machine's own architecture in scripts/bootstrap, and for arm64 too
# in the cross build's root (scripts/lib/arm64-root.sh).
library_packages=(
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl-dev mesa-common-dev
    zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev libebur128-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libjack-jackd2-dev
)
