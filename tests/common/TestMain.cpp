#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The one main of every test program. JUCE's message manager and GUI singletons live for the whole
// run, as they do in a host application. The run has a home folder of its own: plug-in hosts and
// the app look in the home folder first (~/.lv2, ~/.vst3, ~/.config), so that nothing installed
// there stands in for what this build made, and the tests never touch the user's own files.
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
