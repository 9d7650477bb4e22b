/*
 * Streams an audio file through the plug-in into a pending file, which takes the target's place
 * only once the render has finished. The entry point opens and checks the files, then loads, lays
 * out and prepares the plug-in, applies the settings and hands the block loop a partly filled
 * summary to complete. The loop drops the latency, writes the input's length in full and passes
 * what follows to a writer that holds back quiet stretches. A signal handler shares one flag with
 * that loop, and failures travel as exceptions.
 */
#include "RenderJob.h"

#include "AudioFiles.h"
#include "FactoryPresets.h"
#include "PluginSession.h"
#include "ProgressDisplay.h"
#include "RenderError.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>

namespace pedal
{
namespace
{
// Atomic because the signal handler sets it while the block loop reads it; the handler does
// nothing else, since little more is allowed inside one.
std::atomic<bool> interruptRequested { false };

void requestInterrupt (int)
{
    interruptRequested = true;
}

void checkPresetTarget (const RenderOptions& options)
{
    if (options.savePreset == juce::File())
        return;

    // With one path for both, the preset, committed last, would replace the audio.
    if (options.savePreset == options.output)
        throw RenderError (ExitCode::usage, "--save-preset and the OUTPUT name the same file");

    checkOutputTarget (options.savePreset, options.input, options.force);
}
} // namespace

void matchChannelLayout (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! plugin.setBusesLayout (layout))
        throw RenderError (ExitCode::plugin, plugin.getName() + " does not take " + set.getDescription().toLowerCase() + " audio"
                                                 + (numChannels == 1 ? " in this format (--stereo renders a mono file through its stereo layout)" : ""));
}

juce::String describe (const RenderSummary& summary)
{
    const auto seconds = (double) summary.lengthInSamples / summary.sampleRate;
    juce::String text;
    text << summary.output.getFileName() << ": " << juce::String (seconds, 1) << " s "
         << (summary.numChannels == 1 ? "mono" : "stereo") << ", " << juce::String (summary.sampleRate, 0) << " Hz, "
         << (summary.sampleFormat == SampleFormat::float32 ? juce::String ("32-bit float")
                                                           : juce::String (bitsPerSample (summary.sampleFormat)) + "-bit")
         << ", peak ";

    // Zero has no finite decibel value, so silence gets a word instead; a peak of 0.5 reads as
    // -6.0 dBFS.
    if (summary.peak > 0.0f)
        text << juce::String (juce::Decibels::gainToDecibels (summary.peak), 1) << " dBFS";
    else
        text << "silent";

    // Integer samples cannot hold values beyond full scale, while float ones can. A peak of
    // exactly 1.0 is not reported.
    if (summary.peak > 1.0f && summary.sampleFormat != SampleFormat::float32)
        text << " (clipped: --bits 32f keeps it)";

    text << ", " << juce::String (summary.realTimeFactor, 1) << "x real time, latency " << summary.latencySamples
         << (summary.latencyCompensated ? " samples compensated" : " samples kept") << ", ";

    if (summary.tailInSamples > 0)
        text << "tail " << juce::String ((double) summary.tailInSamples / summary.sampleRate, 2) << " s";
    else
        text << "no tail";

    return text;
}

namespace
{
// The tail ends where the output has stayed below −90 dBFS, the level hosts take for silence, for
// 50 ms; the file then ends with the last sample above it.
constexpr float tailFloorDecibels = -90.0f;
constexpr double quietSecondsThatEndTheTail = 0.05;

// Output past the input's end, written only once something louder than the floor follows it, so
// that the file ends where the sound does.
class TailWriter
{
public:
    // The buffer has room for the quiet limit plus one block: at 48 kHz with blocks of 512, that
    // is 2400 + 512 samples. The caller stops once the limit is reached, so the last block taken
    // before that still fits.
    TailWriter (juce::AudioFormatWriter& writerToUse, const juce::File& target, int numChannels, int quietLength, int blockSize)
        : writer (writerToUse), output (target), held (numChannels, quietLength + blockSize), quietLimit (quietLength)
    {
    }

    // Takes the next samples of the tail; returns how many went into the file.
    int take (const juce::AudioBuffer<float>& block, int start, int count)
    {
        // Finds the last loud sample on any channel. Each channel is scanned backwards, and only
        // down to the best position so far, so -1 remains when the whole stretch is quiet.
        int lastLoud = -1;
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int sample = count - 1; sample > lastLoud; --sample)
                if (std::abs (block.getSample (channel, start + sample)) > floor)
                    lastLoud = sample;

        int written = 0;
        if (lastLoud >= 0)
        {
            // The held quiet turned out to be a gap inside the sound, so it goes into the file
            // first, in its original place.
            writeAudio (writer, held, 0, heldCount, output);
            writeAudio (writer, block, start, lastLoud + 1, output);
            written = heldCount + lastLoud + 1;
            heldCount = 0;
        }

        // Whatever follows the last loud sample is held. With 512 samples and the last loud one at
        // index 99, 100 are written and 412 held; without a loud one, all 512 join those already
        // held.
        const auto quiet = std::min (count - (lastLoud + 1), held.getNumSamples() - heldCount);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            held.copyFrom (channel, heldCount, block, channel, start + lastLoud + 1, quiet);
        heldCount += quiet;
        return written;
    }

    bool hasFallenSilent() const { return heldCount >= quietLimit; }

private:
    juce::AudioFormatWriter& writer;
    juce::File output;
    juce::AudioBuffer<float> held;
    int heldCount = 0;
    const int quietLimit;
    const float floor = juce::Decibels::decibelsToGain (tailFloorDecibels);
};

// Streams the input through the plug-in block by block into the writer. Past the end of the
// input the plug-in hears silence, which pushes out what its latency still holds and lets the
// effect ring out.
void streamThroughPlugin (AudioInput& input, juce::AudioPluginInstance& plugin, juce::AudioFormatWriter& writer,
                          const RenderOptions& options, RenderSummary& summary)
{
    const auto length = summary.lengthInSamples;
    const auto blockSize = options.blockSize;
    // The tail the plug-in reports is only an upper bound, as the loop ends sooner once the output
    // falls silent.
    const auto longestTail = options.keepTail ? (juce::int64) std::ceil (plugin.getTailLengthSeconds() * summary.sampleRate) : 0;

    juce::AudioBuffer<float> block (summary.numChannels, blockSize);
    TailWriter tail (writer, options.output, summary.numChannels,
                     juce::roundToInt (quietSecondsThatEndTheTail * summary.sampleRate), blockSize);
    juce::MidiBuffer noMidi;
    juce::int64 read = 0;
    // This count steers the loop, because the written count lags behind while quiet samples are
    // held.
    juce::int64 heard = 0;   // output samples past the latency dropped, written or not
    juce::int64 written = 0;
    auto samplesToDrop = summary.latencyCompensated ? summary.latencySamples : 0;

    ProgressDisplay progress (! options.quiet);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto speedSoFar = [&]
    {
        // The lower bound avoids a division by zero on the first blocks.
        const auto elapsedSeconds = std::max (1.0e-6, (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0);
        return (double) heard / summary.sampleRate / elapsedSeconds;
    };

    // Counting output rather than input keeps the loop running until the delayed end has come out.
    // For 1000 samples, blocks of 512 and a compensated latency of 100, three blocks yield 412,
    // 512 and 76 samples, the third fed with silence alone.
    while (heard < length + longestTail && ! (heard >= length && tail.hasFallenSilent()))
    {
        if (interruptRequested)
            throw RenderError (ExitCode::interrupted, "interrupted; " + quoted (options.output) + " was not written");

        // The buffer still holds the plug-in's last output, which would otherwise be fed back in
        // after the input's end or behind a short last block.
        block.clear();
        const auto count = (int) std::min<juce::int64> (blockSize, length - read);

        if (count > 0)
        {
            input.getReader().read (&block, 0, count, read, true, true);
            read += count;

            // A mono file widened to stereo needs the same signal on both sides.
            if (input.getNumChannels() < block.getNumChannels())
                block.copyFrom (1, 0, block, 0, 0, count);
        }

        plugin.processBlock (block, noMidi);

        // A latency longer than a block is dropped over several: 700 samples with blocks of 512 go
        // as 512, then 188.
        const auto dropped = std::min (samplesToDrop, blockSize);
        samplesToDrop -= dropped;
        const auto available = blockSize - dropped;
        // One block can straddle the input's end. The part up to it is written even when silent,
        // so the file never ends before the input does; only the part after it counts as tail.
        const auto ofInput = (int) std::clamp<juce::int64> (length - heard, 0, available);
        const auto ofTail = (int) std::min<juce::int64> (available - ofInput, length + longestTail - (heard + ofInput));

        if (ofInput > 0)
        {
            writeAudio (writer, block, dropped, ofInput, options.output);
            written += ofInput;
        }

        if (ofTail > 0)
            written += tail.take (block, dropped + ofInput, ofTail);

        // Measured on the plug-in's float output, so it can exceed 1.0 whatever the file's format;
        // the dropped latency is left out.
        summary.peak = std::max (summary.peak, block.getMagnitude (dropped, ofInput + ofTail));
        heard += ofInput + ofTail;
        progress.show (length > 0 ? std::min (1.0, (double) heard / (double) length) : 1.0, speedSoFar());
    }

    // Until here this field held the input's length. The loop ends normally only after that length
    // is written, so the tail is never negative.
    summary.lengthInSamples = written;
    summary.tailInSamples = written - length;
    summary.realTimeFactor = speedSoFar();
}
} // namespace

RenderSummary render (const RenderOptions& options)
{
    // Opening the input and checking the targets comes before loading the plug-in, so a wrong path
    // fails early.
    AudioInput input (options.input);
    checkOutputTarget (options.output, options.input, options.force);
    checkPresetTarget (options);

    PluginSession session (PluginSession::resolveBundle (options.plugin));
    auto& plugin = session.processor();

    const auto numChannels = options.widenToStereo ? 2 : input.getNumChannels();
    // JUCE expects the bus layout to be settled before the plug-in is prepared, and the offline
    // flag is set by then too.
    matchChannelLayout (plugin, numChannels);
    plugin.setNonRealtime (true);
    const auto latency = session.prepareAndMeasureLatency (input.getSampleRate(), options.blockSize);

    // The order decides which value wins: a factory preset overrides the preset file, and single
    // parameters override both.
    if (options.preset != juce::File())
        session.loadPreset (options.preset);

    if (const auto* factory = FactoryPresets::find (options.factoryPreset))
        session.apply (FactoryPresets::settingsOf (*factory));

    session.apply (options.parameters);

    RenderSummary summary;
    summary.output = options.output;
    summary.lengthInSamples = input.getLengthInSamples();
    summary.sampleRate = input.getSampleRate();
    summary.numChannels = numChannels;
    summary.sampleFormat = options.sampleFormat;
    summary.latencySamples = latency;
    summary.latencyCompensated = options.compensateLatency;

    // The writer lives in its own scope because its destruction completes the WAV header and
    // closes the file, which must happen before the commit.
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

bool interruptWasRequested()
{
    return interruptRequested;
}
} // namespace pedal
