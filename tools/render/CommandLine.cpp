/*
 * Turns the argument list into a CommandLine, and builds the help and version texts. The Parser
 * walks the arguments from left to right, storing each option as it meets it, so a later one
 * overrides an earlier one. Whether the options, the command and the file names fit together is
 * judged only after the walk, since the command may come last. Every mistake leaves as a
 * RenderError with the usage exit code. An option name it does not know is kept as a plug-in
 * parameter.
 */
#include "CommandLine.h"

#include "FactoryPresets.h"
#include "ParameterText.h"
#include "Product.h"

#include "RenderError.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace pedal
{
namespace
{
constexpr int largestBlockSize = 65536;

// Relative names are resolved against the working directory; absolute ones stay as they are.
juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}

// Marked noreturn, which lets parseSampleFormat() end with this call and no return value.
[[noreturn]] void usageError (const juce::String& message)
{
    throw RenderError (ExitCode::usage, message + " (see --help)");
}

SampleFormat parseSampleFormat (const juce::String& text)
{
    // The match is exact: "32" is refused, as only "32f" names the float format.
    if (text == "16")
        return SampleFormat::int16;
    if (text == "24")
        return SampleFormat::int24;
    if (text == "32f")
        return SampleFormat::float32;

    usageError ("--bits must be 16, 24 or 32f, not '" + text + "'");
}

int parseBlockSize (const juce::String& text)
{
    // Both limits are allowed. Text that is not wholly a number gives nothing, just like a number
    // out of range.
    const auto number = ParameterText::parseWholeNumber (text, 1, largestBlockSize);

    if (! number)
        usageError ("--block must be a whole number from 1 to " + juce::String (largestBlockSize) + ", not '" + text + "'");

    return *number;
}

// Walks the arguments once; options may come before, between or after the two file names.
class Parser
{
public:
    explicit Parser (const juce::StringArray& argumentsToParse) : arguments (argumentsToParse) {}

    CommandLine parse()
    {
        while (position < arguments.size())
        {
            // Moves past the argument before it is handled, so that an option's value, if
            // separate, is the next one to read.
            const auto argument = arguments[position++];

            // A bare "--" is too short to be an option and counts as a file name, as does a
            // single-dash argument other than -h.
            if (argument.startsWith ("--") && argument.length() > 2)
                parseOption (argument.substring (2));
            else if (argument == "-h")
                result.command = Command::help;
            else
                positionals.add (argument);
        }

        checkPositionals();
        return result;
    }

private:
    // Accepts "--block 256" and "--block=256" alike. A name that matches no option becomes a
    // parameter setting without a check of its id, so "--typo 0.5" is accepted here; it is refused
    // here only when no value follows.
    void parseOption (const juce::String& text)
    {
        // Without a "=" this gives the whole text.
        const auto name = text.upToFirstOccurrenceOf ("=", false, false);
        // Optional, so that "--name=" with an empty value differs from "--name" with none.
        std::optional<juce::String> inlineValue;

        // Splits at the first "=" only, so "--preset=a=b" keeps "a=b" as the value.
        if (text.containsChar ('='))
            inlineValue = text.fromFirstOccurrenceOf ("=", false, false);

        // Stops "--quiet=no" from being taken as --quiet.
        const auto noValue = [&]
        {
            if (inlineValue)
                usageError ("--" + name + " takes no value");
        };

        // Call it once per option, because it moves the position on when there is no inline value.
        // It takes the next argument whatever that looks like: in "--block --quiet", the text
        // "--quiet" goes to parseBlockSize(), which refuses it.
        const auto value = [&]
        {
            if (inlineValue)
                return *inlineValue;
            if (position >= arguments.size())
                usageError ("--" + name + " needs a value");
            return arguments[position++];
        };

        auto& options = result.options;

        if (name == "help")
        {
            noValue();
            // Each command option overwrites this field, so the last one given decides: "--help
            // --version" shows the version.
            result.command = Command::help;
        }
        else if (name == "version")
        {
            noValue();
            result.command = Command::version;
        }
        else if (name == "list-parameters")
        {
            noValue();
            result.command = Command::listParameters;
        }
        else if (name == "benchmark")
        {
            noValue();
            result.command = Command::benchmark;
        }
        else if (name == "list-presets")
        {
            noValue();
            result.command = Command::listPresets;
        }
        else if (name == "write-factory-presets")
        {
            result.command = Command::writeFactoryPresets;
            result.presetFolder = fileFromArgument (value());
        }
        else if (name == "quiet")
        {
            noValue();
            options.quiet = true;
        }
        else if (name == "force")
        {
            noValue();
            options.force = true;
        }
        else if (name == "stereo")
        {
            noValue();
            options.widenToStereo = true;
        }
        else if (name == "no-latency-compensation")
        {
            noValue();
            // The option is worded as a negative and the field as a positive, so giving the option
            // clears it; --no-tail works the same way.
            options.compensateLatency = false;
        }
        else if (name == "no-tail")
        {
            noValue();
            options.keepTail = false;
        }
        else if (name == "demo")
        {
            result.command = Command::demo;
            result.demoFolder = fileFromArgument (value());
        }
        else if (name == "bits")
            options.sampleFormat = parseSampleFormat (value());
        else if (name == "block")
            options.blockSize = parseBlockSize (value());
        else if (name == "plugin")
            options.plugin = fileFromArgument (value());
        else if (name == "preset")
            choosePreset (value());
        else if (name == "save-preset")
            options.savePreset = fileFromArgument (value());
        else if (! inlineValue && position >= arguments.size())
            usageError ("unknown option --" + name + ", or a parameter without its value");
        else
            options.parameters.push_back ({ name, value() });
    }

    // A factory preset by name, unless a file of that name exists.
    void choosePreset (const juce::String& text)
    {
        auto& options = result.options;
        const auto file = fileFromArgument (text);
        const auto* factory = FactoryPresets::find (text);

        // Clears both fields, so that a second --preset fully replaces the first even when one
        // names a file and the other a factory preset. At most one of the two is set afterwards.
        options.preset = juce::File();
        options.factoryPreset = juce::String();

        // An existing file wins over a factory preset of the same name. A missing file still
        // counts as a file if its name ends in .vstpreset, which leaves the failure to whoever
        // reads it. The factory preset's own name is stored, not the text typed.
        if (factory != nullptr && ! file.exists())
            options.factoryPreset = factory->name;
        else if (file.exists() || file.hasFileExtension ("vstpreset"))
            options.preset = file;
        else
            usageError ("no preset file or factory preset is called '" + text + "' (--list-presets lists the factory presets)");
    }

    void checkPositionals()
    {
        // Help and version are shown whatever else stands on the line, stray file names included.
        if (result.command == Command::help || result.command == Command::version)
            return;

        // Commands other than a render take their folder, if any, as an option's value, so a loose
        // name is a mistake.
        if (result.command != Command::render)
        {
            if (! positionals.isEmpty())
                usageError ("unexpected argument '" + positionals[0] + "'");

            if (result.command == Command::demo)
                checkOnlyToolOptions ("the demo", "writes its own files its own way", true);
            if (result.command == Command::benchmark)
                checkOnlyToolOptions ("the benchmark", "writes no files and plays its own way", false);
            return;
        }

        // Exactly two names, told apart by order alone: the first is read and the second is
        // written.
        if (positionals.size() != 2)
            usageError ("expected an INPUT and an OUTPUT file, got " + juce::String (positionals.size()) + " file names");

        result.options.input = fileFromArgument (positionals[0]);
        result.options.output = fileFromArgument (positionals[1]);

        // The extension is compared without regard to case, so OUT.WAV passes.
        if (! result.options.output.hasFileExtension ("wav"))
            usageError ("the output is written as WAV, so its name must end in .wav: '" + positionals[1] + "'");
    }

    // The demo and the benchmark choose their own settings and files; of the options, they take
    // only the plug-in and quietness, and the demo the block size as well.
    void checkOnlyToolOptions (const juce::String& tool, const juce::String& itsWay, bool takesBlockSize) const
    {
        const auto& options = result.options;
        // An untouched set of options serves as the yardstick: whatever differs from it must have
        // been given. An option spelled out with its default value compares equal and passes.
        const RenderOptions defaults;

        if (! options.parameters.empty())
            usageError (tool + " sets the parameters itself; leave out --" + options.parameters.front().id);

        // Kept out of the table below because the demo accepts --block and the benchmark does not.
        if (! takesBlockSize && options.blockSize != defaults.blockSize)
            usageError (tool + " plays its own block sizes; leave out --block");

        // Pairs each test with the option to name in the message. The preset has one entry for two
        // fields, as choosePreset() may fill either. A new render-only option needs an entry here,
        // or the demo and the benchmark will silently accept it.
        const std::pair<bool, const char*> renderOnly[] = {
            { options.sampleFormat != defaults.sampleFormat, "bits" },
            { options.preset != defaults.preset || options.factoryPreset != defaults.factoryPreset, "preset" },
            { options.savePreset != defaults.savePreset, "save-preset" },
            { options.widenToStereo != defaults.widenToStereo, "stereo" },
            { options.compensateLatency != defaults.compensateLatency, "no-latency-compensation" },
            { options.keepTail != defaults.keepTail, "no-tail" },
            { options.force != defaults.force, "force" },
        };

        // Reports the first match in the table's order, not in the order of the command line.
        for (const auto& [given, name] : renderOnly)
            if (given)
                usageError (tool + " " + itsWay + "; leave out --" + name);
    }

    // A reference, so the list must outlive the parser; parseCommandLine() uses the parser within
    // one expression.
    const juce::StringArray& arguments;
    // The next argument to read, shared by the loop in parse() and the value lambda in
    // parseOption().
    int position = 0;
    juce::StringArray positionals;
    CommandLine result;
};
} // namespace

CommandLine parseCommandLine (const juce::StringArray& arguments)
{
    return Parser (arguments).parse();
}

juce::String versionText()
{
    return juce::String (PEDAL_COMMAND_NAME) + " (" + product().displayName + ") " + PEDAL_COMMAND_VERSION + "\n";
}

// The parameter part is built from the product's definition, so it follows the pedal. Knobs share
// one line because they share one range; stepped parameters and switches get a line each.
juce::String usageText()
{
    const auto& definition = product();
    const juce::String command (PEDAL_COMMAND_NAME);
    const auto& name = definition.displayName;

    juce::StringArray knobs;
    juce::String parameterLines;
    for (const auto& spec : definition.parameters)
    {
        // Tested before isToggle, so a parameter with named positions is listed by those names.
        if (! spec.choices.isEmpty())
        {
            // A copy, because the last name is taken out to stand after "or", while the full count
            // is still needed for the range. Coil, Tower and Wardenclyffe give "Coil, Tower or
            // Wardenclyffe (or 0 to 2)".
            auto choices = spec.choices;
            const auto last = choices.strings.removeAndReturn (choices.size() - 1);
            // Two spaces and 23 padded characters put the description in column 25, in line with
            // the option descriptions further down.
            parameterLines << "  " << ("--" + spec.id).paddedRight (' ', 23) << choices.joinIntoString (", ") << " or " << last
                           << " (or 0 to " << (spec.choices.size() - 1) << ")\n";
        }
        else if (spec.isToggle)
        {
            parameterLines << "  " << ("--" + spec.id).paddedRight (' ', 23) << "on or off\n";
        }
        else
        {
            knobs.add ("--" + spec.id);
        }
    }

    juce::String text;
    // "or:" before each further form, as help2man reads them into the manual page's synopsis.
    text << "Usage: " << command << " [options] INPUT OUTPUT\n"
         << "  or:  " << command << " --demo FOLDER [--plugin PATH] [--block N] [--quiet]\n"
         << "  or:  " << command << " --benchmark [--plugin PATH] [--quiet]\n"
         << "  or:  " << command << " --list-parameters [--plugin PATH]\n"
         << "  or:  " << command << " --list-presets\n"
         << "  or:  " << command << " --write-factory-presets FOLDER [--plugin PATH] [--quiet]\n\n"
         << "Renders INPUT (WAV, AIFF or FLAC; mono or stereo) through the " << name << " plug-in (VST3 or LV2)\n"
         << "into the WAV file OUTPUT, at the input's sample rate and with its channel count. The output is\n"
         << "as long as the input plus the effect's tail: what it goes on sounding after the input ends.\n\n"
         << "Plug-in parameters, by id and plain value:\n";
    // A pedal without knobs gets no line, rather than one with an empty list.
    if (! knobs.isEmpty())
        text << "  " << knobs.joinIntoString (", ") << ": 0 to 1\n";
    // The raw string starts with a line break, which leaves an empty line after the parameters. It
    // is cut twice to insert the product's name and the block size limit, so the help quotes the
    // limit that parseBlockSize() enforces.
    text << parameterLines
         << R"(
Options:
  --bits 16|24|32f       output sample format (default 24)
  --plugin PATH          the bundle to load, .vst3 or .lv2 (default: the VST3 installed with
                         this command, as in /usr/lib/vst3/, else the VST3 its build made, then
                         ~/.vst3/)" << name << R"(.vst3)
  --block N              host block size, 1 to )" << largestBlockSize << R"( samples (default 512)
  --stereo               render a mono input in stereo, as on a stereo track
  --preset FILE|NAME     start from a preset file (.vstpreset) or a factory preset by name;
                         parameter options override it
  --save-preset FILE     save the settings of this render as a preset
  --no-latency-compensation
                         keep the plug-in's delay instead of lining the output up with the input
  --no-tail              stop at the input's length instead of letting the effect ring out
  --force                replace OUTPUT (and the preset to save) if it exists
  --quiet                no progress bar and no summary line
  --demo FOLDER          synthesise a dry guitar phrase and render it through the demo presets
  --benchmark            show how many times real time each mode runs on this machine, at
                         48 kHz in blocks of 64 and 128 samples (a few seconds)
  --list-parameters      show the plug-in's parameters and their values
  --list-presets         list the factory presets with their categories
  --write-factory-presets FOLDER
                         write the factory presets: VST3 preset files, one per preset with its
                         category inside it, or with an LV2 plug-in an LV2 preset bundle
  --help                 show this text
  --version              show the version

Exit status: 0 done, 2 usage or parameter error, 3 input or preset unreadable, 4 plug-in will
not load, 5 output cannot be written, 130 interrupted.
)";
    return text;
}
} // namespace pedal
