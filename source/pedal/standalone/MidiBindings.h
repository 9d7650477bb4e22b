#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace pedal
{
// Which MIDI controller (CC number on a channel, or on any channel) works which of the app's
// controls: one of the pedal's parameters, or stepping to the next or the previous preset. A
// controller works one target and a target follows one controller, so binding a controller that
// already works another target moves it; a controller on any channel is the same controller on
// each of them, so that two devices on different channels can send the same numbers.
class MidiBindings
{
public:
    // The targets that are not parameters.
    static constexpr const char* nextPreset = "next preset";
    static constexpr const char* previousPreset = "previous preset";

    struct Binding
    {
        juce::String target;
        int controller = 0;       // 0..127
        int channel = anyChannel;
        bool momentary = false;   // a switch that is on while the pedal is held, not toggled by each press

        bool hears (int messageChannel, int messageController) const noexcept
        {
            return controller == messageController && listensOn (channel, messageChannel);
        }
    };

    // Channels are counted from 1 to channelCount, as players know them.
    static constexpr int anyChannel = 0;
    static constexpr int channelCount = 16;

    // A channel or any.
    static bool isChannel (int channel) noexcept { return channel >= anyChannel && channel <= channelCount; }

    // Whether something set to `channel` (or to any) takes a message on `messageChannel`.
    static bool listensOn (int channel, int messageChannel) noexcept { return channel == anyChannel || channel == messageChannel; }

    void bind (const juce::String& target, int controller, int channel);
    void forget (const juce::String& target);
    void clear() { bindings.clear(); }
    void setMomentary (const juce::String& target, bool momentary);
    // Any other binding the controller then shares channels with is dropped.
    void setChannel (const juce::String& target, int channel);

    // Null when there is none.
    const Binding* forTarget (const juce::String& target) const;
    const Binding* forController (int channel, int controller) const;
    const std::vector<Binding>& getAll() const noexcept { return bindings; }

    // As kept in the app's settings. Reading takes what it can and leaves out the rest (a controller
    // or channel out of range, a target that is not among `knownTargets`, say from an older
    // version). A binding stored without a channel, as versions before channels kept them, hears
    // every channel, as it did.
    juce::String toText() const;
    static MidiBindings fromText (const juce::String& text, const juce::StringArray& knownTargets);

private:
    std::vector<Binding> bindings;
};

// How a controller's value (0 to 127) works a control.
namespace MidiControllerValue
{
// A knob follows the controller over its whole range.
inline float toKnob (int value) { return (float) juce::jlimit (0, 127, value) / 127.0f; }

// A control with a few positions (the lever) takes equal ranges of the controller, lowest first.
inline int toPosition (int value, int positions)
{
    return juce::jlimit (0, positions - 1, juce::jlimit (0, 127, value) * positions / 128);
}

// From the status byte of a channel message: 1 to 16.
inline int channelOf (std::uint8_t status) { return (status & 0x0f) + 1; }

// Not learnt: bank select (0 and 32), which many foot controllers send right before a program
// change, and the channel mode messages (120 to 127).
inline bool isLearnable (int controller) { return controller != 0 && controller != 32 && controller < 120; }

// A foot controller's switch sends 127 (or at least 64) going down and 0 coming up: a press is
// the value rising through 64, and the switch is held while the value stays at 64 or above.
inline bool isHeld (int value) { return value >= 64; }
inline bool isPress (int previousValue, int value) { return ! isHeld (previousValue) && isHeld (value); }
} // namespace MidiControllerValue
} // namespace pedal
