#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The main of the test programs that host a plug-in, in their own process or through the tools
// they run. Hosting needs JUCE's message manager, as in any host application. An LV2 host loads
// the first copy of a plug-in it finds, searching ~/.lv2 first: the tests and the tools they run
// have a home of their own, so that an installed copy never stands in for the one this build made.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const juce::TemporaryFile home;
    home.getFile().createDirectory();
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    home.getFile().deleteRecursively();
    return result;
}
