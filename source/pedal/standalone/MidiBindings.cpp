/*
 * Keeps the list of which controller works which target, under two rules: a target has at most one
 * binding, and no message is heard by two bindings. bind enforces both by removing what the new
 * binding displaces, and setChannel and fromText go through it, so stored text cannot bring in a
 * conflict. toText and fromText carry the list to and from one line of XML.
 */
#include "MidiBindings.h"

#include <algorithm>

namespace pedal
{
void MidiBindings::bind (const juce::String& target, int controllerToBind, int channelToBind)
{
    // Built before the erase below, which removes the target's old binding and with it the
    // momentary flag carried over here. Out-of-range numbers are clamped: controller 200 becomes
    // 127.
    const Binding bound { target, juce::jlimit (0, 127, controllerToBind), juce::jlimit (anyChannel, channelCount, channelToBind),
                          forTarget (target) != nullptr && forTarget (target)->momentary };
    // A controller bound on any channel hears every channel another binding of it hears.
    const auto takenOver = [&] (const Binding& binding)
    {
        // With A on controller 20, channel 1, and B on 20, channel 2, binding C to 20 on any
        // channel removes both. Binding C to 20 on channel 2 removes B and leaves A.
        return binding.target == target
               || (bound.channel == anyChannel ? binding.controller == bound.controller : binding.hears (bound.channel, bound.controller));
    };
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(), takenOver), bindings.end());
    bindings.push_back (bound);
}

void MidiBindings::setChannel (const juce::String& target, int channel)
{
    // A target without a binding is left alone. Moving to a channel where another target has the
    // same controller removes that other binding.
    if (const auto* binding = forTarget (target))
        bind (target, binding->controller, channel);
}

void MidiBindings::forget (const juce::String& target)
{
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(), [&] (const Binding& binding) { return binding.target == target; }),
                    bindings.end());
}

void MidiBindings::setMomentary (const juce::String& target, bool momentary)
{
    for (auto& binding : bindings)
        if (binding.target == target)
            binding.momentary = momentary;
}

const MidiBindings::Binding* MidiBindings::forTarget (const juce::String& target) const
{
    const auto found = std::find_if (bindings.begin(), bindings.end(), [&] (const Binding& binding) { return binding.target == target; });
    // Points into the list, so it holds only until a binding is next added or removed.
    return found != bindings.end() ? &*found : nullptr;
}

const MidiBindings::Binding* MidiBindings::forController (int channel, int controller) const
{
    const auto found = std::find_if (bindings.begin(), bindings.end(), [&] (const Binding& binding) { return binding.hears (channel, controller); });
    return found != bindings.end() ? &*found : nullptr;
}

juce::String MidiBindings::toText() const
{
    juce::XmlElement xml ("MIDIBINDINGS");
    for (const auto& binding : bindings)
    {
        auto* element = xml.createNewChildElement ("BINDING");
        element->setAttribute ("target", binding.target);
        element->setAttribute ("controller", binding.controller);
        // Written only when it differs from what fromText assumes for a missing attribute;
        // momentary below is treated the same way.
        if (binding.channel != anyChannel)
            element->setAttribute ("channel", binding.channel);
        if (binding.momentary)
            element->setAttribute ("momentary", 1);
    }
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

MidiBindings MidiBindings::fromText (const juce::String& text, const juce::StringArray& knownTargets)
{
    MidiBindings read;
    const auto xml = juce::parseXMLIfTagMatches (text, "MIDIBINDINGS");
    if (xml == nullptr)
        return read;

    for (const auto* element : xml->getChildWithTagNameIterator ("BINDING"))
    {
        const auto target = element->getStringAttribute ("target");
        const auto controller = element->getIntAttribute ("controller", -1);
        const auto channel = element->getIntAttribute ("channel", anyChannel);
        // A missing controller reads as -1 and is dropped here. Bad entries are skipped one by one
        // before bind could clamp them into a valid but wrong number.
        if (! knownTargets.contains (target) || controller < 0 || controller > 127 || ! isChannel (channel))
            continue;

        read.bind (target, controller, channel);
        // Follows bind because it needs the binding to exist. When a target appears twice, the
        // later entry wins, its momentary flag included.
        read.setMomentary (target, element->getBoolAttribute ("momentary"));
    }
    return read;
}
} // namespace pedal
