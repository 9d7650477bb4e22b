# shellcheck shell=bash
# Sourced by scripts/package and scripts/test: makes the Debian package from a release build folder
# that built every form, with CPack (cmake/Package.cmake), and prints the package's path.

make_package() {
    local build="$1"
    local out="$build/package"
    rm -f "$out"/*.deb
    (cd "$build" && cpack --config CPackConfig.cmake) >&2 || { echo "could not package $build" >&2; return 1; }
    local packages=("$out"/*.deb)
    [ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ] || { echo "cpack left no single package in $out" >&2; return 1; }
    printf '%s\n' "${packages[0]}"
}
