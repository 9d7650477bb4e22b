#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// What the hosted tests load: what this build made, unless the environment names another copy of
// it (tests/package/check-package points them at the files of an unpacked Debian package).
inline juce::String underTest (const char* variable, const char* built)
{
    const char* other = std::getenv (variable);
    return other != nullptr && *other != '\0' ? juce::String (other) : juce::String (built);
}

// One form of the pedal, VST3, LV2, CLAP or APP: the file CMake names to the test program as
// VORNHALE_BUILT_<FORM> (vornhale_test_loads_built in tests/CMakeLists.txt), or the copy that
// VORNHALE_TEST_<FORM> names.
#define VORNHALE_UNDER_TEST(FORM) underTest ("VORNHALE_TEST_" #FORM, VORNHALE_BUILT_##FORM)
