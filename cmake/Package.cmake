# The Debian package. `cpack` in a release build folder that made every form (scripts/package
# builds one; scripts/test packages its release folder) installs what that build made where
# Debian's own plug-in packages put theirs, and writes vornhale_<version>-1_<architecture>.deb for
# the architecture the build compiled for (amd64, or arm64 when cross-compiled for aarch64). It
# compiles nothing: packaging a build that lacks a form fails on the missing file.

set(package_targets Vornhale_VST3 Vornhale_LV2 Vornhale_CLAP Vornhale_Standalone vornhale-render)
foreach(target IN LISTS package_targets)
    if(NOT TARGET ${target} OR VORNHALE_SANITIZERS)
        return()
    endif()
endforeach()

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(package_component vornhale)

# One line per installed form; the files made from them at install time (stripped binaries, factory
# presets, manual pages, copyright) come from cmake/PackageInstall.cmake.
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Vornhale_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS COMPONENT ${package_component})
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Vornhale_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS COMPONENT ${package_component})
install(FILES "$<TARGET_FILE:Vornhale_CLAP>" DESTINATION lib/clap COMPONENT ${package_component})
install(PROGRAMS "$<TARGET_FILE:Vornhale_Standalone>" DESTINATION bin RENAME vornhale COMPONENT ${package_component})
install(PROGRAMS "$<TARGET_FILE:vornhale-render>" DESTINATION bin COMPONENT ${package_component})

set(EXECUTABLE vornhale)
configure_file("${PROJECT_SOURCE_DIR}/resources/vornhale.desktop.in" "${CMAKE_BINARY_DIR}/package/vornhale.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/package/vornhale.desktop" DESTINATION share/applications COMPONENT ${package_component})
install(FILES "${PROJECT_SOURCE_DIR}/resources/icon.png" DESTINATION share/icons/hicolor/256x256/apps
        RENAME vornhale.png COMPONENT ${package_component})
# How to start the app without a window at boot: an example for the user to copy, not a unit the
# package enables.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/systemd/vornhale-headless.service" DESTINATION share/doc/vornhale/examples
        COMPONENT ${package_component})

find_program(VORNHALE_HELP2MAN help2man)
find_program(VORNHALE_GZIP gzip)
install(CODE "
    set(PACKAGE_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(PACKAGE_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
    set(PACKAGE_STRIP \"${CMAKE_STRIP}\")
    set(PACKAGE_HELP2MAN \"${VORNHALE_HELP2MAN}\")
    set(PACKAGE_GZIP \"${VORNHALE_GZIP}\")
    set(PACKAGE_EMULATOR \"${CMAKE_CROSSCOMPILING_EMULATOR}\")
    set(PACKAGE_NAME vornhale)
    set(PACKAGE_PRODUCT Vornhale)
    set(PACKAGE_COMPANY \"Brackwell Audio\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/PackageInstall.cmake\")" COMPONENT ${package_component})

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${package_component};/")
set(CPACK_PACKAGE_NAME vornhale)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Brackwell Audio")
set(CPACK_PACKAGE_CONTACT "Brackwell Audio <vornhale@brackwellaudio.com>")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spark-gap coil guitar pedal (VST3, LV2, CLAP and standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vornhale is a guitar effect whose sound is a physical model: a
spark-gap resonant transformer (a Tesla coil) driven by the input,
Schumann-frequency comb resonators and a two-rotor rotary stage.
.
This package holds the VST3, LV2 and CLAP plug-ins with their factory presets,
the standalone app (JACK or ALSA) and vornhale-render, which renders audio
files through the plug-in.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Debian's name for the processor the build compiled for, which need not be the building machine's;
# for a processor not named here there is no package.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
else()
    return()
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are what dpkg-shlibdeps reads from the binaries, never a list kept by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian packages own only the folders they create, with the usual permissions.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
