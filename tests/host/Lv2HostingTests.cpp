#include "HostedPlugin.h"
#include "../common/AudioAssertions.h"

#include <gtest/gtest.h>

#include <cmath>

// The LV2 plug-in through JUCE's LV2 hosting: the same sound as the VST3, sample for sample, and a
// state that carries over from one instance to another, while a damaged one changes nothing.
#ifdef VORNHALE_LV2_BUNDLE
namespace
{
juce::AudioProcessorParameter& parameterCalled (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return *parameter;

    throw std::runtime_error ("no parameter " + name.toStdString());
}

// A plucked tone under noise, different on each side.
juce::AudioBuffer<float> testSignal (int numSamples)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    juce::Random random (21);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (channel, i, (float) (0.5 * std::sin (0.02 * (channel + 1) * i) * std::exp (-i / 20000.0))
                                             + 0.05f * (random.nextFloat() - 0.5f));
    return audio;
}

class Lv2Plugin : public testing::Test
{
protected:
    void SetUp() override
    {
        lv2 = loadBuiltPlugin (lv2Format, lv2UnderTest());
        ASSERT_NE (lv2, nullptr) << "the LV2 bundle " << lv2UnderTest() << " did not load";
    }

    // Sets the knobs and the lever by their names, in normalised values.
    static void configure (juce::AudioPluginInstance& plugin)
    {
        for (const auto& [name, value] : { std::pair { "Field", 0.8f }, { "Arc", 0.65f }, { "Frequency", 0.3f },
                                           { "Resonance", 0.7f }, { "Mix", 0.9f }, { "Mode", 1.0f } })
            parameterCalled (plugin, name).setValueNotifyingHost (value);
    }

    // JUCE's LV2 host passes parameter changes and state to the plug-in, and reads its values back,
    // as it processes: a block of silence carries them across.
    static void exchange (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (silence, midi);
    }

    static juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
    {
        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, output.getNumSamples() - start));
            plugin.processBlock (block, midi);
        }
        return output;
    }

    juce::LV2PluginFormat lv2Format;
    std::unique_ptr<juce::AudioPluginInstance> lv2;
};

TEST_F (Lv2Plugin, SoundsLikeTheVst3SampleForSample)
{
    const auto vst3 = loadBuiltPlugin();
    ASSERT_NE (vst3, nullptr);
    const auto input = testSignal (48000);

    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        for (auto* plugin : { lv2.get(), vst3.get() })
        {
            configure (*plugin);
            plugin->prepareToPlay (48000.0, blockSize);
        }

        const auto fromLv2 = render (*lv2, input, blockSize);
        const auto fromVst3 = render (*vst3, input, blockSize);

        EXPECT_EQ (lv2->getLatencySamples(), vst3->getLatencySamples()) << "the latency port, read after processing";
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (fromLv2.getSample (channel, i), fromVst3.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    }
}

// Hosts ask for rates and block sizes the engine has not seen: the LV2 copes as the VST3 does.
TEST_F (Lv2Plugin, OddRatesAndBlockSizesGiveFiniteAudio)
{
    configure (*lv2);
    for (const double rate : { 22050.0, 96000.0, 192000.0 })
        for (const int blockSize : { 1, 15, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            lv2->prepareToPlay (rate, blockSize);
            const auto output = render (*lv2, testSignal (std::max (4096, (int) (rate * 0.05))), blockSize);
            ASSERT_TRUE (everySampleIsFinite (output));
            lv2->releaseResources();
        }
}

TEST_F (Lv2Plugin, StateCarriesOverToAnotherInstance)
{
    lv2->prepareToPlay (48000.0, 64);
    configure (*lv2);
    parameterCalled (*lv2, "Active").setValueNotifyingHost (0.0f);
    exchange (*lv2);
    juce::MemoryBlock state;
    lv2->getStateInformation (state);

    const auto second = loadBuiltPlugin (lv2Format, lv2UnderTest());
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 64);
    second->setStateInformation (state.getData(), (int) state.getSize());
    exchange (*second);

    for (const auto* name : { "Field", "Arc", "Frequency", "Resonance", "Mix", "Mode", "Active" })
        EXPECT_NEAR (parameterCalled (*second, name).getValue(), parameterCalled (*lv2, name).getValue(), 1.0e-6f) << name;
}

// The stored state is the plug-in's own block in JUCE's base64 form inside the host's Turtle text:
// cut or garbled, it is refused whole, and a size that would have the reader allocate gigabytes
// is refused before anything is allocated.
TEST_F (Lv2Plugin, DamagedStateChangesNothing)
{
    lv2->prepareToPlay (48000.0, 64);
    configure (*lv2);
    exchange (*lv2);
    juce::MemoryBlock state;
    lv2->getStateInformation (state);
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
        const auto target = loadBuiltPlugin (lv2Format, lv2UnderTest());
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
