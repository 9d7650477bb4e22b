#include "Benchmark.h"

#include "DemoPhrase.h"
#include "PluginSession.h"
#include "Product.h"
#include "ProgressDisplay.h"
#include "RenderError.h"
#include "RenderJob.h"

#include <array>
#include <iostream>

namespace pedal
{
namespace
{
constexpr double benchmarkSampleRate = 48000.0;
constexpr std::array benchmarkBlockSizes { 64, 128 };
constexpr int benchmarkChannels = 2;

// Wall-clock time per case: first to let the effect settle into the phrase (a freshly prepared
// pedal is at rest and cheaper), then measured. Six cases keep the whole run to about 3 s.
constexpr double settlingSeconds = 0.1;
constexpr double measuringSeconds = 0.4;

// A row of the table: the name of a lever position and the settings that choose it.
struct BenchmarkRow
{
    juce::String name;
    std::vector<ParameterSetting> settings;
};

// One row per position of the pedal's lever; a pedal without one has a single row.
std::vector<BenchmarkRow> benchmarkRows()
{
    const auto& definition = product();

    if (const auto* mode = leverParameter())
    {
        std::vector<BenchmarkRow> rows;
        for (const auto& choice : mode->choices)
            rows.push_back ({ choice, { { mode->id, choice } } });
        return rows;
    }

    return { { definition.displayName, {} } };
}

double secondsSince (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
}

// Plays the phrase through the plug-in in a loop, as a host would in blocks of blockSize, for
// `seconds` of wall-clock time, and gives the seconds of audio made per second taken.
// `showProgress` hears the fraction of the time done and the speed so far after every block.
template <typename ProgressCallback>
double playFor (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& phrase, int blockSize,
                double seconds, ProgressCallback&& showProgress)
{
    juce::AudioBuffer<float> block (phrase.getNumChannels(), blockSize);
    juce::MidiBuffer noMidi;
    juce::int64 played = 0;
    int position = 0;
    const auto startTicks = juce::Time::getHighResolutionTicks();

    for (auto elapsed = 0.0; elapsed < seconds; elapsed = secondsSince (startTicks))
    {
        if (interruptWasRequested())
            throw RenderError (ExitCode::interrupted, "interrupted");

        const auto fromPhrase = std::min (blockSize, phrase.getNumSamples() - position);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            block.copyFrom (channel, 0, phrase, channel, position, fromPhrase);
            block.copyFrom (channel, fromPhrase, phrase, channel, 0, blockSize - fromPhrase);
        }
        position = (position + blockSize) % phrase.getNumSamples();

        plugin.processBlock (block, noMidi);
        played += blockSize;
        showProgress (elapsed / seconds, (double) played / benchmarkSampleRate / std::max (elapsed, 1.0e-6));
    }

    return (double) played / benchmarkSampleRate / secondsSince (startTicks);
}

juce::AudioBuffer<float> stereoPhrase()
{
    const auto mono = synthesiseDemoPhrase (benchmarkSampleRate);
    juce::AudioBuffer<float> stereo (benchmarkChannels, mono.getNumSamples());
    for (int channel = 0; channel < benchmarkChannels; ++channel)
        stereo.copyFrom (channel, 0, mono, 0, 0, mono.getNumSamples());
    return stereo;
}
} // namespace

void runBenchmark (const RenderOptions& options)
{
    const auto bundle = PluginSession::resolveBundle (options.plugin);
    PluginSession session (bundle);
    auto& plugin = session.processor();
    matchChannelLayout (plugin, benchmarkChannels);

    const auto phrase = stereoPhrase();
    const auto rows = benchmarkRows();
    const auto caseCount = (double) (rows.size() * benchmarkBlockSizes.size());
    const auto caseSeconds = settlingSeconds + measuringSeconds;

    std::vector<std::array<double, benchmarkBlockSizes.size()>> figures (rows.size());
    {
        ProgressDisplay progress (! options.quiet);
        auto casesDone = 0.0;

        for (size_t row = 0; row < rows.size(); ++row)
            for (size_t column = 0; column < benchmarkBlockSizes.size(); ++column)
            {
                const auto blockSize = benchmarkBlockSizes[column];
                session.apply (rows[row].settings);
                session.prepareAndMeasureLatency (benchmarkSampleRate, blockSize);

                // The bar covers every case's settling and measuring, in the order they run.
                const auto progressFrom = [&] (double startSeconds, double spanSeconds)
                {
                    return [&, startSeconds, spanSeconds] (double fractionDone, double speed)
                    {
                        const auto caseDone = (startSeconds + fractionDone * spanSeconds) / caseSeconds;
                        progress.show ((casesDone + caseDone) / caseCount, speed);
                    };
                };

                playFor (plugin, phrase, blockSize, settlingSeconds, progressFrom (0.0, settlingSeconds));
                figures[row][column] = playFor (plugin, phrase, blockSize, measuringSeconds,
                                                progressFrom (settlingSeconds, measuringSeconds));
                casesDone += 1.0;
            }
    }
    plugin.releaseResources();

    const auto description = plugin.getPluginDescription();
    // An LV2 host learns no version from the plug-in's description.
    const auto version = description.version.isEmpty() ? juce::String() : " " + description.version;
    std::cout << description.name << version << ", " << description.pluginFormatName << " " << bundle.getFullPathName() << "\n"
              << "Times real time on this machine: one instance on one core, at " << juce::String (benchmarkSampleRate, 0)
              << " Hz in stereo, playing\nthe demo's phrase with the other controls at their defaults.\n\n";

    const auto nameWidth = 14;
    const auto columnWidth = 13;
    const auto* lever = leverParameter();
    juce::String table = (lever != nullptr ? lever->name : juce::String ("Pedal")).paddedRight (' ', nameWidth);
    for (const auto blockSize : benchmarkBlockSizes)
        table << (juce::String (blockSize) + " samples").paddedLeft (' ', columnWidth);
    table << "\n";

    for (size_t row = 0; row < rows.size(); ++row)
    {
        table << rows[row].name.paddedRight (' ', nameWidth);
        for (const auto figure : figures[row])
            table << juce::String (figure, 1).paddedLeft (' ', columnWidth);
        table << "\n";
    }

    std::cout << table << "\n"
              << "A figure of N: one core runs about N instances in that mode, before the host's own work.\n";
}
} // namespace pedal
