/*
 * Holds the product's table of factory presets against the ways a preset is written out and taken
 * back in: VST3 files and an LV2 bundle written by the command-line tool, names given to the
 * renderer, and port values set by a pedalboard host. The loading tests write into a scratch
 * folder, move controls away from the preset, load it and compare each parameter with the table by
 * index. The last test renders three phrases through each preset and bounds the peak. The LV2
 * tests are built only where VORNHALE_BUILT_LV2 is defined.
 */
#include "RenderTestSupport.h"
#include "../common/AudioAssertions.h"
#include "../common/Lv2PedalboardHost.h"
#include "../common/PluginLayouts.h"

#include "BassPhrase.h"
#include "DemoPhrase.h"
#include "DrumLoop.h"
#include "FactoryPresets.h"
#include "MemoryRender.h"
#include "PluginSession.h"
#include "pedal/plugin/PedalPresetFile.h"
#include "Product.h"

#include <cstdlib>

using namespace pedal;

// The factory presets as users meet them: files written through the plug-in that hosts load as
// their own, taken by name by the renderer, and none of them too hot on guitar, bass or drums.
namespace
{
constexpr double sampleRate = 48000.0;

// Finds a parameter by the name the hosted plug-in reports, ignoring case, so the table's ids have
// to match those names. It throws instead of returning null, so a missing parameter ends the test
// with its id in the message.
juce::AudioProcessorParameter& parameterCalled (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64).equalsIgnoreCase (id))
            return *parameter;

    throw std::runtime_error ("no parameter " + id.toStdString());
}

// A file that can't be read gives an empty block, and two empty blocks compare equal. The test
// below asserts that the first file exists before it compares.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Every parameter of the loaded plug-in holds the preset's value: a knob's plain value (its
// normalised one), a lever's position, the footswitch.
void expectSetTo (juce::AudioPluginInstance& plugin, const PresetSpec& preset)
{
    const auto& parameters = product().parameters;
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const auto& spec = parameters[index];
        // The preset's values run parallel to the product's parameters: one index picks both, so a
        // change of order in one list has to be made in the other.
        const auto value = preset.values[index];
        SCOPED_TRACE (spec.id.toStdString());

        // JUCE's LV2 host offers the LV2's footswitch, its port designated lv2:enabled, as its
        // bypass: on where the footswitch is off.
        const auto isLv2Footswitch = spec.id == product().enableParameterId && plugin.getPluginDescription().pluginFormatName == "LV2";
        if (isLv2Footswitch)
        {
            ASSERT_NE (plugin.getBypassParameter(), nullptr);
            EXPECT_EQ (plugin.getBypassParameter()->getValue(), value > 0.5f ? 0.0f : 1.0f);
            continue;
        }

        auto& parameter = parameterCalled (plugin, spec.id);
        // A lever is compared by its text, so the check does not depend on how its positions are
        // spread over 0 to 1: a table value of 2 has to read as the third choice.
        if (! spec.choices.isEmpty())
            EXPECT_EQ (parameter.getText (parameter.getValue(), 64), spec.choices[juce::roundToInt (value)]);
        else if (spec.isToggle)
            EXPECT_EQ (parameter.getValue(), value > 0.5f ? 1.0f : 0.0f);
        else
            EXPECT_NEAR (parameter.getValue(), value, 1.0e-6f);
    }
}

// Writes the set into two folders and compares the files byte for byte, which would fail if a
// time, a random id or the folder's path got into them. Each file is then loaded into a plug-in
// that was set to other values just before.
TEST (FactoryPresets, FilesAreTheSameFromRunToRunAndLoadWithExactlyTheirValues)
{
    const ScratchFolder folder;

    // What an earlier layout left (a folder per category), with a user's own preset beside it.
    const auto& first = product().factoryPresets.front();
    const auto earlierCopy = folder.file ("first").getChildFile (first.category).getChildFile (first.name + ".vstpreset");
    // The first preset's category has to be another than Drive: the user's file keeps this folder
    // alive, and the check at the end expects the earlier copy's folder to be gone.
    const auto usersOwn = folder.file ("first").getChildFile ("Drive").getChildFile ("My Own.vstpreset");
    // create also makes the missing category folders.
    ASSERT_TRUE (earlierCopy.create() && earlierCopy.replaceWithText ("an earlier copy"));
    ASSERT_TRUE (usersOwn.create() && usersOwn.replaceWithText ("a user's preset"));

    // Only the first folder holds old files, so comparing the two also shows that writing over an
    // earlier layout gives the same files as writing into a new folder.
    for (const auto* name : { "first", "second" })
    {
        const auto run = runTool ({ "--write-factory-presets", folder.file (name).getFullPathName(), "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    }

    PluginSession session (PluginSession::resolveBundle ({}));
    auto& plugin = session.processor();
    // A knob the preset file fails to set stays at 0.987 or 0.013 and fails the comparison, unless
    // the table holds that very number.
    const std::vector<ParameterSetting> elsewhere { { "field", "0.987" }, { "arc", "0.013" }, { "frequency", "0.987" },
                                                   { "resonance", "0.013" }, { "mix", "0.987" }, { "mode", "1" },
                                                   { "active", "off" } };

    for (const auto& preset : product().factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        // Directly in the plug-in's folder, where every host looks, with the category inside.
        const auto file = folder.file ("first").getChildFile (preset.name + ".vstpreset");
        // The second folder's files are found through fileIn, so its answer is first checked
        // against a path put together by hand.
        ASSERT_EQ (FactoryPresets::fileIn (folder.file ("first"), preset), file);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (bytesOf (file), bytesOf (FactoryPresets::fileIn (folder.file ("second"), preset)));

        const auto contents = PedalPresetFile::read (bytesOf (file));
        // The optional is empty for a file that can't be read as a preset, so the test has to stop
        // here before contents is used.
        ASSERT_TRUE (contents.has_value());
        const auto& metaInfo = contents->attributes;
        EXPECT_EQ (metaInfo["Name"], preset.name);
        EXPECT_EQ (metaInfo["MusicalCategory"], preset.category);
        EXPECT_EQ (metaInfo["PlugInName"], "Vornhale");
        EXPECT_EQ (metaInfo["PlugInCategory"], "Fx|Distortion");

        // Applied again before each load, so that a value left by the previous preset can't pass
        // for this one's.
        session.apply (elsewhere);
        session.loadPreset (file);

        expectSetTo (plugin, preset);
    }

    // The earlier layout's copy is gone, with its folder; the user's preset and its folder stay.
    EXPECT_FALSE (earlierCopy.exists());
    EXPECT_FALSE (earlierCopy.getParentDirectory().exists());
    EXPECT_EQ (usersOwn.loadFileAsString(), "a user's preset");
    // This folder was new to the tool, so any folder in it would mean that presets are still
    // sorted into categories on disk.
    EXPECT_EQ (folder.file ("second").findChildFiles (juce::File::findDirectories, false).size(), 0);
}

// Renders one input twice, once with the preset's name and once with its values spelled out as
// options, and expects the same samples. The listing is then checked against the table, line by
// line in the table's order.
TEST (FactoryPresets, TheRendererTakesThemByNameAndListsThem)
{
    const ScratchFolder folder;
    writeAudioFile (folder.file ("in.wav"), makeTestSignal (1, 24000, sampleRate), sampleRate, 24);

    const auto& preset = product().factoryPresets.back();
    // The name is given in capitals, so the lookup has to ignore case. Both renders use the same
    // float output, where rounding to fewer bits can't hide a small difference.
    juce::StringArray byName { folder.file ("in.wav").getFullPathName(), folder.file ("by-name.wav").getFullPathName(),
                               "--preset", preset.name.toUpperCase(), "--bits", "32f" };
    juce::StringArray byValues { folder.file ("in.wav").getFullPathName(), folder.file ("by-values.wav").getFullPathName(), "--bits", "32f" };
    // Each setting becomes an option named after its id: id arc with value 0.5 gives --arc 0.5.
    for (const auto& setting : FactoryPresets::settingsOf (preset))
        byValues.addArray ({ "--" + setting.id, setting.value });

    ASSERT_EQ (runTool (byName).exitCode, 0);
    ASSERT_EQ (runTool (byValues).exitCode, 0);
    const auto named = readAudioFile (folder.file ("by-name.wav")).samples;
    const auto valued = readAudioFile (folder.file ("by-values.wav")).samples;
    // The lengths are compared first, so the search for a difference runs over two buffers of
    // equal length; -1 means that it found none.
    ASSERT_EQ (named.getNumSamples(), valued.getNumSamples());
    EXPECT_EQ (firstDifference (named, valued), -1);

    const auto listing = runTool ({ "--list-presets" });
    ASSERT_EQ (listing.exitCode, 0);
    const auto& presets = product().factoryPresets;
    // One line for each preset and nothing else, which also keeps the index below valid for both
    // lists.
    ASSERT_EQ (listing.lines.size(), (int) presets.size());
    for (size_t index = 0; index < presets.size(); ++index)
    {
        EXPECT_TRUE (listing.lines[(int) index].startsWith (presets[index].name)) << listing.lines[(int) index];
        EXPECT_TRUE (listing.lines[(int) index].contains (presets[index].category)) << listing.lines[(int) index];
    }
}

#ifdef VORNHALE_BUILT_LV2
// The same presets as an LV2 preset bundle: every one listed for the plug-in by the LV2 tools, and
// each one's state setting exactly its values in the LV2 plug-in.
TEST (FactoryPresets, TheLv2PresetBundleListsThemAndEachLoads)
{
    const ScratchFolder folder;
    const auto presetBundle = folder.file ("Vornhale-presets.lv2");
    const auto run = runTool ({ "--write-factory-presets", presetBundle.getFullPathName(), "--plugin", VORNHALE_BUILT_LV2, "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");

    juce::ChildProcess lv2info;
    // lv2info inherits this process's environment, so the path has to be set before it starts. It
    // names the scratch folder, where the presets are, and the folder around the built plug-in; as
    // LV2_PATH takes the place of the default search path, installed bundles stay out of the
    // listing.
    setenv ("LV2_PATH", (folder.file ({}).getFullPathName() + ":" + juce::File (VORNHALE_BUILT_LV2).getParentDirectory().getFullPathName()).toRawUTF8(), 1);
    ASSERT_TRUE (lv2info.start (juce::StringArray { "lv2info", "urn:brackwellaudio:vornhale" }));
    // Only the part between the two headings is searched, so a name printed elsewhere does not
    // count. The line break in the search below keeps a preset from being matched by a longer name
    // that begins the same way.
    const auto listed = lv2info.readAllProcessOutput().fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("Port 0", false, false);
    unsetenv ("LV2_PATH");
    for (const auto& preset : product().factoryPresets)
        EXPECT_TRUE (listed.contains (preset.name + "\n")) << preset.name << " in " << listed;

    PluginSession session (juce::File (VORNHALE_BUILT_LV2));
    auto& plugin = session.processor();
    for (const auto& preset : product().factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        // The file's name comes from the preset's, in lower case with hyphens for spaces: "My Own"
        // would be my-own.ttl.
        const auto text = presetBundle.getChildFile (preset.name.toLowerCase().replaceCharacter (' ', '-') + ".ttl").loadFileAsString();
        // A missing file loads as an empty string and fails here, before its text is handed to the
        // plug-in as state.
        ASSERT_TRUE (text.contains ("rdfs:label \"" + preset.name + "\""));

        session.apply ({ { "field", "0.987" }, { "mode", "1" } });
        session.hostState();
        // The size is counted in UTF-8 bytes, not characters, to fit the pointer beside it; the
        // two differ as soon as the text holds a character outside ASCII.
        plugin.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        session.hostState();

        expectSetTo (plugin, preset);
    }
}

// A pedalboard host applies each preset by itself, as port values: every control the table's
// value, bit for bit, whatever was set before; and the preset bundle follows the LV2 schemas.
TEST (FactoryPresets, PedalboardHostsApplyTheLv2PresetsAsPortValues)
{
    const ScratchFolder folder;
    const auto presetBundle = folder.file ("Vornhale-presets.lv2");
    const auto run = runTool ({ "--write-factory-presets", presetBundle.getFullPathName(), "--plugin", VORNHALE_BUILT_LV2, "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");

    const juce::File pluginBundle (VORNHALE_BUILT_LV2);
    // The session lives only to the end of this statement, so it is closed before the host opens
    // the same bundle. The URI is a copy and outlives it.
    const auto pluginUri = PluginSession (pluginBundle).processor().getPluginDescription().fileOrIdentifier;
    Lv2PedalboardHost host (pluginBundle, pluginUri, sampleRate, 256, Lv2PedalboardHost::Offers::pedalboardFeatures, { presetBundle });

    const auto& parameters = product().parameters;
    const auto labels = host.presetLabels();
    for (const auto& preset : product().factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (labels.contains (preset.name)) << labels.joinIntoString (", ");
        // Toggles go to 0 and all other controls to 0.987, so a port that the preset leaves out
        // keeps that value and shows up below where the table differs.
        for (const auto& spec : parameters)
            host.set (spec.id, spec.isToggle ? 0.0f : 0.987f);

        host.applyPreset (preset.name);
        for (size_t index = 0; index < parameters.size(); ++index)
            EXPECT_EQ (host.valueOf (parameters[index].id), preset.values[index]) << parameters[index].id;
    }

    juce::StringArray files;
    for (const auto& file : pluginBundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        files.add (file.getFullPathName());
    for (const auto& file : presetBundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        files.add (file.getFullPathName());
    // ChildProcess takes the first entry as the program to run, so the tool's name goes in front
    // of the files of both bundles.
    files.insert (0, "lv2_validate");

    juce::ChildProcess validate;
    // Both output streams are captured, as the verdict is read from the printed text and not from
    // an exit code.
    ASSERT_TRUE (validate.start (files, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto report = validate.readAllProcessOutput();
    EXPECT_TRUE (report.contains ("Found 0 errors")) << report;
}
#endif

// The pedal has no output level, so each preset's balance must keep every phrase below -0.3 dBFS,
// its ring included, on a stereo track as the demo renders it.
TEST (FactoryPresets, EveryPresetStaysBelowThePeakBarOnGuitarBassAndDrums)
{
    PluginSession session (PluginSession::resolveBundle ({}));
    auto& plugin = session.processor();
    // The layout has to be chosen before the session prepares the plug-in in the loop below.
    ASSERT_TRUE (plugin.setBusesLayout (sameLayoutInAndOut (juce::AudioChannelSet::stereo())));

    const std::pair<const char*, juce::AudioBuffer<float>> phrases[] {
        { "guitar", synthesiseDemoPhrase (sampleRate) }, { "bass", synthesiseBassPhrase (sampleRate) }, { "drums", synthesiseDrumLoop (sampleRate) }
    };
    // As a gain this is 10 ^ (-0.3 / 20), about 0.966, the same scale as the sample peaks it is
    // compared with.
    const auto bar = juce::Decibels::decibelsToGain (-0.3f);

    for (const auto& [name, mono] : phrases)
    {
        juce::AudioBuffer<float> input (2, mono.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, 0, mono, 0, 0, mono.getNumSamples());
        // The bar means something only for a known input level: 0.5 is 20 * log10 (0.5), about -6
        // dB. A phrase that comes out louder or softer stops the test here instead of shifting the
        // results of the presets.
        ASSERT_NEAR (mono.getMagnitude (0, mono.getNumSamples()), 0.5f, 1.0e-6f) << name << " peaks at -6 dBFS";

        for (const auto& preset : product().factoryPresets)
        {
            SCOPED_TRACE (preset.name + " on " + name);
            session.apply (FactoryPresets::settingsOf (preset));
            // Prepared and measured anew after each preset is applied, so the render gets the
            // latency that belongs to these settings.
            const auto latency = session.prepareAndMeasureLatency (sampleRate, 512);
            // The last argument is 2 * 48000 = 96000 samples, two seconds for the ring after the
            // phrase.
            const auto output = renderInMemory (plugin, input, 512, latency, (int) (2.0 * sampleRate));

            // Checked before the peak, because comparisons with NaN are false and a search for the
            // largest sample can pass over one.
            ASSERT_TRUE (everySampleIsFinite (output));
            const auto peak = output.getMagnitude (0, output.getNumSamples());

            EXPECT_LT (peak, bar) << "peak " << juce::Decibels::gainToDecibels (peak) << " dBFS";
            // Silence would pass the upper bound, so the peak also has to exceed 0.01, which is
            // -40 dBFS.
            EXPECT_GT (peak, 0.01f) << "a preset is heard";
        }
    }
}
} // namespace
