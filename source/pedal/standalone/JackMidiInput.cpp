#include "JackMidiInput.h"

#if JUCE_LINUX || JUCE_BSD
 #include <jack/jack.h>
 #include <jack/midiport.h>
#endif

namespace pedal
{
#if JUCE_LINUX || JUCE_BSD
// The few calls this client makes, looked up in the library that the JACK server in use provides.
struct JackMidiInput::Library
{
    juce::DynamicLibrary handle;
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_port_register) portRegister = nullptr;
    decltype (&jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&jack_activate) activate = nullptr;
    decltype (&jack_port_get_buffer) portBuffer = nullptr;
    decltype (&jack_midi_get_event_count) eventCount = nullptr;
    decltype (&jack_midi_event_get) eventGet = nullptr;

    bool open()
    {
        return handle.open ("libjack.so.0") && find (clientOpen, "jack_client_open") && find (clientClose, "jack_client_close")
               && find (portRegister, "jack_port_register") && find (setProcessCallback, "jack_set_process_callback")
               && find (activate, "jack_activate") && find (portBuffer, "jack_port_get_buffer")
               && find (eventCount, "jack_midi_get_event_count") && find (eventGet, "jack_midi_event_get");
    }

    template <typename Function>
    bool find (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (handle.getFunction (name));
        return function != nullptr;
    }
};

JackMidiInput::JackMidiInput (const juce::String& clientName, MidiControlQueue& queueToFill)
    : queue (queueToFill), library (std::make_unique<Library>())
{
    if (! library->open())
        return;

    // No server is started for this client: it joins the one the app's audio runs on.
    auto* jackClient = library->clientOpen (clientName.toRawUTF8(), JackNoStartServer, nullptr);
    if (jackClient == nullptr)
        return;

    port = library->portRegister (jackClient, portName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    client = jackClient;
    if (port == nullptr || library->setProcessCallback (jackClient, process, this) != 0 || library->activate (jackClient) != 0)
    {
        library->clientClose (jackClient);
        client = nullptr;
        port = nullptr;
    }
}

JackMidiInput::~JackMidiInput()
{
    // Closing waits for a process cycle under way to end, so the queue is not written afterwards.
    if (client != nullptr)
        library->clientClose (static_cast<jack_client_t*> (client));
}

int JackMidiInput::process (std::uint32_t frames, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    auto& jack = *input.library;
    auto* buffer = jack.portBuffer (static_cast<jack_port_t*> (input.port), frames);
    const auto count = jack.eventCount (buffer);

    for (std::uint32_t index = 0; index < count; ++index)
    {
        jack_midi_event_t event;
        if (jack.eventGet (&event, buffer, index) == 0)
            input.queue.push (event.buffer, event.size);
    }
    return 0;
}

#else

// JACK MIDI is offered where the app plays through JACK: on Linux.
struct JackMidiInput::Library
{
};

JackMidiInput::JackMidiInput (const juce::String&, MidiControlQueue& queueToFill) : queue (queueToFill) {}
JackMidiInput::~JackMidiInput() = default;
int JackMidiInput::process (std::uint32_t, void*) { return 0; }

#endif
} // namespace pedal
