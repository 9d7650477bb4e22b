#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's message manager and GUI singletons live for the whole test run, as they would in a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
