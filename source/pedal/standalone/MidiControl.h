#pragma once

#include "JackMidiInput.h"
#include "MidiBindings.h"
#include "MidiControlQueue.h"
#include "MidiSourcePatching.h"

#include "pedal/plugin/PedalSpecs.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <memory>

namespace pedal
{
class PedalPluginProcessor;

// The app played from a MIDI foot controller. Controllers (CC) work the pedal's knobs, lever and
// footswitch as they were bound, two more step through the presets, and Program Change n chooses
// the n-th preset. A binding is learnt from the next controller that arrives, with its channel;
// Program Change is taken on one channel or on any. The bindings and that channel are kept in the
// app's settings. MIDI comes from the inputs chosen in the audio settings and, while
// the app plays through JACK, from a JACK MIDI port of its own; either way it reaches the pedal on
// the message thread, as a click would, and never touches the audio thread. The ports connected
// to the JACK MIDI port are remembered in the settings too and connected again (MidiSourcePatching).
class MidiControl : public juce::MidiInputCallback,
                    private juce::Timer
{
public:
    MidiControl (PedalPluginProcessor&, juce::PropertiesFile* settings, juce::String jackClientName);
    ~MidiControl() override;

    // Opens the JACK MIDI port while the app plays through JACK, and closes it otherwise.
    void followAudioDevice (const juce::AudioIODevice* device);
    bool isJackMidiOpen() const noexcept { return jack != nullptr && jack->isOpen(); }

    // The full names of the JACK ports remembered as the MIDI input's sources.
    const juce::StringArray& getJackMidiSources() const noexcept { return jackSources.getRemembered(); }
    // Connects a port to the JACK MIDI input, as the player would; false when it cannot be.
    bool connectJackMidiSource (const juce::String& fullPortName);

    // Binds the next controller that arrives to `target`: a parameter's id or one of
    // MidiBindings' preset targets.
    void learn (const juce::String& target);
    void cancelLearning();
    const juce::String& getLearning() const noexcept { return learning; }

    void forget (const juce::String& target);
    void forgetAll();
    void setMomentary (const juce::String& target, bool momentary);
    void setChannel (const juce::String& target, int channel);
    const MidiBindings& getBindings() const noexcept { return bindings; }

    // 1 to 16, or MidiBindings::anyChannel.
    void setProgramChangeChannel (int channel);
    int getProgramChangeChannel() const noexcept { return programChangeChannel; }

    // A target as the player knows it: the parameter's name, or "Next preset".
    juce::String nameOf (const juce::String& target) const;

    // Whether the target is an on/off parameter, which can be set to follow the pedal (momentary).
    bool isSwitch (const juce::String& target) const;

    std::function<void (int index)> onProgramChange;
    std::function<void (int direction)> onPresetStep;
    std::function<void()> onChange;   // learning began or ended, or a binding changed

    // Acts on what has arrived since it last ran. It runs every few milliseconds by itself, on the
    // message thread, as everything here does.
    void handlePending();

    static constexpr const char* settingsKey = "midiBindings";
    static constexpr const char* programChangeChannelKey = "programChangeChannel";
    static constexpr const char* jackSourcesKey = "jackMidiSources";

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;
    void timerCallback() override;
    void handle (const MidiControlMessage&);
    void moveParameter (const MidiBindings::Binding&, int previousValue, int value);
    void changed();
    void followJackGraph();
    const ParameterSpec* specOf (const juce::String& target) const;

    PedalPluginProcessor& processor;
    juce::PropertiesFile* settings;
    juce::String jackClientName;
    MidiBindings bindings;
    juce::String learning;
    int programChangeChannel = MidiBindings::anyChannel;
    // Each controller's last value on each channel, for telling a press from a switch held down.
    std::array<std::array<int, 128>, MidiBindings::channelCount> lastValues {};

    // The inputs' threads push, the message thread takes. The queues outlive the JACK client,
    // which writes to its queue until it is closed.
    MidiControlQueue fromMidiInputs, fromJack;
    std::unique_ptr<JackMidiInput> jack;

    MidiSourcePatching jackSources;
    std::uint32_t graphChangesSeen = 0, portsGoneSeen = 0;
    juce::uint32 graphChangedAt = 0;
    bool graphToFollow = false;
};
} // namespace pedal
