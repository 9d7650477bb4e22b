#pragma once

#include "MidiControl.h"

#include "StandaloneHolder.h"

namespace pedal
{
// The app's MIDI control in JUCE's standalone holder, with or without a window: it takes what the
// MIDI inputs chosen in the audio settings send, in place of the holder's player (which would hand
// it to the pedal on the audio thread), and opens its JACK MIDI port whenever the holder's audio
// device is JACK's.
class HeldMidiControl : private juce::ChangeListener
{
public:
    HeldMidiControl (juce::StandalonePluginHolder& holder, PedalPluginProcessor& pedal, juce::PropertiesFile* settings);
    ~HeldMidiControl() override;

    MidiControl& get() noexcept { return control; }
    const MidiControl& get() const noexcept { return control; }

    // The JACK client of the app's MIDI port.
    static juce::String jackClientName();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::StandalonePluginHolder& holder;
    MidiControl control;
};
} // namespace pedal
