# shellcheck shell=bash
# Sourced by scripts/package and scripts/test: makes the Debian package from a release build folder
# that built every form, with CPack (cmake/Package.cmake), and prints the package's path.
# With a second argument, the arm64 build root (scripts/lib/arm64-root.sh, sourced too), the folder
# is one inside that root, given as the root sees it, and CPack runs there.

make_package() {
    local build="$1" system_root="${2:-}"
    local out="$system_root$build/package"
    rm -f "$out"/*.deb
    if [ -n "$system_root" ]; then
        in_arm64_root sh -c 'cd "$1" && cpack --config CPackConfig.cmake' sh "$build" >&2
    else
        (cd "$build" && cpack --config CPackConfig.cmake) >&2
    fi || { echo "could not package $build" >&2; return 1; }
    local packages=("$out"/*.deb)
    [ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ] || { echo "cpack left no single package in $out" >&2; return 1; }
    printf '%s\n' "${packages[0]}"
}
