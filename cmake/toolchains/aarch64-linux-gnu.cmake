# Cross-compiling for 64-bit ARM Linux (Debian arm64, Raspberry Pi OS 64-bit) with Debian's aarch64
# toolchain and the arm64 libraries of the multiarch path: what scripts/lib/arm64-root.sh installs in
# the root it builds in. What the build runs of its own output (JUCE's VST3 module description and
# LV2 description helpers, the packaging's renders and --help, the tests) runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64's libraries")

# Plain qemu-aarch64 with the arm64 libraries in the system's multiarch path: given a prefix with
# -L instead, it hangs in every fork(), which JUCE makes when it opens a window.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
