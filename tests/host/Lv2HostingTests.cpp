#include "../common/AudioAssertions.h"
#include "../common/HostedPlugin.h"
#include "../common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

// The LV2 plug-in through JUCE's LV2 hosting: the same sound as the VST3, sample for sample, and a
// state of port values that carries over from one instance to another, which no block stored
// beside it can override.
#ifdef VORNHALE_BUILT_LV2
namespace
{
const juce::String pluginUri { VORNHALE_LV2_URI };

juce::AudioProcessorParameter& parameterCalled (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return *parameter;

    throw std::runtime_error ("no parameter " + name.toStdString());
}

// A plucked tone under noise, different on each side: 0.02 radians a sample at 48 kHz, dying away
// by 1/e every 20000 samples.
juce::AudioBuffer<float> testSignal (int numSamples)
{
    constexpr double rate = 48000.0;
    return makeTestSignal (2, numSamples, rate,
                           { .frequency = 0.02 * rate / juce::MathConstants<double>::twoPi, .decayPerSecond = rate / 20000.0,
                             .toneLevel = 0.5, .noiseLevel = 0.025f, .seed = 21 });
}

class Lv2Plugin : public HostedPluginTest
{
protected:
    Lv2Plugin() : HostedPluginTest (std::make_unique<juce::LV2PluginFormat>(), VORNHALE_UNDER_TEST (LV2)) {}

    // Sets the knobs and the lever by their names, in normalised values.
    static void configure (juce::AudioPluginInstance& instance)
    {
        for (const auto& [name, value] : { std::pair { "Field", 0.8f }, { "Arc", 0.65f }, { "Frequency", 0.3f },
                                           { "Resonance", 0.7f }, { "Mix", 0.9f }, { "Mode", 1.0f } })
            parameterCalled (instance, name).setValueNotifyingHost (value);
    }

    // JUCE's LV2 host passes parameter changes and state to the plug-in, and reads its values back,
    // as it processes: a block of silence carries them across.
    static void exchange (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        juce::MidiBuffer midi;
        instance.processBlock (silence, midi);
    }
};

TEST_F (Lv2Plugin, SoundsLikeTheVst3SampleForSample)
{
    const auto vst3 = loadBuiltPlugin();
    ASSERT_NE (vst3, nullptr);
    const auto input = testSignal (48000);

    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        // JUCE's LV2 host makes a new instance as it prepares, from the port values it last
        // passed on, so the settings come after.
        for (auto* instance : { plugin.get(), vst3.get() })
        {
            instance->prepareToPlay (48000.0, blockSize);
            configure (*instance);
        }

        const auto fromLv2 = renderInBlocks (*plugin, input, blockSize);
        const auto fromVst3 = renderInBlocks (*vst3, input, blockSize);

        EXPECT_EQ (plugin->getLatencySamples(), vst3->getLatencySamples()) << "the latency port, read after processing";
        ASSERT_TRUE (sameSamples (fromLv2, fromVst3));
    }
}

// Hosts ask for rates and block sizes the engine has not seen: the LV2 copes as the VST3 does.
TEST_F (Lv2Plugin, OddRatesAndBlockSizesGiveFiniteAudio)
{
    configure (*plugin);
    for (const double rate : { 22050.0, 96000.0, 192000.0 })
        for (const int blockSize : { 1, 15, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            plugin->prepareToPlay (rate, blockSize);
            const auto output = renderInBlocks (*plugin, testSignal (std::max (4096, (int) (rate * 0.05))), blockSize);
            ASSERT_TRUE (everySampleIsFinite (output));
            plugin->releaseResources();
        }
}

TEST_F (Lv2Plugin, StateCarriesOverToAnotherInstance)
{
    plugin->prepareToPlay (48000.0, 64);
    configure (*plugin);
    // The footswitch is the plug-in's lv2:enabled port, which JUCE's host offers as its bypass.
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    exchange (*plugin);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    const auto second = loadAnother();
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 64);
    second->setStateInformation (state.getData(), (int) state.getSize());
    exchange (*second);

    EXPECT_EQ (second->getBypassParameter()->getValue(), 1.0f);
    for (const auto* name : { "Field", "Arc", "Frequency", "Resonance", "Mix", "Mode", "Bypass" })
        EXPECT_NEAR (parameterCalled (*second, name).getValue(), parameterCalled (*plugin, name).getValue(), 1.0e-6f) << name;
}

// The host keeps the port values; a block of the plug-in's own beside them (as the LV2 of earlier
// versions stored its values) can never override them, whole or damaged, and a size that would
// have the reader allocate gigabytes is refused before anything is allocated.
TEST_F (Lv2Plugin, PortValuesWinOverAnyStoredBlock)
{
    plugin->prepareToPlay (48000.0, 64);
    configure (*plugin);
    exchange (*plugin);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto text = state.toString();
    ASSERT_TRUE (text.contains ("lv2:symbol \"field\"")) << text;
    ASSERT_FALSE (text.contains ("StateString")) << "the ports carry everything: " << text;

    // The block an earlier version stored: Field at 0.25, the lever at Coil.
    juce::XmlElement earlierState ("STATE");
    for (const auto& [id, value] : { std::pair { "field", 0.25 }, { "mode", 0.0 } })
    {
        auto* parameter = earlierState.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", value);
    }
    juce::MemoryBlock earlierBlock;
    juce::AudioProcessor::copyXmlToBinary (earlierState, earlierBlock);
    const auto encoded = earlierBlock.toBase64Encoding();
    const auto dot = encoded.indexOfChar ('.');
    ASSERT_GT (dot, 0) << encoded;

    const auto restored = [&] (const juce::String& block)
    {
        const auto target = loadAnother();
        target->prepareToPlay (48000.0, 64);
        parameterCalled (*target, "Field").setValueNotifyingHost (0.5f);
        exchange (*target);

        const auto withBlock = text.upToLastOccurrenceOf (" .", false, false)
                               + " ;\n\t<http://lv2plug.in/ns/ext/state#state> [\n\t\t<" + pluginUri
                               + ":StateString> \"" + block + "\"\n\t] .\n";
        const juce::MemoryBlock stateWithBlock (withBlock.toRawUTF8(), withBlock.getNumBytesAsUTF8());
        target->setStateInformation (stateWithBlock.getData(), (int) stateWithBlock.getSize());
        exchange (*target);
        return std::pair { parameterCalled (*target, "Field").getValue(), parameterCalled (*target, "Mode").getValue() };
    };

    const juce::String blocks[] {
        encoded,                                                                      // whole
        encoded.substring (0, encoded.length() / 2),                                   // cut short
        encoded.substring (0, dot + 1) + encoded.substring (dot + 1).replace ("A", "/"),  // garbled
        "-1" + encoded.substring (dot),                                                // a negative size
        "2000000000" + encoded.substring (dot),                                        // gigabytes
        "nonsense",
    };

    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.substring (0, 40).toStdString());
        EXPECT_EQ (restored (block), std::pair (0.8f, 1.0f));
    }
}
} // namespace
#endif
