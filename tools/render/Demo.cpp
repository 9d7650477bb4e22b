/*
 * Renders a synthesised phrase through the product's demo presets and gathers the results in one
 * picture. runDemo writes the dry phrase to a file first, because every render takes that file as
 * its input. The dry file and each finished render are read back from disk as tracks, so the
 * picture shows what the files hold, and the drawing comes last, once the tracks are complete.
 */
#include "Demo.h"

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "FactoryPresets.h"
#include "Product.h"
#include "OverviewPicture.h"
#include "RenderError.h"
#include "RenderJob.h"

#include <iostream>

namespace pedal
{
namespace
{
constexpr double demoSampleRate = 48000.0;

const ParameterSpec* findParameter (const juce::String& id)
{
    for (const auto& spec : product().parameters)
        if (spec.id == id)
            return &spec;
    return nullptr;
}

// What the demo names a preset's render by: the position of the pedal's lever it uses (a file
// per mode), or without a lever the preset's own name.
juce::String nameOf (const PresetSpec& preset)
{
    const auto& parameters = product().parameters;

    if (const auto* lever = leverParameter())
    {
        // The subtraction needs leverParameter() to point into this same list. The index then also
        // picks the lever's value, as a preset's values follow the order of the parameters.
        const auto index = (size_t) (lever - parameters.data());
        // Rounds to the nearest choice and holds it in range: with three choices, 1.6 gives index
        // 2, and so does 5.0.
        return lever->choices[juce::jlimit (0, lever->choices.size() - 1, juce::roundToInt (preset.values[index]))];
    }

    return preset.name;
}

// The preset's knobs, for the picture; levers and switches show in the render's name.
juce::String captionOf (const PresetSpec& preset)
{
    juce::StringArray parts;
    // settingsOf gives only ids and texts, so each spec is looked up again to tell a knob from a
    // lever or switch.
    for (const auto& setting : FactoryPresets::settingsOf (preset))
        if (const auto* spec = findParameter (setting.id); spec != nullptr && spec->choices.isEmpty() && ! spec->isToggle)
            parts.add (setting.id + " " + setting.value);

    return "preset " + preset.name + ": " + parts.joinIntoString (", ");
}

OverviewTrack trackFrom (const juce::File& file, const juce::String& title, const juce::String& caption)
{
    AudioInput input (file);
    return { title, caption, input.readAll(), input.getSampleRate() };
}
} // namespace

void runDemo (const juce::File& folder, const RenderOptions& options)
{
    if (! folder.createDirectory())
        throw RenderError (ExitCode::output, "cannot create the folder " + quoted (folder));

    const auto say = [&] (const juce::String& line)
    {
        if (! options.quiet)
            std::cout << line << std::endl;
    };

    const auto dryFile = folder.getChildFile ("dry.wav");
    writeWavFile (dryFile, synthesiseDemoPhrase (demoSampleRate), demoSampleRate, SampleFormat::int24);
    say ("dry.wav: the synthesised phrase, mono, " + juce::String (demoSampleRate, 0) + " Hz");

    std::vector<OverviewTrack> tracks { trackFrom (dryFile, "Dry", "plucked-string synthesis, seed fixed") };

    for (const auto& preset : product().factoryPresets)
    {
        if (! preset.inDemo)
            continue;

        auto renderOptions = options;
        renderOptions.input = dryFile;
        // A name such as "Low Cut" becomes low-cut.wav. Demo presets need different names here,
        // since two with the same lever position would share one file.
        renderOptions.output = folder.getChildFile (nameOf (preset).toLowerCase().replaceCharacter (' ', '-') + ".wav");
        renderOptions.factoryPreset = preset.name;
        renderOptions.force = true;
        renderOptions.widenToStereo = true;

        say (describe (render (renderOptions)));
        tracks.push_back (trackFrom (renderOptions.output, nameOf (preset), captionOf (preset)));
    }

    const auto pictureFile = folder.getChildFile ("overview.png");
    // The dry phrase is a track but not a preset: three presets make four tracks, and the title
    // says 3.
    writePng (pictureFile, drawOverview (product().displayName + ": the demo phrase dry and through "
                                             + juce::String ((int) tracks.size() - 1) + " factory presets", tracks));
    say ("overview.png: waveforms and spectrograms of the " + juce::String ((int) tracks.size()) + " files");
}
} // namespace pedal
