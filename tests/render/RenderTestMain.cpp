#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Some tests host the plug-in in this process, which needs JUCE's message manager, as in any host.
// An LV2 host takes the first copy of a plug-in it finds, searching ~/.lv2 first: the tests and
// the tool they run have a home of their own, so that an installed copy never stands in for the
// one this build made.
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
