#pragma once

#include "MidiControlQueue.h"

#include <memory>

namespace pedal
{
// A JACK client of the app's own with one MIDI input port, so that a foot controller on a JACK
// system reaches the app without a bridge to ALSA. What arrives goes into the queue from JACK's
// process thread. JACK's library is opened at run time, as JUCE opens it for the audio, so that
// the app still starts where JACK is not installed; there the port simply does not open.
class JackMidiInput
{
public:
    JackMidiInput (const juce::String& clientName, MidiControlQueue& queue);
    ~JackMidiInput();

    bool isOpen() const noexcept { return client != nullptr; }

    static constexpr const char* portName = "midi_in";

private:
    struct Library;
    static int process (std::uint32_t frames, void* self);

    MidiControlQueue& queue;
    std::unique_ptr<Library> library;
    void* client = nullptr;
    void* port = nullptr;

    JUCE_DECLARE_NON_COPYABLE (JackMidiInput)
};
} // namespace pedal
