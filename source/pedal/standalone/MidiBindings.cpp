#include "MidiBindings.h"

#include <algorithm>

namespace pedal
{
void MidiBindings::bind (const juce::String& target, int controllerToBind)
{
    const auto controller = juce::jlimit (0, 127, controllerToBind);
    const auto momentary = forTarget (target) != nullptr && forTarget (target)->momentary;
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&] (const Binding& binding) { return binding.target == target || binding.controller == controller; }),
                    bindings.end());
    bindings.push_back ({ target, controller, momentary });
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
    return found != bindings.end() ? &*found : nullptr;
}

const MidiBindings::Binding* MidiBindings::forController (int controller) const
{
    const auto found = std::find_if (bindings.begin(), bindings.end(), [&] (const Binding& binding) { return binding.controller == controller; });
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
        if (! knownTargets.contains (target) || controller < 0 || controller > 127)
            continue;

        read.bind (target, controller);
        read.setMomentary (target, element->getBoolAttribute ("momentary"));
    }
    return read;
}
} // namespace pedal
