#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A VST3 host stores a plug-in's component state in its project and hands it back to the module's
// IComponent::setState. JUCE's host wraps that state in an XML block of its own, under
// "IComponent", in base64; these helpers take it out and put another in its place.
namespace component_state
{
// The host's whole state block as XML, or null.
inline std::unique_ptr<juce::XmlElement> hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
}

inline juce::MemoryBlock componentStateIn (const juce::XmlElement& hostXml)
{
    juce::MemoryBlock componentState;
    if (const auto* component = hostXml.getChildByName ("IComponent"))
        componentState.fromBase64Encoding (component->getAllSubText());
    return componentState;
}

// Hands the component state to the module through the host, in the host's block around it.
inline void restore (juce::AudioPluginInstance& plugin, const juce::XmlElement& hostXml, const juce::MemoryBlock& componentState)
{
    auto xml = std::make_unique<juce::XmlElement> (hostXml);
    auto* component = xml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}
} // namespace component_state
