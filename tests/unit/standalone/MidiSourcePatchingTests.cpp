/*
 * Feeds scripted sequences of port states to one MidiSourcePatching and checks, after every look,
 * which ports it asked to have connected and which names it remembers. The graph is faked by lists
 * and two callbacks, so no JACK server is involved. The object carries its memory from row to row,
 * so each expectation depends on the rows above it and their order matters.
 */
#include "pedal/standalone/MidiSourcePatching.h"

#include <gtest/gtest.h>

using namespace pedal;

// What the app remembers of the ports that fed its JACK MIDI input, look after look at the graph.
namespace
{
struct Look
{
    const char* what;
    juce::StringArray connected, onTheServer;
    juce::StringArray toConnect, remembered;
    // Tells a connection lost with its port from one the player removed. With true, a missing
    // "pedals:out" stays remembered; with false, a missing "keys:out" that is still on the server
    // is forgotten.
    bool aPortLeft = false;
};

void follow (MidiSourcePatching& patching, const std::vector<Look>& looks)
{
    for (const auto& look : looks)
    {
        juce::StringArray connectedHere;
        patching.follow ({ look.connected, look.aPortLeft, [&] (const juce::String& name) { return look.onTheServer.contains (name); },
                           [&] (const juce::String& name)
                           {
                               // Only the request is recorded. look.connected does not change, so
                               // the following row has to list the port as connected itself.
                               connectedHere.add (name);
                               return true;
                           } });
        // StringArray compares element by element, so the order of the names is part of the
        // expectation.
        EXPECT_EQ (connectedHere, look.toConnect) << look.what;
        EXPECT_EQ (patching.getRemembered(), look.remembered) << look.what;
    }
}

TEST (MidiSourcePatchingTest, RemembersWhatIsConnectedAndConnectsItAgainWhenItsPortIsBack)
{
    MidiSourcePatching patching;
    follow (patching, {
        { "the player connects a controller", { "pedals:out" }, { "pedals:out" }, {}, { "pedals:out" } },
        { "and a second", { "pedals:out", "keys:out" }, { "pedals:out", "keys:out" }, {}, { "pedals:out", "keys:out" } },
        { "the controller is unplugged", { "keys:out" }, { "keys:out" }, {}, { "pedals:out", "keys:out" }, true },
        { "something else comes", { "keys:out" }, { "keys:out", "synth:out" }, {}, { "pedals:out", "keys:out" } },
        { "the controller is back", { "keys:out" }, { "keys:out", "pedals:out" }, { "pedals:out" }, { "pedals:out", "keys:out" } },
        { "connected again", { "keys:out", "pedals:out" }, { "keys:out", "pedals:out" }, {}, { "pedals:out", "keys:out" } },
        { "the player disconnects one", { "pedals:out" }, { "keys:out", "pedals:out" }, {}, { "pedals:out" } },
        { "that one stays forgotten", { "pedals:out" }, { "keys:out", "pedals:out" }, {}, { "pedals:out" } },
        { "unplugged and plugged in again before a look", {}, { "keys:out", "pedals:out" }, { "pedals:out" }, { "pedals:out" }, true },
        { "connected here, and at once disconnected by the player", {}, { "keys:out", "pedals:out" }, {}, {} },
    });
}

// At a start, what is on the server is connected, and nothing is forgotten: the new port had no
// connections to lose. So too when the port opens again after the app played through ALSA.
TEST (MidiSourcePatchingTest, AfterTheInputsPortOpensEveryRememberedPortOnTheServerIsConnected)
{
    auto patching = MidiSourcePatching::fromText ("pedals:out\n\nkeys:out\npedals:out");
    EXPECT_EQ (patching.getRemembered(), (juce::StringArray { "pedals:out", "keys:out" })) << "read without blanks or twins";
    follow (patching, {
        { "the start, one of them on the server", {}, { "keys:out" }, { "keys:out" }, { "pedals:out", "keys:out" } },
        { "connected", { "keys:out" }, { "keys:out" }, {}, { "pedals:out", "keys:out" } },
    });

    // The look that follows shows nothing connected, "keys:out" on the server and no port gone.
    // Without this call that would count as the player disconnecting it, as in the first test, and
    // the name would be forgotten.
    patching.portOpened();
    follow (patching, { { "the port opened again", {}, { "keys:out" }, { "keys:out" }, { "pedals:out", "keys:out" } } });
    EXPECT_EQ (MidiSourcePatching::fromText (patching.toText()).getRemembered(), patching.getRemembered()) << "through the settings";
    EXPECT_TRUE (MidiSourcePatching::fromText ({}).getRemembered().isEmpty());
}
} // namespace
