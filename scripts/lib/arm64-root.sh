# shellcheck shell=bash
# Sourced by the scripts that cross-build for arm64 (scripts/package --arch arm64, scripts/test-arm64):
# a Debian 12 root of its own, made with mmdebstrap from the machine's own mirror and kept in the
# cache, that holds Debian's aarch64 cross compiler, the arm64 libraries the build links, and
# qemu-user to run what it builds. Nothing of arm64 is installed on the machine itself: installing
# ":arm64" packages there would pin their amd64 twins to the same version. The sourcing script sets
# script_name and sources packages.sh first.

# shellcheck source=debian-archive.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-archive.sh"

arm64_root="${VORNHALE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornhale}/arm64-root"
arm64_suite=bookworm

# The libraries the build links, for both architectures: the native ones for JUCE's build tool
# (juceaide, built for the building machine), the arm64 ones for everything else.
arm64_root_libraries=("${library_packages[@]}")
arm64_root_tools=(
    cmake make pkg-config ccache dpkg-dev file help2man g++ gzip
    g++-aarch64-linux-gnu qemu-user
)

arm64_root_packages() {
    local package
    printf '%s\n' "${arm64_root_tools[@]}"
    for package in "${arm64_root_libraries[@]}"; do
        printf '%s\n%s:arm64\n' "$package" "$package"
    done
}

# Makes the root when it is missing or was made from another list of packages.
make_arm64_root() {
    # One build at a time in the root, for the rest of the calling script: another would copy its
    # sources over this one's and unmount what this one is using. Taken before the root is made.
    mkdir -p "$(dirname "$arm64_root")"
    exec {arm64_root_lock}> "$arm64_root.lock"
    flock "$arm64_root_lock"
    local marker="$arm64_root/.vornhale-packages"
    local fingerprint
    fingerprint="$arm64_suite $(arm64_root_packages | sha256sum | cut -d ' ' -f 1)"
    if [ -x "$arm64_root/usr/bin/qemu-aarch64" ] && [ "$(cat "$marker" 2>/dev/null)" = "$fingerprint" ]; then
        return 0
    fi
    install_missing_packages mmdebstrap
    local mirror fresh="$arm64_root.new"
    mirror=$(debian_mirror)
    log "making a Debian $arm64_suite root for the arm64 cross build in $arm64_root (from $mirror)"
    as_root rm -rf "$fresh"
    as_root mmdebstrap --mode=root --variant=apt --architectures=amd64,arm64 \
        --include="$(arm64_root_packages | paste -sd ,)" \
        "$arm64_suite" "$fresh" "deb $mirror $arm64_suite main" "deb $mirror $arm64_suite-updates main" >&2 \
        || fail "mmdebstrap could not make the arm64 build root"
    printf '%s\n' "$fingerprint" | as_root tee "$fresh/.vornhale-packages" >/dev/null
    as_root rm -rf "$arm64_root"
    as_root mv "$fresh" "$arm64_root"
}

# Runs a command inside the root, with proc, sys and dev/pts mounted for its time only: they are
# unmounted however the command ends.
in_arm64_root() (
    local mounted=()
    unmount_all() {
        local index
        for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
            as_root umount "${mounted[index]}" || as_root umount -l "${mounted[index]}"
        done
    }
    trap unmount_all EXIT
    local point
    for point in proc sys dev/pts; do
        as_root mkdir -p "$arm64_root/$point"
        case "$point" in
            proc) as_root mount -t proc proc "$arm64_root/proc" ;;
            sys) as_root mount -t sysfs sysfs "$arm64_root/sys" ;;
            dev/pts) as_root mount -t devpts devpts "$arm64_root/dev/pts" ;;
        esac
        mounted+=("$arm64_root/$point")
    done
    as_root chroot "$arm64_root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" "$@"
)

# Copies a folder into the root (at a path inside it), replacing what was there; when the folder is
# a git work tree, only the files git tracks or would (new ones it does not ignore) that are there,
# so that no build folder comes along and a file deleted but not yet committed stays out.
copy_into_arm64_root() {
    local from="$1" to="$arm64_root/$2"
    as_root rm -rf "$to"
    as_root mkdir -p "$to"
    if git -C "$from" rev-parse --show-toplevel >/dev/null 2>&1; then
        (cd "$from" && git ls-files -z --cached --others --exclude-standard --deduplicate \
            | while IFS= read -r -d '' file; do if [ -e "$file" ]; then printf '%s\0' "$file"; fi; done \
            | tar --null -T - -cf -) | as_root tar -xf - -C "$to"
    else
        tar -C "$from" -cf - . | as_root tar -xf - -C "$to"
    fi
}

# Where the root keeps the sources it builds from and its build folders.
arm64_sources=/src/vornhale
arm64_juce=/src/juce

# Configures an arm64 release build folder inside the root (at the path given) from this work tree
# and the JUCE tree given, with extra CMake options after them, and builds the targets given in
# VORNHALE_ARM64_TARGETS (every target when it is empty). The sources are copied in with their
# modification times, so that an unchanged file is not compiled again.
arm64_build() {
    local project="$1" juce_dir="$2" build="$3"; shift 3
    copy_into_arm64_root "$project" "$arm64_sources"
    copy_into_arm64_root "$juce_dir" "$arm64_juce"
    in_arm64_root cmake -S "$arm64_sources" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$arm64_sources/cmake/toolchains/aarch64-linux-gnu.cmake" \
        -DJUCE_DIR="$arm64_juce" -DJUCE_TOOLS_BINARY_DIR=/build/juce-tools \
        -DCMAKE_BUILD_TYPE=Release -DVORNHALE_INSTALL_PLUGIN=OFF "$@" >&2
    # shellcheck disable=SC2086
    in_arm64_root cmake --build "$build" --parallel "$(nproc)" ${VORNHALE_ARM64_TARGETS:+--target $VORNHALE_ARM64_TARGETS} >&2
}
