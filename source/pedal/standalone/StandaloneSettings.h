#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace pedal
{
// The standalone app's settings file (audio device, input muting, the pedal's state, the window's
// place). A file that cannot be read is never overwritten: the app with its window sets it aside
// beside itself and starts from defaults, where the player sees why; the app without one leaves
// it where it is and says so.
struct StandaloneSettings
{
    std::unique_ptr<juce::PropertiesFile> file;
    juce::File setAside;   // where a damaged file went; empty when there was none or it could not move
    bool damaged = false;
};

enum class DamagedSettings { setAside, leave };

StandaloneSettings openStandaloneSettings (const juce::String& applicationName, DamagedSettings whenDamaged);
} // namespace pedal
