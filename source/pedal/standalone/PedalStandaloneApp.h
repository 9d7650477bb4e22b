#pragma once

#include "HeadlessPedal.h"
#include "PedalStandaloneWindow.h"
#include "StandaloneSettings.h"

#include "StandaloneHolder.h"

#include <memory>

namespace pedal
{
// The pedal as an app of its own: the plug-in in JUCE's standalone holder, played through the
// audio device chosen in its settings, in a PedalStandaloneWindow. Everything the player sets (the
// pedal's controls, the audio device, unmuting the input) is kept in the settings file as it
// changes and again when the app ends, also when it is ended by SIGINT or SIGTERM from a terminal
// or a session manager. With --headless it plays without a window and needs no display
// (HeadlessPedal): it says in one line that it is ready, or why it cannot start, and ends with a
// non-zero exit code then.
class PedalStandaloneApp : public juce::JUCEApplication,
                           private juce::Timer
{
public:
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void answerCommandLine (const juce::StringArray& arguments);
    void startHeadless (const juce::StringArray& arguments);
    void refuseToStart (const juce::String& why, int exitCode);
    void timerCallback() override;
    void saveEverything();

    StandaloneSettings settings;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<PedalStandaloneWindow> window;
    std::unique_ptr<HeadlessPedal> headless;
    bool refused = false;   // then the settings stay as they were found
    int ticksSinceSaving = 0;
};
} // namespace pedal
