# shellcheck shell=bash
# Sourced by the checks that try Vornhale on another Debian release: a minimal root of that release,
# made with mmdebstrap from the machine's own mirror (scripts/lib/debian-archive.sh) and kept in the
# cache, and commands run inside it with only what they need mounted. Needs root, as chroot does.
# The sourcing script defines fail and sets cache.

# Makes (or reuses) a root of RELEASE for ARCH in the cache with PACKAGES installed, and prints its
# path. A root is made again when its list of packages changes, and a root whose making was cut off
# is never reused: the stamp is written last.
#   debian_root RELEASE ARCH PACKAGE...
debian_root() {
    local release="$1" arch="$2"; shift 2
    local root="$cache/roots/$release-$arch"
    local wanted="$release $arch $*"
    if [ "$(cat "$root.stamp" 2>/dev/null)" != "$wanted" ]; then
        rm -rf "$root" "$root.stamp"
        mkdir -p "$(dirname "$root")"
        local packages="$*"
        echo "making a minimal $release $arch root in $root (with ${packages// /, })" >&2
        mmdebstrap --quiet --variant=apt --architectures="$arch" --include="${packages// /,}" \
            "$release" "$root" "deb $(debian_mirror) $release main" >&2 \
            || { rm -rf "$root"; fail "could not make the $release root in $root"; return 1; }
        printf '%s\n' "$wanted" > "$root.stamp"
    fi
    printf '%s\n' "$root"
}

# Mounts what programs in ROOT need of the kernel (proc, sys, dev/pts) and gives it the machine's
# name resolution, so that apt inside reaches the mirror. Pair it with unmount_debian_root in an
# EXIT trap, so that a failing step never leaves them mounted.
mount_debian_root() {
    local root="$1"
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mkdir -p "$root/dev/pts"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

# Unmounts what mount_debian_root mounted, whatever of it is still mounted, the deepest first.
unmount_debian_root() {
    local root mount_point
    root="$(realpath "$1")"
    for mount_point in "$root/dev/pts" "$root/sys" "$root/proc"; do
        if mountpoint -q "$mount_point"; then
            umount "$mount_point" || umount -l "$mount_point"
        fi
    done
}

# Runs a command in ROOT as a user's login there would: a clean environment, its own home.
#   in_debian_root ROOT COMMAND ARGUMENT...
in_debian_root() {
    local root="$1"; shift
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
