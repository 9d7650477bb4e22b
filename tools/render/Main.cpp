/*
 * Turns the command line into one command, runs it and reports the outcome as the process's exit
 * code. The arguments pass from main to run, which parses them once and hands the resulting
 * options to the code for the chosen command. Results go to standard output. Errors travel up as
 * exceptions to main, which prints them on standard error.
 */
#include "Benchmark.h"
#include "CommandLine.h"
#include "Demo.h"
#include "FactoryPresets.h"
#include "PluginSession.h"
#include "RenderError.h"
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace pedal
{
namespace
{
int run (const juce::StringArray& arguments)
{
    const auto commandLine = parseCommandLine (arguments);
    const auto& options = commandLine.options;

    // A new Command needs a case here: without one, run would do nothing and still return success.
    switch (commandLine.command)
    {
        case Command::help:
            std::cout << usageText();
            break;

        case Command::version:
            std::cout << versionText();
            break;

        // The braces end the session's life here, so the plug-in is gone before main shuts JUCE
        // down.
        case Command::listParameters:
        {
            PluginSession session (PluginSession::resolveBundle (options.plugin));
            std::cout << session.describeParameters();
            break;
        }

        case Command::listPresets:
            std::cout << FactoryPresets::describeAll();
            break;

        case Command::writeFactoryPresets:
            FactoryPresets::writeAll (commandLine.presetFolder, options);
            break;

        case Command::demo:
            runDemo (commandLine.demoFolder, options);
            break;

        case Command::benchmark:
            runBenchmark (options);
            break;

        case Command::render:
        {
            const auto summary = render (options);

            // The quiet option silences only this summary; the render itself has already run.
            if (! options.quiet)
                std::cout << describe (summary) << std::endl;
            break;
        }
    }

    return (int) ExitCode::success;
}
} // namespace
} // namespace pedal

int main (int argc, char* argv[])
{
    // Hosting a plug-in needs JUCE's message manager, as any host application does; this
    // thread is its message thread.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    pedal::installInterruptHandlers();

    try
    {
        // Arguments are UTF-8 here, file names included.
        juce::StringArray arguments;
        // Starts at 1 because argv[0] holds the program's name, not an argument.
        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        return pedal::run (arguments);
    }
    catch (const pedal::RenderError& error)
    {
        // A RenderError brings its own exit code, so scripts can tell kinds of failure apart;
        // other exceptions share the general one below.
        std::cerr << PEDAL_COMMAND_NAME ": " << error.what() << std::endl;
        return (int) error.exitCode;
    }
    catch (const std::exception& error)
    {
        std::cerr << PEDAL_COMMAND_NAME ": " << error.what() << std::endl;
        return (int) pedal::ExitCode::failure;
    }
}
