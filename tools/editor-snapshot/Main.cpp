/*
 * Draws the plug-in's editor into a PNG file without a host. The arguments become an Options value
 * first; run() then sets the parameters on a processor, opens an editor on that processor, takes a
 * snapshot and writes it through a ReplacingFile. The exit status is 2 for a bad argument, 1 when
 * the picture cannot be written and 0 on success.
 */
#include "PedalProduct.h"

#include "ParameterText.h"
#include "ReplacingFile.h"
#include "pedal/editor/PedalPluginEditor.h"
#include "pedal/plugin/PedalPluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <optional>

// Usage: <command> [--width W] [--<parameter id> <value>]... out.png
// Values as the render tool spells them: a knob from 0 to 1, a lever's position or the
// footswitch by name or by number. The width is kept within the editor's own size limits, and the
// height follows from it as when a host resizes the window.
namespace pedal
{
namespace
{
struct Options
{
    // 0 means that no --width was given and the editor keeps its opening size; the parser accepts
    // only 1 and up.
    int width = 0;
    // Kept in command-line order, so when an id is repeated the last value wins.
    std::vector<std::pair<juce::String, juce::String>> values;
    juce::File output;
};

// Gives nothing for a second file name, an option without a value, a bad width or a missing output
// name. Parameter ids and values pass through unchecked, because checking them takes a processor,
// which run() creates.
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

        if (i + 1 >= arguments.size())
            return std::nullopt;

        const auto name = argument.substring (2);
        // The extra step of `i` consumes the value, so it is not read again as a file name or an
        // option, even if it starts with "--".
        const auto& value = arguments[++i];

        if (name == "width")
        {
            const auto width = ParameterText::parseWholeNumber (value, 1, 100000);
            if (! width)
                return std::nullopt;
            options.width = *width;
        }
        else
        {
            options.values.emplace_back (name, value);
        }
    }

    if (options.output == juce::File())
        return std::nullopt;

    return options;
}

int run (const Options& options)
{
    // Declared before the editor, so it is destroyed after the editor that refers to it.
    PedalPluginProcessor processor (makeProductDefinition());
    auto& state = processor.getParameterState();

    for (const auto& [id, text] : options.values)
    {
        auto* parameter = state.getParameter (id);

        if (parameter == nullptr)
        {
            std::cerr << "no parameter named \"" << id << "\"\n";
            return 2;
        }

        const auto normalised = ParameterText::toNormalised (*parameter, text);

        if (! normalised)
        {
            std::cerr << "--" << id << " must be " << ParameterText::describeRange (*parameter) << ", not '" << text << "'\n";
            return 2;
        }

        // Every value is set before the editor is constructed, so the editor can start from these
        // and not from the defaults.
        parameter->setValueNotifyingHost (*normalised);
    }

    PedalPluginEditor editor (processor);

    if (options.width > 0)
        editor.setBoundsConstrained (editor.getBounds().withWidth (options.width));

    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds());

    // A failed write leaves the previous picture, not half of a new one.
    ReplacingFile file (options.output);
    bool written = false;
    {
        // The inner scope closes the stream before commit() renames the file; some systems refuse
        // to rename an open one.
        juce::FileOutputStream stream (file.getTemporaryFile());
        juce::PNGImageFormat png;
        written = stream.openedOk() && png.writeImageToStream (picture, stream);
        // Pushes out buffered bytes, so that a full disk shows in the status read next and not
        // only when the stream is destroyed.
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    // The || skips commit() after a failed write, which leaves the target untouched.
    if (! written || file.commit().failed())
    {
        std::cerr << "cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << options.output.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight()
              << ")\n";
    return 0;
}
} // namespace
} // namespace pedal

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto options = pedal::parseArguments (arguments);

    if (! options)
    {
        std::cerr << "usage: " << juce::File (juce::String::fromUTF8 (argv[0])).getFileName()
                  << " [--width W] [--<parameter id> <value>]... out.png\n";
        return 2;
    }

    // Editors need JUCE's message manager, so this must exist before run() and outlive everything
    // it creates.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return pedal::run (*options);
}
