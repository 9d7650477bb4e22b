#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Hosting a plug-in needs JUCE's message manager, as in any host application.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
