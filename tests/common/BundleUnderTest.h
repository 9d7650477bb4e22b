#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// What the hosted tests load: what this build made, unless VORNHALE_TEST_VST3, VORNHALE_TEST_LV2,
// VORNHALE_TEST_CLAP or VORNHALE_TEST_APP names another copy of it (tests/package/check-package points them at the files
// of an unpacked Debian package).
inline juce::String underTest (const char* variable, const char* built)
{
    const char* other = std::getenv (variable);
    return other != nullptr && *other != '\0' ? juce::String (other) : juce::String (built);
}

#ifdef VORNHALE_VST3_BUNDLE
inline juce::String vst3UnderTest()
{
    return underTest ("VORNHALE_TEST_VST3", VORNHALE_VST3_BUNDLE);
}
#endif

#ifdef VORNHALE_LV2_BUNDLE
inline juce::String lv2UnderTest()
{
    return underTest ("VORNHALE_TEST_LV2", VORNHALE_LV2_BUNDLE);
}
#endif

#ifdef VORNHALE_CLAP_MODULE
inline juce::String clapUnderTest()
{
    return underTest ("VORNHALE_TEST_CLAP", VORNHALE_CLAP_MODULE);
}
#endif

#ifdef VORNHALE_STANDALONE_APP
inline juce::String appUnderTest()
{
    return underTest ("VORNHALE_TEST_APP", VORNHALE_STANDALONE_APP);
}
#endif
