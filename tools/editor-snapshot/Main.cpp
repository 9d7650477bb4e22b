#include "framework/PedalPluginEditor.h"
#include "framework/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <optional>

// Usage: vornhale-editor-snapshot [--width W] [--<parameter id> <plain value>]... out.png
// Plain values are what the host's parameter holds: 0 to 1 for a knob, the choice index for the
// mode, 0 or 1 for the footswitch. The width is kept within the editor's own size limits, and the
// height follows from it as when a host resizes the window.
namespace
{
struct Options
{
    int width = 0;
    std::vector<std::pair<juce::String, float>> plainValues;
    juce::File output;
};

void printUsage()
{
    std::cerr << "usage: vornhale-editor-snapshot [--width W] [--<parameter id> <value>]... out.png\n";
}

std::optional<Options> parseArguments (const juce::StringArray& arguments)
{
    Options options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (! argument.startsWith ("--"))
        {
            if (options.output != juce::File())
                return std::nullopt;

            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
            continue;
        }

        if (i + 1 >= arguments.size() || ! arguments[i + 1].containsOnly ("0123456789.-+eE"))
            return std::nullopt;

        const auto name = argument.substring (2);
        const auto& value = arguments[++i];

        if (name == "width")
            options.width = value.getIntValue();
        else
            options.plainValues.emplace_back (name, value.getFloatValue());
    }

    if (options.output == juce::File())
        return std::nullopt;

    return options;
}

int run (const Options& options)
{
    PedalPluginProcessor processor (makeVornhaleDefinition());
    auto& state = processor.getParameterState();

    for (const auto& [id, plainValue] : options.plainValues)
    {
        auto* parameter = state.getParameter (id);

        if (parameter == nullptr)
        {
            std::cerr << "no parameter named \"" << id << "\"\n";
            return 2;
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    PedalPluginEditor editor (processor);

    if (options.width > 0)
        editor.setBoundsConstrained (editor.getBounds().withWidth (options.width));

    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds());

    // Written beside the target and moved over it at the end, so that a failed write leaves
    // the previous picture, not half of a new one.
    juce::TemporaryFile temporary (options.output);
    bool written = false;
    {
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        written = stream.openedOk() && png.writeImageToStream (picture, stream);
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << options.output.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight()
              << ")\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto options = parseArguments (arguments);

    if (! options)
    {
        printUsage();
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return run (*options);
}
