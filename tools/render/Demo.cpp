#include "Demo.h"

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "OverviewPicture.h"
#include "RenderError.h"
#include "RenderJob.h"

#include <iostream>

namespace
{
constexpr double demoSampleRate = 48000.0;

struct DemoSetting
{
    const char* fileName;
    const char* title;
    std::vector<ParameterSetting> parameters;
};

// Settings chosen by ear to show each mode's character on a clean guitar.
const std::vector<DemoSetting>& demoSettings()
{
    static const std::vector<DemoSetting> settings {
        { "coil.wav", "Coil",
          { { "mode", "coil" }, { "field", "0.5" }, { "arc", "0.45" }, { "frequency", "0.55" }, { "resonance", "0.45" }, { "mix", "0.65" } } },
        { "tower.wav", "Tower",
          { { "mode", "tower" }, { "field", "0.55" }, { "arc", "0.6" }, { "frequency", "0.5" }, { "resonance", "0.65" }, { "mix", "0.7" } } },
        { "wardenclyffe.wav", "Wardenclyffe",
          { { "mode", "wardenclyffe" }, { "field", "0.7" }, { "arc", "0.5" }, { "frequency", "0.4" }, { "resonance", "0.55" }, { "mix", "0.75" } } },
    };
    return settings;
}

juce::String captionOf (const std::vector<ParameterSetting>& parameters)
{
    juce::StringArray parts;
    for (const auto& parameter : parameters)
        if (parameter.id != "mode")
            parts.add (parameter.id + " " + parameter.value);

    return parts.joinIntoString (", ");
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

    for (const auto& setting : demoSettings())
    {
        auto renderOptions = options;
        renderOptions.input = dryFile;
        renderOptions.output = folder.getChildFile (setting.fileName);
        renderOptions.parameters = setting.parameters;
        renderOptions.force = true;
        renderOptions.widenToStereo = true;

        say (describe (render (renderOptions)));
        tracks.push_back (trackFrom (renderOptions.output, setting.title, captionOf (setting.parameters)));
    }

    const auto pictureFile = folder.getChildFile ("overview.png");
    writePng (pictureFile, drawOverview (tracks));
    say ("overview.png: waveforms and spectrograms of the four files");
}
