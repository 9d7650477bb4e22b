#include "MidiSourcePatching.h"

namespace pedal
{
void MidiSourcePatching::follow (const Graph& graph)
{
    // A port that stayed on the server and is no longer connected was disconnected by the player.
    if (! graph.aPortLeft)
        for (const auto& before : connectedBefore)
            if (! graph.connectedNow.contains (before) && graph.isOnTheServer (before))
                remembered.removeString (before);

    for (const auto& source : graph.connectedNow)
        remembered.addIfNotAlreadyThere (source);
    connectedBefore = graph.connectedNow;

    // What is connected here counts as connected before the next look, so that the player can
    // disconnect it again at once.
    for (const auto& source : remembered)
        if (! graph.connectedNow.contains (source) && graph.isOnTheServer (source) && graph.connect (source))
            connectedBefore.add (source);
}

MidiSourcePatching MidiSourcePatching::fromText (const juce::String& text)
{
    auto names = juce::StringArray::fromLines (text);
    names.removeEmptyStrings();
    names.removeDuplicates (false);
    return MidiSourcePatching (names);
}
} // namespace pedal
