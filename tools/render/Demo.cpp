#include "Demo.h"

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "FactoryPresets.h"
#include "OverviewPicture.h"
#include "RenderError.h"
#include "RenderJob.h"

#include <iostream>

namespace
{
constexpr double demoSampleRate = 48000.0;

// One factory preset per mode, each chosen to show its mode's character on a clean guitar.
struct DemoRender
{
    const char* fileName;
    const char* presetName;
};

constexpr DemoRender demoRenders[] { { "coil.wav", "Bench Coil" }, { "tower.wav", "Tower Grit" }, { "wardenclyffe.wav", "Ionosphere" } };

juce::String captionOf (const VornhaleFactoryPreset& preset)
{
    juce::StringArray parts;
    for (const auto& setting : FactoryPresets::settingsOf (preset))
        if (setting.id != "mode" && setting.id != "active")
            parts.add (setting.id + " " + setting.value);

    return juce::String ("preset ") + preset.name + ": " + parts.joinIntoString (", ");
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

    for (const auto& demo : demoRenders)
    {
        const auto& preset = *FactoryPresets::find (demo.presetName);
        auto renderOptions = options;
        renderOptions.input = dryFile;
        renderOptions.output = folder.getChildFile (demo.fileName);
        renderOptions.factoryPreset = preset.name;
        renderOptions.force = true;
        renderOptions.widenToStereo = true;

        say (describe (render (renderOptions)));
        tracks.push_back (trackFrom (renderOptions.output, preset.mode, captionOf (preset)));
    }

    const auto pictureFile = folder.getChildFile ("overview.png");
    writePng (pictureFile, drawOverview (tracks));
    say ("overview.png: waveforms and spectrograms of the four files");
}
