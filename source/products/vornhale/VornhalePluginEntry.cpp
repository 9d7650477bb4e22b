#include "VornhaleDefinition.h"

#include "framework/PedalPluginProcessor.h"

// Every instance gets a fresh definition of its own.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PedalPluginProcessor (makeVornhaleDefinition());
}
