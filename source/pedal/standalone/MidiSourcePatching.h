#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace pedal
{
// Which ports fed the app's JACK MIDI input, remembered by their full names ("client:port"), so
// that a foot controller is patched again when the app starts and whenever its port appears later
// (plugged in after the app, or its bridge restarted). A connection the player removes is
// forgotten; one that goes because its port left the server is kept for the port's return, also
// when a port of the same name is back by the next look (a controller plugged in again at once).
class MidiSourcePatching
{
public:
    explicit MidiSourcePatching (juce::StringArray remembered = {}) : remembered (std::move (remembered)) {}

    // The server's graph as a look sees it.
    struct Graph
    {
        juce::StringArray connectedNow;
        bool aPortLeft = false;   // since the last look
        std::function<bool (const juce::String& port)> isOnTheServer;
        std::function<bool (const juce::String& port)> connect;   // true when it is connected
    };

    // Updates what is remembered, and connects again the remembered ports that are on the server
    // and not connected.
    void follow (const Graph&);

    // The input's port is new (the app started, or came back to JACK): it had no connections, so
    // none was removed.
    void portOpened() { connectedBefore.clear(); }

    const juce::StringArray& getRemembered() const noexcept { return remembered; }

    // As kept in the app's settings: one name a line (JACK's port names hold no line breaks).
    juce::String toText() const { return remembered.joinIntoString ("\n"); }
    static MidiSourcePatching fromText (const juce::String& text);

private:
    juce::StringArray remembered, connectedBefore;
};
} // namespace pedal
