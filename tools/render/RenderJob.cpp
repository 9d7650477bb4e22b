#include "RenderJob.h"

#include "AudioFiles.h"
#include "PluginSession.h"
#include "ProgressDisplay.h"
#include "RenderError.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>

namespace
{
std::atomic<bool> interruptRequested { false };

void requestInterrupt (int)
{
    interruptRequested = true;
}

void checkPresetTarget (const RenderOptions& options)
{
    if (options.savePreset == juce::File())
        return;

    if (options.savePreset == options.output)
        throw RenderError (ExitCode::usage, "--save-preset and the OUTPUT name the same file");

    checkOutputTarget (options.savePreset, options.input, options.force);
}

void matchChannelLayout (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! plugin.setBusesLayout (layout))
        throw RenderError (ExitCode::plugin, plugin.getName() + " does not take " + set.getDescription().toLowerCase() + " audio");
}
} // namespace

juce::String describe (const RenderSummary& summary)
{
    const auto seconds = (double) summary.lengthInSamples / summary.sampleRate;
    juce::String text;
    text << summary.output.getFileName() << ": " << juce::String (seconds, 1) << " s "
         << (summary.numChannels == 1 ? "mono" : "stereo") << ", " << juce::String (summary.sampleRate, 0) << " Hz, "
         << (summary.sampleFormat == SampleFormat::float32 ? juce::String ("32-bit float")
                                                           : juce::String (bitsPerSample (summary.sampleFormat)) + "-bit")
         << ", peak ";

    if (summary.peak > 0.0f)
        text << juce::String (juce::Decibels::gainToDecibels (summary.peak), 1) << " dBFS";
    else
        text << "silent";

    if (summary.peak > 1.0f && summary.sampleFormat != SampleFormat::float32)
        text << " (clipped: --bits 32f keeps it)";

    text << ", " << juce::String (summary.realTimeFactor, 1) << "x real time, ";

    if (! summary.switchedIn)
        text << "switched off, so no latency";
    else
        text << "latency " << summary.latencySamples << (summary.latencyCompensated ? " samples compensated" : " samples kept");

    return text;
}

namespace
{
// Streams the input through the plug-in block by block into the writer. Past the end of the
// input the plug-in hears silence, which pushes out what its latency still holds.
void streamThroughPlugin (AudioInput& input, juce::AudioPluginInstance& plugin, juce::AudioFormatWriter& writer,
                          const RenderOptions& options, RenderSummary& summary)
{
    const auto length = summary.lengthInSamples;
    const auto blockSize = options.blockSize;

    juce::AudioBuffer<float> block (summary.numChannels, blockSize);
    juce::MidiBuffer noMidi;
    juce::int64 read = 0;
    juce::int64 written = 0;
    auto samplesToDrop = summary.latencyCompensated ? summary.latencySamples : 0;

    ProgressDisplay progress (! options.quiet);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto speedSoFar = [&]
    {
        const auto elapsedSeconds = std::max (1.0e-6, (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0);
        return (double) written / summary.sampleRate / elapsedSeconds;
    };

    while (written < length)
    {
        if (interruptRequested)
            throw RenderError (ExitCode::interrupted, "interrupted; " + quoted (options.output) + " was not written");

        block.clear();
        const auto count = (int) std::min<juce::int64> (blockSize, length - read);

        if (count > 0)
        {
            input.getReader().read (&block, 0, count, read, true, true);
            read += count;

            if (input.getNumChannels() < block.getNumChannels())
                block.copyFrom (1, 0, block, 0, 0, count);
        }

        plugin.processBlock (block, noMidi);

        const auto dropped = std::min (samplesToDrop, blockSize);
        samplesToDrop -= dropped;
        const auto kept = (int) std::min<juce::int64> (blockSize - dropped, length - written);

        if (kept > 0)
        {
            writeAudio (writer, block, dropped, kept, options.output);
            summary.peak = std::max (summary.peak, block.getMagnitude (dropped, kept));
            written += kept;
        }

        progress.show ((double) written / (double) length, speedSoFar());
    }

    summary.realTimeFactor = speedSoFar();
}
} // namespace

RenderSummary render (const RenderOptions& options)
{
    AudioInput input (options.input);
    checkOutputTarget (options.output, options.input, options.force);
    checkPresetTarget (options);

    PluginSession session (PluginSession::resolveBundle (options.plugin));
    auto& plugin = session.processor();

    const auto numChannels = options.widenToStereo ? 2 : input.getNumChannels();
    matchChannelLayout (plugin, numChannels);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (input.getSampleRate(), options.blockSize);

    if (options.preset != juce::File())
        session.loadPreset (options.preset);

    session.apply (options.parameters);

    RenderSummary summary;
    summary.output = options.output;
    summary.lengthInSamples = input.getLengthInSamples();
    summary.sampleRate = input.getSampleRate();
    summary.numChannels = numChannels;
    summary.sampleFormat = options.sampleFormat;
    summary.latencySamples = plugin.getLatencySamples();
    summary.switchedIn = session.isSwitchedIn();
    summary.latencyCompensated = options.compensateLatency && summary.switchedIn;

    PendingFile pending (options.output);
    {
        const auto writer = createWavWriter (pending.getTemporaryFile(), summary.sampleRate, summary.numChannels, options.sampleFormat);
        streamThroughPlugin (input, plugin, *writer, options, summary);
    }
    plugin.releaseResources();

    // The preset is made and written before either file replaces its target, so that a failure
    // in it leaves the output as it was.
    std::optional<PendingFile> pendingPreset;
    if (options.savePreset != juce::File())
    {
        pendingPreset.emplace (options.savePreset);
        pendingPreset->write (session.createPreset());
    }

    pending.commit();

    if (pendingPreset)
        pendingPreset->commit();

    return summary;
}

void installInterruptHandlers()
{
    std::signal (SIGINT, requestInterrupt);
    std::signal (SIGTERM, requestInterrupt);
}
