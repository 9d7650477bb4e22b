# The host side of the project (the offline renderer and the tests that load the built plug-in
# through a real host path) shares one static build of JUCE with VST3 and LV2 hosting switched on. It is
# kept apart from the plug-in's own library, which must not carry hosting code.
#
# Consumers link vornhale_juce_host, which carries the headers and module settings, and either the
# library built here (vornhale_juce_host_build) or, given VORNHALE_JUCE_HOST_LIBRARY, one that another
# build folder of this project made from the same sources. The sanitizer builds take the release
# build's: the host is the tester there, not what is tested, and compiling JUCE's hosting code once
# more under the sanitizers was a third of their build time. The plug-in, the tools and the tests
# themselves are still compiled with the sanitizers.
set(VORNHALE_JUCE_HOST_LIBRARY "" CACHE FILEPATH
    "A vornhale_juce_host archive made by another build folder of this project, linked instead of building one")

set(host_modules juce::juce_audio_processors juce::juce_audio_formats juce::juce_audio_utils juce::juce_dsp)

add_library(vornhale_juce_host_build STATIC)

target_link_libraries(vornhale_juce_host_build
    PRIVATE ${host_modules}
    PUBLIC juce::juce_recommended_config_flags)
pedal_link_juce_module_library(vornhale_juce_host_build pedal_juce_shared)

target_compile_definitions(vornhale_juce_host_build PUBLIC
    ${VORNHALE_JUCE_DEFINITIONS}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=0)

# The Debian-patched JUCE decodes images and FLAC with the system libraries (its patch adds the
# image target); an upstream tree compiles its own copies into the modules. FLAC is linked
# statically: its shared library's name changes with the Debian release (libFLAC.so.12 in
# Debian 12, .14 in Debian 13), and a renderer linked to one installs on that release alone.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    find_library(VORNHALE_FLAC_ARCHIVE NAMES libFLAC.a REQUIRED)
    find_library(VORNHALE_OGG_ARCHIVE NAMES libogg.a REQUIRED)
    set(host_codec_libraries juce::pkgconfig_JUCE_IMG_LINUX_DEPS "${VORNHALE_FLAC_ARCHIVE}" "${VORNHALE_OGG_ARCHIVE}" m)
    target_link_libraries(vornhale_juce_host_build PUBLIC ${host_codec_libraries})
endif()

set_target_properties(vornhale_juce_host_build PROPERTIES OUTPUT_NAME vornhale_juce_host)

# Consumers compile against the same JUCE headers with the same module settings.
add_library(vornhale_juce_host INTERFACE)
target_include_directories(vornhale_juce_host INTERFACE $<TARGET_PROPERTY:vornhale_juce_host_build,INCLUDE_DIRECTORIES>
    # The lilv that JUCE's LV2 hosting compiles in, for the tools and tests that talk to an LV2
    # plug-in as the LV2 hosts do.
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK/lilv"
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK/lv2")
target_compile_definitions(vornhale_juce_host INTERFACE $<TARGET_PROPERTY:vornhale_juce_host_build,COMPILE_DEFINITIONS>)

if(VORNHALE_JUCE_HOST_LIBRARY)
    if(NOT EXISTS "${VORNHALE_JUCE_HOST_LIBRARY}")
        message(FATAL_ERROR "VORNHALE_JUCE_HOST_LIBRARY: no such file: ${VORNHALE_JUCE_HOST_LIBRARY}")
    endif()

    # The archive, then what the built library would pass on: the modules' own link dependencies
    # (system libraries) without their sources, and its public links.
    set_target_properties(vornhale_juce_host_build PROPERTIES EXCLUDE_FROM_ALL ON)
    list(TRANSFORM host_modules PREPEND "$<LINK_ONLY:" OUTPUT_VARIABLE link_only_modules)
    list(TRANSFORM link_only_modules APPEND ">")
    target_link_libraries(vornhale_juce_host INTERFACE
        "${VORNHALE_JUCE_HOST_LIBRARY}" ${link_only_modules} juce::juce_recommended_config_flags)
    target_link_libraries(vornhale_juce_host INTERFACE ${host_codec_libraries})
else()
    target_link_libraries(vornhale_juce_host INTERFACE vornhale_juce_host_build)
endif()
