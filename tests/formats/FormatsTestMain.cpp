#include "../common/BundleUnderTest.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

// These tests run the plug-in's LV2 bundle and standalone app as users do, through other programs.
// They run with a home folder of their own, so that nothing installed (an LV2 plug-in in ~/.lv2,
// the app's settings in ~/.config) stands in for what this build made, and with the build's LV2
// bundle the only one on the LV2 path besides the system's.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const juce::TemporaryFile home;
    home.getFile().createDirectory();
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    setenv ("LV2_PATH", juce::File (lv2UnderTest()).getParentDirectory().getFullPathName().toRawUTF8(), 1);

    const auto result = RUN_ALL_TESTS();
    home.getFile().deleteRecursively();
    return result;
}
