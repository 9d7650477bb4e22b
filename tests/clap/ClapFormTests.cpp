/*
 * Renders, queries, saves and restores the same pedal through its CLAP and VST3 builds and fails
 * where the two disagree. The tests address a parameter by its slot, its index in the product's
 * definition, and the helpers at the top turn a slot and a plain value into what each format
 * takes: an id and the plain value for CLAP, a position and a 0..1 value for VST3. The two render
 * helpers apply settings and layout before preparing, then place later changes on the same
 * samples, so that their outputs can be compared bit for bit. The tests share one loaded CLAP
 * module but create their own instances, so values set in one test do not reach another. The
 * preset-file and editor tests also use the home folder and an X display, and the last test runs
 * an external tool named by an environment variable.
 */
#include "ClapTestHost.h"

#include "AllocationCounter.h"
#include "ComponentState.h"
#include "../common/HostedPlugin.h"
#include "../common/PluginLayouts.h"
#include "PluginSession.h"
#include "Product.h"
#include "../common/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cmath>
#include <cstdlib>

// Last: its macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

using namespace pedal;

// Through CLAP the pedal is the same plug-in as through VST3: the same parameters, layouts, delay,
// state and sound, its factory presets in the host's preset browser, and its editor in the host's
// window. The CLAP is loaded by the tests' own CLAP host; the VST3 through JUCE's hosting.
namespace
{
// Names the plug-in when an instance is created, and with "clap:" in front it is also the form in
// which preset discovery must name the plug-in that a preset belongs to.
constexpr const char* clapId = "com.brackwellaudio.vornhale";

// A plain value for each of the product's parameters, in the definition's order.
using Settings = std::vector<float>;

// A parameter change at the start of a block, in plain values, as both forms receive it.
struct LaterChange
{
    // Index into product().parameters, and into the VST3's parameter list as well.
    size_t slot;
    float value;
    // Counted in blocks of the render's own size: block 20 at 256 samples a block begins at sample
    // 5120.
    int block;
};

// Maps a plain value to the 0..1 scale of the VST3 parameters. A choice is stored as its index, so
// it is divided by the last index: with three choices, 0, 1 and 2 become 0, 0.5 and 1. The list
// therefore needs at least two entries. A parameter without choices is already on 0..1 and passes
// unchanged.
float normalised (const ParameterSpec& spec, float plainValue)
{
    return spec.choices.isEmpty() ? plainValue : plainValue / static_cast<float> (spec.choices.size() - 1);
}

// Looks the parameter up by its displayed name, so the renders do not depend on the order in which
// the CLAP lists its parameters or on how its ids are made.
clap_id clapIdOf (const clap_test::Instance& clap, size_t slot)
{
    return clap.parameterNamed (product().parameters[slot].name.toStdString()).id;
}

// The values stay plain, since CLAP events carry a parameter's own range. No sample position is
// given, as the result is meant for flush(), outside any audio block.
std::vector<clap_test::ParameterChange> clapChanges (const clap_test::Instance& clap, const Settings& settings)
{
    std::vector<clap_test::ParameterChange> changes;
    for (size_t slot = 0; slot < settings.size(); ++slot)
        changes.push_back ({ clapIdOf (clap, slot), settings[slot] });
    return changes;
}

// Relies on the product's parameters standing first in the VST3's list and in the definition's
// order, so that any parameter the wrapper adds does not shift a slot.
void setVst3 (juce::AudioPluginInstance& plugin, size_t slot, float plainValue)
{
    plugin.getParameters()[static_cast<int> (slot)]->setValue (normalised (product().parameters[slot], plainValue));
}

// Copies the samples, so the result outlives the buffer and can be overwritten by in-place
// processing without touching the test's input.
clap_test::Channels channelsOf (const juce::AudioBuffer<float>& audio)
{
    clap_test::Channels channels;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        channels.emplace_back (audio.getReadPointer (channel), audio.getReadPointer (channel) + audio.getNumSamples());
    return channels;
}

// What one form produced, in units that both can be compared in: the latency and the tail are in
// samples, although the VST3 side reports its tail in seconds.
struct Render
{
    clap_test::Channels audio;
    int latency = 0;
    int tailSamples = 0;
};

// The settings go in before prepareToPlay(), as renderClap() flushes before it activates, so both
// engines start from the same values. A change made after preparing could be heard as a movement
// at the start of one render and not of the other.
Render renderVst3 (const Settings& settings, double sampleRate, int blockSize, const juce::AudioBuffer<float>& input,
                   const std::vector<LaterChange>& later = {})
{
    auto plugin = loadBuiltPlugin (sampleRate, blockSize);
    // The layout has to be settled before prepareToPlay(), which readies the processor for the
    // channels it will be given.
    EXPECT_TRUE (plugin->setBusesLayout (sameLayoutInAndOut (input.getNumChannels())));

    for (size_t slot = 0; slot < settings.size(); ++slot)
        setVst3 (*plugin, slot, settings[slot]);

    plugin->prepareToPlay (sampleRate, blockSize);
    // The callback receives a block's first sample, from which the block's index follows: with 256
    // samples a block, start 5120 is block 20, and the changes marked 20 are made there.
    const auto audio = renderInBlocks (*plugin, input, blockSize, [&] (int start)
    {
        for (const auto& change : later)
            if (change.block == start / blockSize)
                setVst3 (*plugin, change.slot, change.value);
    });

    // JUCE gives the tail in seconds and CLAP in samples, so it is converted at the render's own
    // rate and rounded rather than cut, as a product such as 0.1 times a rate may fall just below
    // a whole number.
    const auto tail = juce::roundToIntAccurate (sampleRate * plugin->getTailLengthSeconds());
    return { channelsOf (audio), plugin->getLatencySamples(), tail };
}

// Follows the order CLAP asks for: the port configuration is selected while the plug-in is
// inactive, the values are flushed, then it is activated and processes.
Render renderClap (const clap_test::Module& module, const Settings& settings, double sampleRate, int blockSize,
                   const juce::AudioBuffer<float>& input, const std::vector<LaterChange>& later = {})
{
    clap_test::Instance clap (module, clapId);
    clap.chooseAudioPortsConfig (input.getNumChannels() == 1 ? "Mono" : "Stereo");
    clap.flush (clapChanges (clap, settings));
    clap.activate (sampleRate, static_cast<uint32_t> (blockSize));

    std::vector<clap_test::ParameterChange> changes;
    // Places the change on the first sample of its block, the same point at which renderVst3()
    // makes it: block 60 of 256 samples gives sample 15360.
    for (const auto& change : later)
        changes.push_back ({ clapIdOf (clap, change.slot), change.value, static_cast<uint32_t> (change.block * blockSize) });

    // Processing is in place: the input is copied here and the copy holds the output afterwards.
    auto audio = channelsOf (input);
    clap.process (audio, static_cast<uint32_t> (blockSize), changes);

    // CLAP allows the latency to be asked for only once activation has begun, since it may depend
    // on the sample rate; the query therefore stands after activate().
    const auto latency = clap.extension<clap_plugin_latency> (CLAP_EXT_LATENCY)->get (&clap.plugin());
    const auto tail = clap.extension<clap_plugin_tail> (CLAP_EXT_TAIL)->get (&clap.plugin());
    return { audio, static_cast<int> (latency), static_cast<int> (tail) };
}

// Compares exactly, without a tolerance, and names the first differing sample of a channel. A NaN
// in the output fails too, since it does not equal itself. The ASSERTs leave this helper alone;
// the calling test goes on.
void expectSameSamples (const clap_test::Channels& clap, const clap_test::Channels& vst3)
{
    ASSERT_EQ (clap.size(), vst3.size());
    for (size_t channel = 0; channel < clap.size(); ++channel)
    {
        ASSERT_EQ (clap[channel].size(), vst3[channel].size());
        // This form of std::mismatch reads as many samples from the second range as the first one
        // has, so the size check above must come before it.
        const auto differs = std::mismatch (clap[channel].begin(), clap[channel].end(), vst3[channel].begin());
        EXPECT_EQ (differs.first, clap[channel].end())
            << "channel " << channel << " first differs at sample " << (differs.first - clap[channel].begin());
    }
}

// Tests for exact zeros, so the faintest output counts as sound. Audio without channels or samples
// counts as silent, which lets the caller's check catch an empty render as well.
bool isSilent (const clap_test::Channels& audio)
{
    for (const auto& channel : audio)
        if (std::any_of (channel.begin(), channel.end(), [] (float sample) { return sample != 0.0f; }))
            return false;
    return true;
}

// Loaded on first use and kept until the process ends. The instances refer to this one module, so
// it must outlive them.
const clap_test::Module& clapModule()
{
    static const clap_test::Module module (VORNHALE_UNDER_TEST (CLAP).toStdString());
    return module;
}

// Returns a copy of the values in slot order. An unknown name throws, so that a renamed preset
// fails the test instead of rendering with an empty list, which would leave both forms at their
// defaults and still let them match.
Settings presetSettings (const char* name)
{
    for (const auto& preset : product().factoryPresets)
        if (preset.name == name)
            return preset.values;
    throw std::runtime_error (std::string ("no factory preset ") + name);
}
} // namespace

TEST (ClapForm, DescribesTheSamePlugInAsTheVst3)
{
    const auto& factory = clapModule().pluginFactory();
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    const auto* descriptor = factory.get_plugin_descriptor (&factory, 0);
    EXPECT_STREQ (descriptor->id, clapId);
    EXPECT_STREQ (descriptor->name, "Vornhale");
    EXPECT_STREQ (descriptor->vendor, "Brackwell Audio");
    EXPECT_STREQ (descriptor->version, "0.3.0");

    std::vector<std::string> features;
    // The descriptor's feature list is an array of C strings ended by a null pointer. It is copied
    // out so that the comparison covers the number and the order of its entries.
    for (auto* feature = descriptor->features; *feature != nullptr; ++feature)
        features.emplace_back (*feature);
    EXPECT_EQ (features, (std::vector<std::string> { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DISTORTION,
                                                      CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO }));

    // Parameters: the VST3's, less the bypass its wrapper adds, with their own plain ranges; a
    // host stores a parameter by its id, which is made from the parameter's own id.
    const clap_test::Instance clap (clapModule(), clapId);
    const auto vst3 = loadBuiltPlugin();
    const auto* params = clap.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    const auto& specs = product().parameters;
    ASSERT_EQ (params->count (&clap.plugin()), specs.size());

    // One index serves the definition, the CLAP and the VST3, so this also checks that the three
    // list the parameters in the same order.
    for (size_t slot = 0; slot < specs.size(); ++slot)
    {
        const auto& spec = specs[slot];
        SCOPED_TRACE (spec.id.toStdString());
        clap_param_info info {};
        ASSERT_TRUE (params->get_info (&clap.plugin(), static_cast<uint32_t> (slot), &info));
        const auto* vst3Parameter = vst3->getParameters()[static_cast<int> (slot)];

        // hashCode() is a signed 32-bit integer and a clap_id an unsigned one, so a negative hash
        // wraps: -1 becomes 4294967295. Changing a parameter's id changes this number, and with it
        // what hosts have stored.
        EXPECT_EQ (info.id, static_cast<clap_id> (spec.id.hashCode()));
        EXPECT_EQ (juce::String (info.name), vst3Parameter->getName (64));
        EXPECT_EQ (info.min_value, 0.0);
        // A choice runs over its indices, so three choices give a maximum of 2.
        EXPECT_EQ (info.max_value, spec.choices.isEmpty() ? 1.0 : spec.choices.size() - 1.0);
        EXPECT_NEAR (info.default_value, spec.defaultValue, 1.0e-6);
        // The CLAP default is plain and the VST3 default is normalised, so the first is converted
        // before the two are compared.
        EXPECT_NEAR (normalised (spec, static_cast<float> (info.default_value)), vst3Parameter->getDefaultValue(), 1.0e-6);
        EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, vst3Parameter->isDiscrete());
        if (vst3Parameter->isDiscrete())
        {
            // Both ends of the range are steps: 0 to 2 makes 3.
            EXPECT_EQ (info.max_value - info.min_value + 1.0, vst3Parameter->getNumSteps());
        }
    }

    // One main input and one main output, stereo unless the host chooses mono; no notes.
    const auto* ports = clap.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    for (const bool isInput : { true, false })
    {
        ASSERT_EQ (ports->count (&clap.plugin(), isInput), 1u);
        clap_audio_port_info port {};
        ASSERT_TRUE (ports->get (&clap.plugin(), 0, isInput, &port));
        EXPECT_EQ (port.channel_count, 2u);
        EXPECT_TRUE (port.flags & CLAP_AUDIO_PORT_IS_MAIN);
    }
    const auto* configs = clap.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_NE (configs, nullptr);
    std::vector<std::pair<std::string, uint32_t>> offered;
    for (uint32_t index = 0; index < configs->count (&clap.plugin()); ++index)
    {
        clap_audio_ports_config config {};
        ASSERT_TRUE (configs->get (&clap.plugin(), index, &config));
        EXPECT_EQ (config.main_input_channel_count, config.main_output_channel_count);
        offered.emplace_back (config.name, config.main_output_channel_count);
    }
    // The names are the ones renderClap() passes to chooseAudioPortsConfig(), so renaming a
    // configuration breaks the renders as well. The order counts too, with stereo first.
    EXPECT_EQ (offered, (std::vector<std::pair<std::string, uint32_t>> { { "Stereo", 2 }, { "Mono", 1 } }));

    const auto* notePorts = clap.extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    // A plug-in may say that it takes no notes either by lacking the extension or by reporting no
    // input port.
    EXPECT_TRUE (notePorts == nullptr || notePorts->count (&clap.plugin(), true) == 0);
}

// Rates, widths and modes: each renders through both forms with the same settings and blocks.
struct RenderCase
{
    double sampleRate;
    int numChannels;
    const char* preset;
    int blockSize;
};

// Empty: it exists to give the parameterised test its RenderCase.
class ClapRendering : public testing::TestWithParam<RenderCase>
{
};

TEST_P (ClapRendering, IsTheVst3SampleForSampleWithTheSameLatencyAndTail)
{
    const auto& [sampleRate, numChannels, preset, blockSize] = GetParam();
    // At 0.4 s some cases end on a partial block and others do not: 17640 samples at 44.1 kHz are
    // 34 blocks of 512 and 232 more, while 19200 at 48 kHz are exactly 40 blocks of 480.
    const auto input = makeTestSignal (numChannels, juce::roundToInt (sampleRate * 0.4), sampleRate);
    const auto settings = presetSettings (preset);

    const auto vst3 = renderVst3 (settings, sampleRate, blockSize, input);
    const auto clap = renderClap (clapModule(), settings, sampleRate, blockSize, input);

    // Two silent renders would agree sample for sample, so the output must first be shown to hold
    // sound.
    EXPECT_FALSE (isSilent (clap.audio));
    expectSameSamples (clap.audio, vst3.audio);
    // Keeps the next comparison from passing on two zeros, as it would if neither form reported a
    // latency.
    EXPECT_GT (clap.latency, 0);
    EXPECT_EQ (clap.latency, vst3.latency);
    EXPECT_EQ (clap.tailSamples, vst3.tailSamples);
}

// Six cases instead of every combination: each rate runs once in mono and once in stereo, and so
// does each of the three presets. The block lengths include 333, which is not a power of two and
// does not divide the 38400 samples of its render.
INSTANTIATE_TEST_SUITE_P (RatesWidthsAndModes, ClapRendering,
                          testing::Values (RenderCase { 44100.0, 2, "Bench Coil", 512 },
                                           RenderCase { 44100.0, 1, "Tower Grit", 64 },
                                           RenderCase { 48000.0, 2, "Ionosphere", 480 },
                                           RenderCase { 48000.0, 1, "Bench Coil", 256 },
                                           RenderCase { 96000.0, 2, "Tower Grit", 1024 },
                                           RenderCase { 96000.0, 1, "Ionosphere", 333 }),
                          [] (const testing::TestParamInfo<RenderCase>& info) {
                              // GoogleTest accepts letters, digits and underscores in these names
                              // and requires them to be unique, hence the removed spaces: the
                              // first case becomes 44100StereoBenchCoilBlocks512.
                              const auto& c = info.param;
                              return std::to_string (juce::roundToInt (c.sampleRate)) + (c.numChannels == 1 ? "Mono" : "Stereo")
                                     + juce::String (c.preset).removeCharacters (" ").toStdString() + "Blocks" + std::to_string (c.blockSize);
                          });

TEST (ClapForm, ParameterEventsWhileProcessingTakeEffectAsInTheVst3)
{
    // Knob, lever and footswitch, each moved at the start of a later block: the lever to the
    // Wardenclyffe mode, the mix down, then the footswitch off (the crossfade to the delayed input).
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = makeTestSignal (2, 48000, sampleRate);
    const auto settings = presetSettings ("Bench Coil");
    // Slots 5, 4 and 6 change at samples 5120, 15360 and 30720 of 48000, which leaves 17280
    // samples after the last change for its effect to be compared. The numbers follow the
    // definition's order, so inserting a parameter means changing them.
    const std::vector<LaterChange> later { { 5, 2.0f, 20 }, { 4, 0.25f, 60 }, { 6, 0.0f, 120 } };

    const auto vst3 = renderVst3 (settings, sampleRate, blockSize, input, later);
    const auto clap = renderClap (clapModule(), settings, sampleRate, blockSize, input, later);
    expectSameSamples (clap.audio, vst3.audio);

    // The change is heard: without it, the same render differs.
    const auto unchanged = renderClap (clapModule(), settings, sampleRate, blockSize, input);
    // Without this, two forms that both ignored the events would still match each other.
    EXPECT_NE (unchanged.audio, clap.audio);
}

TEST (ClapForm, ProcessingThroughTheWrapperAllocatesNothing)
{
    // Blocks of many lengths in both layouts, with every parameter moving: the lever through its
    // modes, the footswitch off and on again.
    for (const auto* layout : { "Stereo", "Mono" })
    {
        SCOPED_TRACE (layout);
        clap_test::Instance clap (clapModule(), clapId);
        clap.chooseAudioPortsConfig (layout);
        // Has to be installed before activate() and process(), whose allocations are measured
        // below.
        clap.countAllocationsWith (allocationCount);

        // The counter sees the module's allocations: preparing allocates the engine's buffers.
        const auto beforeActivating = allocationCount();
        clap.activate (48000.0, 512);
        // A counter blind to the module would also read zero at the end of the test, so it is this
        // rise that gives the final check its meaning.
        EXPECT_GT (allocationCount(), beforeActivating);

        const auto& specs = product().parameters;
        std::vector<clap_test::ParameterChange> changes;
        for (uint32_t block = 0; block < 40; ++block)
            for (size_t slot = 0; slot < specs.size(); ++slot)
            {
                const auto top = specs[slot].choices.isEmpty() ? 1.0 : specs[slot].choices.size() - 1.0;
                // Steps of 0.37 wrapped at 1 scatter the values over the range: block 3 and slot 5
                // give 2.96, so 0.96 of the top value, at sample 3 * 97 + 5 = 296. A block's
                // changes are one sample apart, which puts events inside blocks and not just at
                // their start.
                changes.push_back ({ clapIdOf (clap, slot), std::fmod (0.37 * (block + slot), 1.0) * top, block * 97 + static_cast<uint32_t> (slot) });
            }
        // Blocks 0, 13, 26 and 39 switch the last parameter off, on, off and on, at samples 50,
        // 1311, 2572 and 3833. These lie well after the same block's scattered changes, so the
        // switch is held at a definite end of its range for a while.
        for (uint32_t block = 0; block < 40; block += 13)
            changes.push_back ({ clapIdOf (clap, specs.size() - 1), block % 2 == 0 ? 0.0 : 1.0, block * 97 + 50 });

        // 40 * 97 = 3880 samples, long enough to hold the last event at 3833.
        auto audio = channelsOf (makeTestSignal (std::string (layout) == "Mono" ? 1 : 2, 40 * 97, 48000.0));
        // The same instance and buffer go through three passes, each working on the output of the
        // one before. One sample is the shortest block, 97 matches the spacing of the events, and
        // 512 is the maximum given to activate(), with a shorter block of 296 left at the end.
        for (const uint32_t blockSize : { 1u, 97u, 512u })
            clap.process (audio, blockSize, changes);

        EXPECT_EQ (clap.heard().allocationsWhileProcessing, 0);
    }
}

TEST (ClapForm, FlushWhileNotProcessingSetsTheValues)
{
    clap_test::Instance clap (clapModule(), clapId);
    const auto settings = presetSettings ("Arc Storm");
    // The instance is not activated in this test, so the values can arrive through the parameter
    // extension's flush alone and not through an audio block.
    clap.flush (clapChanges (clap, settings));

    for (size_t slot = 0; slot < settings.size(); ++slot)
        EXPECT_NEAR (clap.valueOf (clapIdOf (clap, slot)), settings[slot], 1.0e-6) << product().parameters[slot].id;
}

TEST (ClapForm, StateSavedThroughClapLoadsIntoTheVst3AndBack)
{
    const auto& specs = product().parameters;
    // The two directions use different presets, so values left over from the first exchange cannot
    // pass for the result of the second.
    const auto clapSettings = presetSettings ("Telluric Rumble");
    const auto vst3Settings = presetSettings ("Fast Rotor Shimmer");

    clap_test::Instance clap (clapModule(), clapId);
    clap.flush (clapChanges (clap, clapSettings));
    const auto saved = clap.saveState();

    // Into the VST3, as a VST3 host hands a stored component state to the module.
    auto vst3 = loadBuiltPlugin();
    // The VST3's own host state serves as the envelope: restore() is given it together with the
    // CLAP's bytes as the component state.
    const auto hostXml = component_state::hostStateOf (*vst3);
    ASSERT_NE (hostXml, nullptr);
    component_state::restore (*vst3, *hostXml, juce::MemoryBlock (saved.data(), saved.size()));
    // The VST3 reports normalised values, so the plain preset values are converted before
    // comparing.
    for (size_t slot = 0; slot < specs.size(); ++slot)
        EXPECT_NEAR (vst3->getParameters()[static_cast<int> (slot)]->getValue(), normalised (specs[slot], clapSettings[slot]), 1.0e-6)
            << specs[slot].id;

    // And a state the VST3 saved, into a fresh CLAP instance.
    for (size_t slot = 0; slot < specs.size(); ++slot)
        setVst3 (*vst3, slot, vst3Settings[slot]);
    const auto vst3Xml = component_state::hostStateOf (*vst3);
    const auto componentState = component_state::componentStateIn (*vst3Xml);
    // Stops here if no component state was found in the XML, rather than handing an empty state to
    // the CLAP and reporting the failure there.
    ASSERT_GT (componentState.getSize(), 0u);

    // A new instance starts without the values flushed into the first one, so what it shows
    // afterwards comes from the loaded state.
    clap_test::Instance restored (clapModule(), clapId);
    const auto* bytes = static_cast<const uint8_t*> (componentState.getData());
    ASSERT_TRUE (restored.loadState ({ bytes, bytes + componentState.getSize() }));
    for (size_t slot = 0; slot < specs.size(); ++slot)
        EXPECT_NEAR (restored.valueOf (clapIdOf (restored, slot)), vst3Settings[slot], 1.0e-6) << specs[slot].id;
}

TEST (ClapForm, DeclaresEveryFactoryPresetAndLoadsEachWithItsValues)
{
    const auto discovery = clap_test::discoverPresets (clapModule());
    std::vector<clap_test::DiscoveredPreset> discovered;
    // Discovery may also list preset files found on the machine. Keeping those located in the
    // plug-in itself makes the count comparable, and copy_if keeps their order, on which the index
    // match below relies.
    std::copy_if (discovery.presets.begin(), discovery.presets.end(), std::back_inserter (discovered),
                  [] (const auto& preset) { return preset.locationKind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN; });
    const auto& presets = product().factoryPresets;
    ASSERT_EQ (discovered.size(), presets.size());

    clap_test::Instance clap (clapModule(), clapId);

    for (size_t index = 0; index < presets.size(); ++index)
    {
        const auto& preset = presets[index];
        const auto& found = discovered[index];
        SCOPED_TRACE (preset.name.toStdString());
        EXPECT_EQ (found.name, preset.name.toStdString());
        EXPECT_EQ (found.locationKind, static_cast<uint32_t> (CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
        EXPECT_EQ (found.flags, static_cast<uint32_t> (CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
        EXPECT_EQ (found.pluginIds, std::vector<std::string> { std::string ("clap:") + clapId });
        EXPECT_EQ (found.features, std::vector<std::string> { preset.category.toStdString() });
        EXPECT_EQ (found.description, preset.listenFor.toStdString());

        // Start each load from other values, so that a preset that sets nothing shows.
        clap.flush (clapChanges (clap, presets[(index + 1) % presets.size()].values));
        // A preset inside the plug-in has no path, so CLAP has the location null and the load key
        // alone identifies it.
        ASSERT_TRUE (clap.loadPreset (found.locationKind, nullptr, found.loadKey.c_str()));
        // The host must also be notified of the load, with the same key, so that its browser can
        // mark the current preset.
        EXPECT_EQ (clap.heard().loadedPresets.back(), found.loadKey);

        for (size_t slot = 0; slot < preset.values.size(); ++slot)
            EXPECT_NEAR (clap.valueOf (clapIdOf (clap, slot)), preset.values[slot], 1.0e-6) << product().parameters[slot].id;
    }

    // A key it never declared is refused, and the host is told why; the values stay.
    const auto before = clap.valueOf (clapIdOf (clap, 0));
    // Same location kind as the loads above, so that the unknown key is the one thing wrong with
    // the request.
    EXPECT_FALSE (clap.loadPreset (CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "No Such Preset"));
    ASSERT_FALSE (clap.heard().presetErrors.empty());
    EXPECT_NE (clap.heard().presetErrors.back().find ("No Such Preset"), std::string::npos);
    // Exact equality is right here: it is the same stored value read twice, with no conversion
    // between.
    EXPECT_EQ (clap.valueOf (clapIdOf (clap, 0)), before);
}

// The user's presets, saved by VST3 hosts or the app as VST3 preset files in the folder they share,
// are a file location of the discovery; the factory presets' copies there are not listed twice, a
// damaged file is reported and passed over, and a listed file loads with its values.
TEST (ClapForm, DeclaresTheUsersPresetFilesAndLoadsThemByPath)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets/Brackwell Audio/Vornhale");
    ASSERT_TRUE (folder.createDirectory());

    // A preset as a VST3 host saves one, through the VST3 itself.
    const std::vector<ParameterSetting> mySound { { "field", "0.125" }, { "arc", "0.875" }, { "frequency", "0.25" },
                                                  { "resonance", "0.75" }, { "mix", "0.5" }, { "mode", "Wardenclyffe" }, { "active", "on" } };
    // Goes through the VST3 to obtain the bytes, so the CLAP is tested against a preset it did not
    // write itself.
    PluginSession session (PluginSession::resolveBundle ({}));
    session.apply (mySound);
    const auto saved = session.createPreset();
    // Name and content are independent, which lets the same valid bytes stand under a user's name,
    // a factory preset's name and a wrong extension.
    const auto write = [&folder] (const juce::String& name, const juce::MemoryBlock& bytes)
    { EXPECT_TRUE (folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize())); };
    write ("My Sound.vstpreset", saved);
    write (product().factoryPresets.front().name + ".vstpreset", saved);
    // The first 60 bytes of a valid preset, so the file starts like one and ends too early.
    write ("Broken.vstpreset", juce::MemoryBlock (saved.getData(), 60));
    write ("notes.txt", saved);

    const auto discovery = clap_test::discoverPresets (clapModule());
    folder.getParentDirectory().getParentDirectory().deleteRecursively();

    const auto userLocation = std::find_if (discovery.locations.begin(), discovery.locations.end(),
                                            [] (const auto& location) { return location.kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE; });
    // The iterator is dereferenced just below, so the test must stop here when no file location
    // was declared.
    ASSERT_NE (userLocation, discovery.locations.end());
    EXPECT_EQ (userLocation->location, folder.getFullPathName().toStdString());
    EXPECT_EQ (userLocation->flags, static_cast<uint32_t> (CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));

    std::vector<clap_test::DiscoveredPreset> files;
    std::copy_if (discovery.presets.begin(), discovery.presets.end(), std::back_inserter (files),
                  [] (const auto& preset) { return preset.locationKind == CLAP_PRESET_DISCOVERY_LOCATION_FILE; });
    // Of the four files one may remain: the factory name, the truncated file and the .txt are all
    // left out.
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0].name, "My Sound");
    EXPECT_EQ (files[0].location, folder.getChildFile ("My Sound.vstpreset").getFullPathName().toStdString());
    EXPECT_EQ (files[0].flags, static_cast<uint32_t> (CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
    EXPECT_EQ (files[0].pluginIds, std::vector<std::string> { std::string ("clap:") + clapId });
    ASSERT_EQ (discovery.problems.size(), 1u);
    // rfind() with position 0 can match at the very start alone, so this tests that the message
    // begins with the file's name.
    EXPECT_EQ (discovery.problems[0].rfind ("Broken.vstpreset: ", 0), 0u) << discovery.problems[0];

    // Loaded by path, from a file written again for the purpose (the folder is gone by now).
    const juce::TemporaryFile file (".vstpreset");
    // TemporaryFile deletes its file when it goes out of scope, so it has to live until the load
    // below is done.
    ASSERT_TRUE (file.getFile().replaceWithData (saved.getData(), saved.getSize()));
    clap_test::Instance clap (clapModule(), clapId);
    // The path says which preset is meant, so there is no load key.
    ASSERT_TRUE (clap.loadPreset (CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.getFile().getFullPathName().toRawUTF8(), nullptr));
    // The settings of mySound as plain values in slot order: "Wardenclyffe" is index 2 of the
    // modes and "on" is 1.
    const Settings expected { 0.125f, 0.875f, 0.25f, 0.75f, 0.5f, 2.0f, 1.0f };
    for (size_t slot = 0; slot < expected.size(); ++slot)
        EXPECT_NEAR (clap.valueOf (clapIdOf (clap, slot)), expected[slot], 1.0e-6) << product().parameters[slot].id;

    // A file that is not a preset is refused, and the values stay.
    EXPECT_FALSE (clap.loadPreset (CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/nonexistent/Nothing.vstpreset", nullptr));
    // The message must name the file, so that a user can tell which preset was refused.
    EXPECT_NE (clap.heard().presetErrors.back().find ("Nothing.vstpreset is not a preset of Vornhale"), std::string::npos)
        << clap.heard().presetErrors.back();
    EXPECT_NEAR (clap.valueOf (clapIdOf (clap, 0)), 0.125, 1.0e-6);
}

TEST (ClapForm, EditorOpensInTheHostsX11WindowAtTheVst3sSizeAndClosesCleanly)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "the editor tests need an X display (run them under Xvfb)";
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 1200, 0, 0, 0);
    XMapWindow (display, parent);
    // Window requests are buffered by Xlib. The plug-in may reach the server over another
    // connection, where the parent must already exist before it can be used.
    XSync (display, False);

    // Counts the direct children of the host's window, which is how the editor's arrival and
    // departure are seen from outside. XQueryTree allocates the list, which the caller must free;
    // with no children the pointer is null.
    const auto childWindows = [&] {
        Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
        if (children != nullptr)
            XFree (children);
        return count;
    };

    const auto vst3 = loadBuiltPlugin();
    // Declared after the processor so that it is destroyed first: a JUCE editor refers to its
    // processor and must not outlive it.
    const std::unique_ptr<juce::AudioProcessorEditor> vst3Editor (vst3->createEditor());
    ASSERT_NE (vst3Editor, nullptr);

    {
        // The enclosing block ends the instance's life before the parent window and the display
        // are closed below.
        clap_test::Instance clap (clapModule(), clapId);
        const auto* gui = clap.extension<clap_plugin_gui> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        const auto* plugin = &clap.plugin();
        // The last argument asks about a floating window; false means one embedded in the host's.
        EXPECT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));

        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (plugin, &width, &height));
        EXPECT_EQ (static_cast<int> (width), vst3Editor->getWidth());
        EXPECT_EQ (static_cast<int> (height), vst3Editor->getHeight());

        // The same limits: the pedal keeps its proportions, however the host asks to size it.
        EXPECT_TRUE (gui->can_resize (plugin));
        // Asks for a far too narrow size, a far too wide one and an exact doubling. The adjusted
        // size may differ from the request but must keep the ratio of the initial size.
        for (const auto& [askedWidth, askedHeight] : { std::pair { 100u, 900u }, { 5000u, 300u }, { width * 2, height * 2 } })
        {
            uint32_t adjustedWidth = askedWidth, adjustedHeight = askedHeight;
            ASSERT_TRUE (gui->adjust_size (plugin, &adjustedWidth, &adjustedHeight));
            // The sizes are whole pixels, so the ratio cannot be met exactly; 0.02 leaves room for
            // the rounding.
            EXPECT_NEAR (static_cast<double> (adjustedWidth) / adjustedHeight, static_cast<double> (width) / height, 0.02)
                << askedWidth << " x " << askedHeight;
        }

        clap_window window {};
        // clap_window holds a union, and api tells the plug-in which member to read, so it must
        // agree with the x11 handle set next.
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (plugin, &window));
        EXPECT_TRUE (gui->show (plugin));

        // The host's main loop runs until the editor's window is in place, as long as it takes.
        const auto runMainLoopUntil = [&] (unsigned int expectedChildren)
        {
            // The deadline turns a window that does not come, or does not go, into a failed check
            // after 10 s instead of a hung test. The returned count shows what was there at the
            // end.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (childWindows() != expectedChildren && std::chrono::steady_clock::now() < deadline)
            {
                // The test acts as the host here: waiting without running the loop would leave the
                // plug-in's timers and window events unserved.
                clap.runMainLoopOnce();
                XSync (display, False);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            return childWindows();
        };
        EXPECT_EQ (runMainLoopUntil (1), 1u) << "the editor's window is not inside the host's";

        // The wrapper leaves hiding to the host, which unmaps its own window; destroying is what
        // must leave nothing behind.
        gui->hide (plugin);
        gui->destroy (plugin);
        // Run while the instance still exists, so it is gui->destroy() that must remove the window
        // and not the end of the plug-in.
        EXPECT_EQ (runMainLoopUntil (0), 0u) << "the editor's window outlived its destruction";
    }

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

// free-audio's clap-info, which host makers use to read a CLAP, when the workplace keeps it: it must
// load the module, create the plug-in and list what it offers, with nothing said on the side (its
// output must be JSON alone).
namespace
{
// Runs the tool named by VORNHALE_CLAP_INFO on the CLAP with the given options and returns its
// parsed output. The caller must have checked that the variable is set. A tool that cannot be
// started throws; a bad exit code or invalid JSON is recorded as a failure and the function still
// returns, so callers assert on what they read.
juce::var runClapInfo (const juce::StringArray& options)
{
    juce::StringArray command { juce::String (std::getenv ("VORNHALE_CLAP_INFO")) };
    command.addArray (options);
    command.add (VORNHALE_UNDER_TEST (CLAP));

    juce::ChildProcess process;
    // Both streams are captured together, so a message on standard error lands in the text and
    // breaks the JSON parse, which is how stray output is caught.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        throw std::runtime_error ("cannot run " + command.joinIntoString (" ").toStdString());

    // The output is read to its end before the wait: a process that fills its pipe blocks until
    // someone reads it and would not exit.
    const auto output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    EXPECT_EQ (process.getExitCode(), 0u) << output;

    juce::var json;
    const auto parsed = juce::JSON::parse (output, json);
    EXPECT_TRUE (parsed.wasOk()) << parsed.getErrorMessage() << "\n" << output;
    return json;
}
} // namespace

TEST (ClapForm, ClapInfoListsItWithoutComplaint)
{
    // An empty value counts as unset, so the test is skipped in either case rather than failed.
    const auto* tool = std::getenv ("VORNHALE_CLAP_INFO");
    if (tool == nullptr || *tool == '\0')
        GTEST_SKIP() << "Skipped: set VORNHALE_CLAP_INFO to free-audio's clap-info to run it.";

    const auto info = runClapInfo ({});
    ASSERT_EQ (static_cast<int> (info["plugin_count"]), 1);
    const auto plugin = info["plugins"][0];
    EXPECT_EQ (plugin["descriptor"]["id"].toString(), clapId);

    const auto extensions = plugin["extensions"];
    for (const auto* name : { "clap.params", "clap.audio-ports", "clap.audio-ports-config", "clap.latency", "clap.tail",
                              "clap.state", "clap.gui", "clap.preset-load/2" })
        EXPECT_TRUE (static_cast<bool> (extensions[name]["implemented"])) << name;
    // juce::var converts to int but not to size_t, hence the two casts.
    EXPECT_EQ (static_cast<size_t> (static_cast<int> (extensions["clap.params"]["param-count"])), product().parameters.size());
    EXPECT_EQ (static_cast<int> (extensions["clap.audio-ports"]["input-port-count"]), 1);
    EXPECT_EQ (static_cast<int> (extensions["clap.audio-ports"]["output-port-count"]), 1);

    const auto discovery = runClapInfo ({ "--preset-discovery" })["preset-discovery"];
    EXPECT_TRUE (static_cast<bool> (discovery["implements-preset-discovery"]));
    // getArray() returns a pointer into the data that discovery holds, and null if the path does
    // not lead to an array, so discovery must stay alive while the list is read. The factory
    // presets are expected at the first location of the first provider.
    const auto* listed = discovery["providers"][0]["locations"][0]["presets"].getArray();
    ASSERT_NE (listed, nullptr);
    ASSERT_EQ (static_cast<size_t> (listed->size()), product().factoryPresets.size());
    // The size check above covers the indexing of both lists, and the names must come in the
    // definition's order.
    for (size_t index = 0; index < product().factoryPresets.size(); ++index)
        EXPECT_EQ ((*listed)[static_cast<int> (index)]["name"].toString(), product().factoryPresets[index].name);
}
