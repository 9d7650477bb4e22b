#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace pedal
{
// The standalone app's settings file (audio device, input muting, the pedal's state, the window's
// place). A file that cannot be read is set aside beside itself, never overwritten, and the app
// starts from defaults.
struct StandaloneSettings
{
    std::unique_ptr<juce::PropertiesFile> file;
    juce::File setAside;   // where a damaged file went; empty when there was none or it could not move
};

StandaloneSettings openStandaloneSettings (const juce::String& applicationName);
} // namespace pedal
