# The host side of the project (the offline renderer and the tests that load the built plug-in
# through a real host path) shares one static build of JUCE with VST3 and LV2 hosting switched on. It is
# kept apart from the plug-in's own library, which must not carry hosting code.
add_library(vornhale_juce_host STATIC)

target_link_libraries(vornhale_juce_host
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(vornhale_juce_host PUBLIC
    ${VORNHALE_JUCE_DEFINITIONS}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=0)

# The Debian-patched JUCE decodes images and FLAC with the system libraries (its patch adds the
# image target); an upstream tree compiles its own copies into the modules.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(vornhale_juce_host PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS FLAC)
endif()

# Consumers compile against the same JUCE headers with the same module settings.
target_include_directories(vornhale_juce_host INTERFACE $<TARGET_PROPERTY:vornhale_juce_host,INCLUDE_DIRECTORIES>)
target_compile_definitions(vornhale_juce_host INTERFACE $<TARGET_PROPERTY:vornhale_juce_host,COMPILE_DEFINITIONS>)
