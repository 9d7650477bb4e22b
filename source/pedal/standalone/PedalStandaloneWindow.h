#pragma once

#include "StandaloneHolder.h"

#include <memory>

namespace pedal
{
// The standalone app's window: the pedal's editor under a strip that names the audio device and
// opens the audio settings, and, where something needs the player's attention, a bar that says
// what and offers the one action that mends it: the input is muted (to keep speakers from feeding
// back into a microphone), no audio device is open, or the settings file had to be set aside.
// Right above the pedal, the preset bar (for a pedal of this framework's processor).
class PedalStandaloneWindow : public juce::DocumentWindow
{
public:
    PedalStandaloneWindow (const juce::String& title, juce::StandalonePluginHolder& holder, juce::PropertiesFile* settings,
                           const juce::String& settingsNotice);
    ~PedalStandaloneWindow() override;

    void closeButtonPressed() override;

private:
    class Content;
    std::unique_ptr<Content> content;
};
} // namespace pedal
