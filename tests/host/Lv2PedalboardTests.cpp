#include "../common/AudioAssertions.h"
#include "../common/HostedPlugin.h"
#include "../common/Lv2PedalboardHost.h"
#include "../common/Lv2PedalboardPlay.h"
#include "../realtime/AllocationCounter.h"

#include <gtest/gtest.h>

// The LV2 plug-in in a host that knows controls only as input control ports, as the pedalboards
// do: every control is there and heard, the sound is the VST3's at every block length, the
// footswitch passes the input delayed by the latency, and a host that offers nothing still runs it.
#if defined (VORNHALE_BUILT_LV2) && defined (VORNHALE_BUILT_VST3)
namespace lv2_pedalboard
{
const juce::String pluginUri { VORNHALE_LV2_URI };

Lv2PedalboardHost pedalboard (int maxBlockLength, Lv2PedalboardHost::Offers offers = Lv2PedalboardHost::Offers::pedalboardFeatures)
{
    return Lv2PedalboardHost (juce::File (VORNHALE_UNDER_TEST (LV2)), pluginUri, rate, maxBlockLength, offers);
}

// The VST3 with the same settings: its parameters carry the ports' names, in normalised values.
std::unique_ptr<juce::AudioPluginInstance> vst3With (const Lv2PedalboardHost& host, int blockSize)
{
    auto vst3 = loadBuiltPlugin (rate, blockSize);
    for (const auto& control : host.controls())
        for (auto* parameter : vst3->getParameters())
            if (parameter->getName (64) == control.name)
                parameter->setValueNotifyingHost ((host.valueOf (control.symbol) - control.minimum) / (control.maximum - control.minimum));
    vst3->prepareToPlay (rate, blockSize);
    return vst3;
}

TEST (Lv2Pedalboard, FindsTheSevenControlsAsPortsWithTheirRanges)
{
    auto host = pedalboard (256);

    struct Expected { const char* symbol; const char* name; float minimum, defaultValue, maximum; };
    const Expected expected[] { { "field", "Field", 0, 0.5f, 1 },         { "arc", "Arc", 0, 0.5f, 1 },
                                { "frequency", "Frequency", 0, 0.5f, 1 }, { "resonance", "Resonance", 0, 0.5f, 1 },
                                { "mix", "Mix", 0, 0.5f, 1 },             { "mode", "Mode", 0, 0, 2 },
                                { "active", "Active", 0, 1, 1 } };

    // The seven, then the host's own free-wheeling switch; no second on/off port.
    ASSERT_EQ (host.controls().size(), std::size (expected) + 1);
    for (size_t index = 0; index < std::size (expected); ++index)
    {
        const auto& control = host.controls()[index];
        SCOPED_TRACE (expected[index].symbol);
        EXPECT_EQ (control.symbol, expected[index].symbol);
        EXPECT_EQ (control.name, expected[index].name);
        EXPECT_EQ (control.minimum, expected[index].minimum);
        EXPECT_EQ (control.defaultValue, expected[index].defaultValue);
        EXPECT_EQ (control.maximum, expected[index].maximum);
    }
    EXPECT_EQ (host.controls().back().symbol, "freeWheeling");
}

TEST (Lv2Pedalboard, HearsEveryControl)
{
    auto host = pedalboard (256);
    const auto input = testSignal (24000);

    const auto renderWith = [&] (const juce::String& symbol, float value)
    {
        host.setDefaults();
        host.set (symbol, value);
        return host.render (input, 256);
    };

    for (const auto* knob : { "field", "arc", "frequency", "resonance", "mix" })
    {
        SCOPED_TRACE (knob);
        EXPECT_FALSE (sameSamples (renderWith (knob, 0.1f), renderWith (knob, 0.9f)));
    }

    const juce::AudioBuffer<float> lever[] { renderWith ("mode", 0.0f), renderWith ("mode", 1.0f), renderWith ("mode", 2.0f) };
    EXPECT_FALSE (sameSamples (lever[0], lever[1]));
    EXPECT_FALSE (sameSamples (lever[1], lever[2]));
    EXPECT_FALSE (sameSamples (lever[0], lever[2]));

    EXPECT_FALSE (sameSamples (renderWith ("active", 0.0f), renderWith ("active", 1.0f)));
}

TEST (Lv2Pedalboard, SoundsLikeTheVst3AtEveryBlockLength)
{
    const auto input = testSignal (48000);

    for (const int blockSize : blockSizes)
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        auto host = pedalboard (blockSize);
        for (const auto& [symbol, value] : settings)
            host.set (symbol, value);

        const auto fromLv2 = host.render (input, blockSize);
        const auto vst3 = vst3With (host, blockSize);
        const auto fromVst3 = renderInBlocks (*vst3, input, blockSize);

        EXPECT_EQ (host.latency(), vst3->getLatencySamples());
        EXPECT_TRUE (sameSamples (fromLv2, fromVst3));
    }
}

// lv2apply offers no feature at all, and a host that names no block length may run any: the
// plug-in runs longer blocks than it assumed in parts, and sounds as the VST3 does in those parts.
TEST (Lv2Pedalboard, RunsInAHostThatOffersNothing)
{
    auto host = pedalboard (0, Lv2PedalboardHost::Offers::nothing);
    for (const auto& [symbol, value] : settings)
        host.set (symbol, value);

    const auto input = testSignal (30000);
    const auto fromLv2 = host.render (input, 10000);
    const auto vst3 = vst3With (host, 4096);
    const auto fromVst3 = renderInBlocks (*vst3, input, 4096);

    EXPECT_EQ (host.latency(), vst3->getLatencySamples());
    EXPECT_TRUE (sameSamples (fromLv2, fromVst3));
}

TEST (Lv2Pedalboard, FootswitchOffPassesTheInputDelayedByTheLatency)
{
    auto host = pedalboard (128);
    for (const auto& [symbol, value] : settings)
        host.set (symbol, value);
    host.set ("active", 0.0f);

    const auto input = testSignal (9600);
    const auto output = host.render (input, 128);
    ASSERT_GT (host.latency(), 0);
    EXPECT_TRUE (sameSamples (output, delayedCopy (input, host.latency())));
}
// The audio path allocates nothing, also where the host moves every control at every block: the
// port values taken in, the footswitch switched, blocks longer than the host announced.
TEST (Lv2Pedalboard, RunAllocatesNothingWhileEveryControlMoves)
{
    auto host = pedalboard (256);
    host.connectAudio (1000);
    juce::Random random (34);

    long long allocationsInRun = 0;
    for (int block = 0; block < 200; ++block)
    {
        for (const auto& control : host.controls())
            if (control.symbol != "freeWheeling")
                host.set (control.symbol, control.minimum + random.nextFloat() * (control.maximum - control.minimum));
        host.set ("mode", (float) (block % 3));
        host.set ("active", block % 7 == 0 ? 0.0f : 1.0f);

        const auto before = allocationCount();
        host.run (block % 5 == 0 ? 1000 : 1 + block);
        allocationsInRun += allocationCount() - before;
    }
    EXPECT_EQ (allocationsInRun, 0);
}
} // namespace lv2_pedalboard
#endif
