#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Some tests host the plug-in in this process, which needs JUCE's message manager, as in any host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
