#include "ComponentState.h"
#include "../common/HostedPlugin.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vornhale;

// Hosts hand back whatever they stored in their project files, damaged or not. The component state
// is fed to the plug-in here exactly as a VST3 host would: JUCE's host passes the bytes to the
// module's IComponent::setState. Whatever the damage, the plug-in must not crash, and the values it
// ends up with are either the ones it had or the ones that were stored: never anything else.
namespace
{
constexpr int knobSlot = VornhaleParameter::field;
constexpr int modeSlot = VornhaleParameter::mode;
constexpr float storedKnob = 0.8f, currentKnob = 0.3f;
constexpr float storedMode = 1.0f, currentMode = 0.0f;
const juce::String privateDataIdentifier { "JUCEPrivateData" };

class DamagedComponentState : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (HostedPluginTest::SetUp());

        setValues (storedKnob, storedMode);
        hostXml = component_state::hostStateOf (*plugin);
        ASSERT_NE (hostXml, nullptr);
        componentState = component_state::componentStateIn (*hostXml);
        ASSERT_GT (componentState.getSize(), privateDataIdentifier.length() + 16u);
    }

    void setValues (float knob, float mode)
    {
        plugin->getParameters()[knobSlot]->setValueNotifyingHost (knob);
        plugin->getParameters()[modeSlot]->setValueNotifyingHost (mode);
    }

    // Restores a component state through the host and checks what came of it.
    void restoreAndCheck (const juce::MemoryBlock& damaged, const juce::String& description)
    {
        setValues (currentKnob, currentMode);
        component_state::restore (*plugin, *hostXml, damaged);

        const auto knob = plugin->getParameters()[knobSlot]->getValue();
        const auto mode = plugin->getParameters()[modeSlot]->getValue();
        const bool kept = juce::approximatelyEqual (knob, currentKnob) && juce::approximatelyEqual (mode, currentMode);
        const bool restored = juce::approximatelyEqual (knob, storedKnob) && juce::approximatelyEqual (mode, storedMode);
        EXPECT_TRUE (kept || restored) << description << ": knob " << knob << ", mode " << mode;
    }

    // The 64-bit size field that the wrapper writes just before its identifier at the very end.
    size_t sizeFieldOffset() const { return componentState.getSize() - (size_t) privateDataIdentifier.length() - 8; }

    std::unique_ptr<juce::XmlElement> hostXml;
    juce::MemoryBlock componentState;
};

TEST_F (DamagedComponentState, IntactStateRestores)
{
    setValues (currentKnob, currentMode);
    restoreAndCheck (componentState, "intact");
    EXPECT_FLOAT_EQ (plugin->getParameters()[knobSlot]->getValue(), storedKnob);
}

TEST_F (DamagedComponentState, EveryTruncation)
{
    for (size_t length = 0; length < componentState.getSize(); ++length)
        restoreAndCheck (juce::MemoryBlock (componentState.getData(), length), "truncated to " + juce::String ((int) length));
}

TEST_F (DamagedComponentState, DamagedPrivateDataSize)
{
    const auto blockSize = (juce::uint64) componentState.getSize();
    const juce::uint64 sizes[] { 0, 1, 7, 8, blockSize - 31, blockSize - 24, blockSize - 23, blockSize, blockSize + 1,
                                 0x7fffffffull, 0x80000000ull, 0xffffffffull, 0x7fffffffffffffffull, ~0ull };

    for (const auto size : sizes)
    {
        auto damaged = componentState;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
        std::memcpy (static_cast<char*> (damaged.getData()) + sizeFieldOffset(), &littleEndian, sizeof (littleEndian));
        restoreAndCheck (damaged, "private data size " + juce::String ((juce::int64) size));
    }
}

TEST_F (DamagedComponentState, EveryByteFlipped)
{
    for (size_t position = 0; position < componentState.getSize(); ++position)
    {
        auto damaged = componentState;
        damaged[position] = (char) (damaged[position] ^ 0xa5);
        restoreAndCheck (damaged, "byte " + juce::String ((int) position) + " flipped");

        // A flip inside a stored number can legally change it (the format has no checksum); it must
        // still leave every parameter a legal value.
        for (auto* parameter : plugin->getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "byte " << position;
        }
    }
}

TEST_F (DamagedComponentState, ForeignAndGarbageBlocks)
{
    juce::MemoryBlock garbage (4096);
    juce::Random random (1234);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    restoreAndCheck (garbage, "random bytes");

    juce::MemoryBlock trailerOnly;
    trailerOnly.append ("\0\0\0\0\0\0\0\0", 8);
    const juce::uint64 hugeSize = 0x100000;
    trailerOnly.append (&hugeSize, sizeof (hugeSize));
    trailerOnly.append (privateDataIdentifier.toRawUTF8(), (size_t) privateDataIdentifier.length());
    restoreAndCheck (trailerOnly, "identifier with nothing before it");

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMEONEELSE"), foreign);
    restoreAndCheck (foreign, "another plug-in's state");
}
} // namespace
