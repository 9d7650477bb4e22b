#pragma once

#include "HeldMidiControl.h"
#include "PresetChoice.h"

namespace pedal
{
// The pedal played without a window (on a pedalboard with no screen): the holder's audio device
// as it was last set, the learnt bindings and Program Change working the pedal and the presets,
// all kept in the settings as with the window.
class HeadlessPedal
{
public:
    HeadlessPedal (juce::StandalonePluginHolder& holder, PedalPluginProcessor& pedal, juce::PropertiesFile* settings);

    // Takes MIDI from a port named on the command line as well: a JACK port (connected to the
    // app's own and remembered, as the player's connections are) or one of the system's MIDI
    // inputs. Gives back what went wrong, in words for the player; empty when it worked.
    juce::String listenTo (const juce::String& portName);

    // What the pedal plays through and listens to, in one line.
    juce::String describe() const;

private:
    juce::StandalonePluginHolder& holder;
    PresetChoice presets;
    HeldMidiControl midi;   // works the presets: goes first
};
} // namespace pedal
