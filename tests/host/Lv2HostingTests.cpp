#include "../common/AudioAssertions.h"
#include "../common/HostedPlugin.h"
#include "../common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

// The LV2 plug-in through JUCE's LV2 hosting: the same sound as the VST3, sample for sample, and a
// state that carries over from one instance to another, while a damaged one changes nothing.
#ifdef VORNHALE_BUILT_LV2
namespace
{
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
        for (auto* instance : { plugin.get(), vst3.get() })
        {
            configure (*instance);
            instance->prepareToPlay (48000.0, blockSize);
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
    parameterCalled (*plugin, "Active").setValueNotifyingHost (0.0f);
    exchange (*plugin);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    const auto second = loadAnother();
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 64);
    second->setStateInformation (state.getData(), (int) state.getSize());
    exchange (*second);

    for (const auto* name : { "Field", "Arc", "Frequency", "Resonance", "Mix", "Mode", "Active" })
        EXPECT_NEAR (parameterCalled (*second, name).getValue(), parameterCalled (*plugin, name).getValue(), 1.0e-6f) << name;
}

// The stored state is the plug-in's own block in JUCE's base64 form inside the host's Turtle text:
// cut or garbled, it is refused whole, and a size that would have the reader allocate gigabytes
// is refused before anything is allocated.
TEST_F (Lv2Plugin, DamagedStateChangesNothing)
{
    plugin->prepareToPlay (48000.0, 64);
    configure (*plugin);
    exchange (*plugin);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto text = state.toString();
    const auto valueStart = text.indexOf ("StateString>");
    ASSERT_GT (valueStart, 0) << text;
    const auto quoteStart = text.indexOf (valueStart, "\"") + 1;
    const auto quoteEnd = text.indexOf (quoteStart, "\"");
    const auto encoded = text.substring (quoteStart, quoteEnd);
    const auto dot = encoded.indexOfChar ('.');
    ASSERT_GT (dot, 0) << encoded;

    // Whole, the value restores; damaged, it must not.
    const auto restoredField = [&] (const juce::String& value)
    {
        const auto target = loadAnother();
        target->prepareToPlay (48000.0, 64);
        parameterCalled (*target, "Field").setValueNotifyingHost (0.25f);
        exchange (*target);

        const auto damagedText = text.substring (0, quoteStart) + value + text.substring (quoteEnd);
        juce::MemoryBlock damagedState (damagedText.toRawUTF8(), damagedText.getNumBytesAsUTF8());
        target->setStateInformation (damagedState.getData(), (int) damagedState.getSize());
        exchange (*target);
        return std::pair { parameterCalled (*target, "Field").getValue(), parameterCalled (*target, "Mode").getValue() };
    };

    EXPECT_EQ (restoredField (encoded), std::pair (0.8f, 1.0f));

    const juce::String damagedValues[] {
        encoded.substring (0, encoded.length() / 2),                                   // cut short
        encoded.substring (0, dot + 1) + encoded.substring (dot + 1).replace ("A", "/"),  // garbled
        "-1" + encoded.substring (dot),                                                // a negative size
        "2000000000" + encoded.substring (dot),                                        // gigabytes
        "nonsense",
    };

    for (const auto& damaged : damagedValues)
    {
        SCOPED_TRACE (damaged.substring (0, 40).toStdString());
        EXPECT_EQ (restoredField (damaged), std::pair (0.25f, 0.0f));
    }
}
} // namespace
#endif
