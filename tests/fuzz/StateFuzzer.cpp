#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <cstddef>
#include <cstdint>

using namespace pedal;
using namespace vornhale;

// Feeds arbitrary bytes to the processor as a stored state. Whatever they hold, every parameter
// must stay a legal value, and what the processor then saves must restore to the same values.
namespace
{
void requireLegalValues (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        if (! (value >= 0.0f && value <= 1.0f))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static PedalPluginProcessor processor { makeVornhaleDefinition() };
    static PedalPluginProcessor mirror { makeVornhaleDefinition() };

    processor.setStateInformation (data, static_cast<int> (size));
    requireLegalValues (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    mirror.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (int index = 0; index < processor.getParameters().size(); ++index)
        if (processor.getParameters()[index]->getValue() != mirror.getParameters()[index]->getValue())
            __builtin_trap();

    return 0;
}
