/*
 * Joins a running JACK server with one MIDI input port and pushes the events that arrive there
 * into the queue. The constructor looks up JACK's functions, opens the client, registers the port,
 * sets the callbacks and activates, in that order; a failure on the way leaves client null, which
 * the graph methods check before they call JACK. JACK's threads touch only the queue and two
 * atomic counters. Outside Linux and BSD the same class is built as a stub that stays closed.
 */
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
    // Unloads the library when destroyed, which leaves the pointers below dangling, so the client
    // has to be closed before this struct goes.
    juce::DynamicLibrary handle;
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_port_register) portRegister = nullptr;
    decltype (&jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&jack_activate) activate = nullptr;
    decltype (&jack_port_get_buffer) portBuffer = nullptr;
    decltype (&jack_midi_get_event_count) eventCount = nullptr;
    decltype (&jack_midi_event_get) eventGet = nullptr;
    decltype (&jack_set_port_registration_callback) setPortRegistrationCallback = nullptr;
    decltype (&jack_set_port_connect_callback) setPortConnectCallback = nullptr;
    decltype (&jack_port_get_connections) portConnections = nullptr;
    decltype (&jack_port_by_name) portByName = nullptr;
    decltype (&jack_connect) connect = nullptr;
    decltype (&jack_port_name) nameOfPort = nullptr;
    decltype (&jack_free) free = nullptr;

    // Stops at the first name that is not found and leaves the later pointers null, so nothing
    // here may be called unless this gave true.
    bool open()
    {
        return handle.open ("libjack.so.0") && find (clientOpen, "jack_client_open") && find (clientClose, "jack_client_close")
               && find (portRegister, "jack_port_register") && find (setProcessCallback, "jack_set_process_callback")
               && find (activate, "jack_activate") && find (portBuffer, "jack_port_get_buffer")
               && find (eventCount, "jack_midi_get_event_count") && find (eventGet, "jack_midi_event_get")
               && find (setPortRegistrationCallback, "jack_set_port_registration_callback")
               && find (setPortConnectCallback, "jack_set_port_connect_callback") && find (portConnections, "jack_port_get_connections")
               && find (portByName, "jack_port_by_name") && find (connect, "jack_connect") && find (nameOfPort, "jack_port_name")
               && find (free, "jack_free");
    }

    template <typename Function>
    bool find (Function& function, const char* name)
    {
        // The cast takes its type from the member passed in, and the compiler cannot check that
        // the name belongs to it: each pair in open() has to match by hand.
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
    // Set before activation, together with port, because JACK may run the callbacks from the
    // moment the client is active.
    client = jackClient;
    // JACK passes 0 when a port is unregistered, so a port that leaves raises both counters, and
    // one that arrives raises graphChanges alone. Lambdas without captures convert to the plain
    // function pointers JACK takes; the object travels as self.
    const auto portCameOrWent = [] (jack_port_id_t, int registered, void* self) { noteGraphChange (self, registered == 0); };
    const auto connectionMadeOrRemoved = [] (jack_port_id_t, jack_port_id_t, int, void* self) { noteGraphChange (self, false); };
    // Activation comes last, since JACK expects callbacks to be set on a client that is not yet
    // active.
    if (port == nullptr || library->setProcessCallback (jackClient, process, this) != 0
        || library->setPortRegistrationCallback (jackClient, portCameOrWent, this) != 0
        || library->setPortConnectCallback (jackClient, connectionMadeOrRemoved, this) != 0 || library->activate (jackClient) != 0)
    {
        // Closing the client also removes its port, so both pointers are cleared; isOpen() then
        // gives false and the destructor does not close it twice.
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

juce::StringArray JackMidiInput::getSources() const
{
    juce::StringArray sources;
    if (client == nullptr)
        return sources;

    // JACK gives null rather than an empty list when nothing is connected. Otherwise the names end
    // with a null entry, and one jack_free releases the whole list.
    if (auto* names = library->portConnections (static_cast<jack_port_t*> (port)))
    {
        for (auto* name = names; *name != nullptr; ++name)
            sources.add (juce::String::fromUTF8 (*name));
        library->free (static_cast<void*> (names));
    }
    return sources;
}

bool JackMidiInput::isOnTheServer (const juce::String& fullPortName) const
{
    return client != nullptr && library->portByName (static_cast<jack_client_t*> (client), fullPortName.toRawUTF8()) != nullptr;
}

bool JackMidiInput::connectFrom (const juce::String& fullPortName)
{
    if (client == nullptr)
        return false;

    // An existing connection is looked for first because jack_connect reports it with a non-zero
    // code, which would read as a failure here. The input's name is asked of JACK, as the server
    // may have changed the client's name to keep it unique.
    return getSources().contains (fullPortName)
           || library->connect (static_cast<jack_client_t*> (client), fullPortName.toRawUTF8(), library->nameOfPort (static_cast<jack_port_t*> (port)))
                  == 0;
}

void JackMidiInput::noteGraphChange (void* self, bool portGone) noexcept
{
    auto& input = *static_cast<JackMidiInput*> (self);
    // Raised before graphChanges, so a reader that sees the new graph count also finds the
    // departed port counted.
    if (portGone)
        ++input.portsGone;
    ++input.graphChanges;
}

int JackMidiInput::process (std::uint32_t frames, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    auto& jack = *input.library;
    // Fetched anew in each cycle: JACK does not promise the same buffer next time.
    auto* buffer = jack.portBuffer (static_cast<jack_port_t*> (input.port), frames);
    const auto count = jack.eventCount (buffer);

    for (std::uint32_t index = 0; index < count; ++index)
    {
        jack_midi_event_t event;
        // An event that cannot be read is skipped and the rest still go through. The event's bytes
        // lie in the port's buffer and are good for this cycle only; its time within the cycle is
        // not passed on.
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

// The queue is bound because a reference member must be, but nothing here fills it.
JackMidiInput::JackMidiInput (const juce::String&, MidiControlQueue& queueToFill) : queue (queueToFill) {}
JackMidiInput::~JackMidiInput() = default;
juce::StringArray JackMidiInput::getSources() const { return {}; }
bool JackMidiInput::isOnTheServer (const juce::String&) const { return false; }
bool JackMidiInput::connectFrom (const juce::String&) { return false; }
void JackMidiInput::noteGraphChange (void*, bool) noexcept {}
int JackMidiInput::process (std::uint32_t, void*) { return 0; }

#endif
} // namespace pedal
