#include "FactoryPresets.h"

#include "AudioFiles.h"
#include "PluginSession.h"
#include "RenderError.h"

#include <iostream>

namespace FactoryPresets
{
const VornhaleFactoryPreset* find (const juce::String& name)
{
    for (const auto& preset : vornhaleFactoryPresets)
        if (name.trim().equalsIgnoreCase (preset.name))
            return &preset;

    return nullptr;
}

std::vector<ParameterSetting> settingsOf (const VornhaleFactoryPreset& preset)
{
    const auto knob = [] (float value) { return juce::String (value, 3); };
    return { { "field", knob (preset.field) },         { "arc", knob (preset.arc) },
             { "frequency", knob (preset.frequency) }, { "resonance", knob (preset.resonance) },
             { "mix", knob (preset.mix) },             { "mode", preset.mode },
             { "active", "on" } };
}

juce::String describeAll()
{
    juce::String text;
    for (const auto& preset : vornhaleFactoryPresets)
        text << juce::String (preset.name).paddedRight (' ', 22) << juce::String (preset.category).paddedRight (' ', 14)
             << preset.listenFor << juce::newLine;
    return text;
}

juce::File fileIn (const juce::File& folder, const VornhaleFactoryPreset& preset)
{
    return folder.getChildFile (preset.category).getChildFile (juce::String (preset.name) + ".vstpreset");
}

void writeAll (const juce::File& folder, const RenderOptions& options)
{
    PluginSession session (PluginSession::resolveBundle (options.plugin));

    for (const auto& preset : vornhaleFactoryPresets)
    {
        const auto file = fileIn (folder, preset);
        if (! file.getParentDirectory().createDirectory())
            throw RenderError (ExitCode::output, "cannot create the folder " + quoted (file.getParentDirectory()));

        // Every control is set, so that nothing of the previous preset carries over.
        session.apply (settingsOf (preset));
        PendingFile pending (file);
        pending.write (session.createPreset());
        pending.commit();

        if (! options.quiet)
            std::cout << file.getFullPathName() << std::endl;
    }
}
} // namespace FactoryPresets
