/*
 * Measures how much each factory preset changes the loudness of three synthesised phrases and
 * prints the result as one table. A single PluginSession serves the whole run: measurePreset()
 * applies a preset, prepares the plug-in again and renders each phrase, giving one Row per preset.
 * The rows are sorted and printed only when all are measured, so a failure on the way leaves no
 * partial table. Errors travel as exceptions to reportPresets(), which turns them into a message
 * and exit status 1.
 */
#include "AudioFiles.h"
#include "BassPhrase.h"
#include "DemoPhrase.h"
#include "DrumLoop.h"
#include "FactoryPresets.h"
#include "MemoryRender.h"
#include "PluginSession.h"
#include "Product.h"
#include "RenderError.h"

#include <juce_events/juce_events.h>

#include <ebur128.h>

#include <algorithm>
#include <iostream>
#include <memory>

// Prints, for every factory preset, its values, how much louder or quieter than the dry input it
// makes each of the three phrases (EBU R128 integrated loudness, in LU) and its highest peak, as
// a Markdown table ordered from the loudest preset to the quietest. With --write-phrases FOLDER it
// also writes the three dry phrases there (guitar.wav, bass.wav, drums.wav), to audition presets on.
namespace pedal
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double ringOutSeconds = 2.0;
constexpr std::size_t phraseCount = 3; // guitar, bass, drums

struct Phrase
{
    const char* name;
    juce::AudioBuffer<float> audio;   // stereo: the mono phrase on both sides, as on a stereo track
};

// Takes channel 0 alone; further channels of the source would be ignored.
juce::AudioBuffer<float> onBothSides (const juce::AudioBuffer<float>& mono)
{
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    return stereo;
}

double integratedLoudness (const juce::AudioBuffer<float>& stereo)
{
    // ebur128_destroy wants the address of the pointer, so the deleter wraps it in a lambda. The
    // meter is set up for two channels, which is why callers must pass a stereo buffer.
    const std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> meter (
        ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I), [] (ebur128_state* state) { ebur128_destroy (&state); });

    // libebur128 reads the channels alternately: left of frame 3 goes to index 6, right of frame 3
    // to index 7.
    std::vector<float> interleaved ((size_t) stereo.getNumSamples() * 2);
    for (int i = 0; i < stereo.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            interleaved[(size_t) (2 * i + channel)] = stereo.getSample (channel, i);

    // The length is counted in frames, not in single floats, so it is half the size of
    // `interleaved`.
    ebur128_add_frames_float (meter.get(), interleaved.data(), (size_t) stereo.getNumSamples());
    double loudness = 0.0;
    ebur128_loudness_global (meter.get(), &loudness);
    return loudness;
}

// A preset's loudness against the dry input for each phrase, in LU, and its highest peak.
struct Row
{
    // Points at the preset without copying it, so the preset must outlive the row.
    const PresetSpec* preset;
    // Indexed like the phrases array: guitar, bass, drums. The table's headings rely on this
    // order.
    double changes[phraseCount];
    // A linear gain, not decibels; printTable() converts it.
    float peak;
};

juce::String formatChange (double change)
{
    return (change >= 0.0 ? "+" : "") + juce::String (change, 1);
}

struct Options
{
    // An empty File means that the option was not given.
    juce::File bundle, phraseFolder;
};

Options parseOptions (int argc, char* argv[])
{
    const auto usage = [&] { return RenderError (ExitCode::usage, "usage: " + juce::String (argv[0]) + " [--plugin PATH] [--write-phrases FOLDER]"); };
    // Each option takes exactly one value, so the arguments after the program name must come in
    // pairs. No arguments at all is valid and leaves both files empty.
    if ((argc - 1) % 2 != 0)
        throw usage();

    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        // A relative path is resolved against the working directory; an absolute one is used as it
        // stands.
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i + 1]));
        if (option == "--plugin")
            options.bundle = path;
        else if (option == "--write-phrases")
            options.phraseFolder = path;
        else
            throw usage();
    }
    return options;
}

void writePhrases (const juce::File& folder, const Phrase (&phrases)[phraseCount])
{
    // Succeeds too when the folder is already there.
    if (! folder.createDirectory())
        throw RenderError (ExitCode::output, "cannot create the folder " + quoted (folder));
    for (const auto& phrase : phrases)
        writeWavFile (folder.getChildFile (juce::String (phrase.name) + ".wav"), phrase.audio, sampleRate, SampleFormat::float32);
}

Row measurePreset (PluginSession& session, const PresetSpec& preset, const Phrase (&phrases)[phraseCount])
{
    // 2 s at 48000 Hz: 96000 samples.
    const auto ringOut = (int) (ringOutSeconds * sampleRate);
    Row row { &preset, {}, 0.0f };
    for (size_t index = 0; index < phraseCount; ++index)
    {
        const auto& phrase = phrases[index];
        // The dry copy gets the same length of silence after it as the render gets for ringing
        // out, so both loudness figures are taken with the same allowance for the tail.
        juce::AudioBuffer<float> dry (2, phrase.audio.getNumSamples() + ringOut);
        dry.clear();
        for (int channel = 0; channel < 2; ++channel)
            dry.copyFrom (channel, 0, phrase.audio, channel, 0, phrase.audio.getNumSamples());

        // Each render starts from rest, as a freshly loaded preset would.
        session.apply (FactoryPresets::settingsOf (preset));
        // The latency goes on to renderInMemory(), so this has to run after the settings are
        // applied and before each render.
        const auto latency = session.prepareAndMeasureLatency (sampleRate, blockSize);
        const auto wet = renderInMemory (session.processor(), phrase.audio, blockSize, latency, ringOut);

        // The difference of two LUFS figures is in LU: -14 wet against -18 dry gives +4, louder
        // than the input.
        row.changes[index] = integratedLoudness (wet) - integratedLoudness (dry);
        // The peak runs across all three phrases, whereas the loudness change is kept for each.
        row.peak = std::max (row.peak, wet.getMagnitude (0, wet.getNumSamples()));
    }
    return row;
}

// A column for every control but the footswitch, which every preset leaves on.
void printTable (const std::vector<Row>& rows)
{
    // The heading, the separator line and the preset rows each loop over these parameters. They
    // must agree on which ones get a cell, or the Markdown columns shift.
    const auto& parameters = product().parameters;
    std::cout << "| Preset | Category |";
    for (const auto& spec : parameters)
        if (! spec.isToggle)
            std::cout << " " << spec.name << " |";
    std::cout << " Guitar | Bass | Drums | Peak | Listen for |\n|---|---|";
    for (const auto& spec : parameters)
        if (! spec.isToggle)
            std::cout << "---|";
    std::cout << "---|---|---|---|---|\n";

    for (const auto& row : rows)
    {
        const auto& preset = *row.preset;
        std::cout << "| " << preset.name << " | " << preset.category << " |";
        for (size_t index = 0; index < parameters.size(); ++index)
        {
            const auto& spec = parameters[index];
            // Values are matched to parameters by index alone, so a preset must list them in the
            // order of the product's parameters.
            const auto value = preset.values[index];
            // For a stepped parameter the value is a position number: 2.0 prints the third name.
            if (! spec.choices.isEmpty())
                std::cout << " " << spec.choices[juce::roundToInt (value)] << " |";
            else if (! spec.isToggle)
                std::cout << " " << juce::String (value) << " |";
        }
        // A peak of 1.0 prints as 0.0 dBFS and 0.5 as -6.0 dBFS.
        std::cout << " " << formatChange (row.changes[0]) << " | " << formatChange (row.changes[1]) << " | "
                  << formatChange (row.changes[2]) << " | "
                  << juce::String (juce::Decibels::gainToDecibels (row.peak), 1) << " dBFS | " << preset.listenFor << " |\n";
    }
}
} // namespace

int reportPresets (int argc, char* argv[])
{
    // Stands outside the try block so that it outlives the session, including when an exception
    // unwinds it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        const auto options = parseOptions (argc, argv);
        PluginSession session (PluginSession::resolveBundle (options.bundle));

        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        // The layout has to be chosen while the plug-in is not prepared; measurePreset() prepares
        // it later.
        session.processor().setBusesLayout (stereo);

        const Phrase phrases[phraseCount] { { "guitar", onBothSides (synthesiseDemoPhrase (sampleRate)) },
                                 { "bass", onBothSides (synthesiseBassPhrase (sampleRate)) },
                                 { "drums", onBothSides (synthesiseDrumLoop (sampleRate)) } };
        if (options.phraseFolder != juce::File())
            writePhrases (options.phraseFolder, phrases);

        std::vector<Row> rows;
        for (const auto& preset : product().factoryPresets)
            rows.push_back (measurePreset (session, preset, phrases));

        // Ordering by the sum gives the same order as the average of the three phrases: +3, +1 and
        // +2 (6) come before +1, +1 and +1 (3).
        std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b)
                   { return a.changes[0] + a.changes[1] + a.changes[2] > b.changes[0] + b.changes[1] + b.changes[2]; });
        printTable (rows);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << argv[0] << ": " << error.what() << std::endl;
        return 1;
    }
}
} // namespace pedal

int main (int argc, char* argv[])
{
    return pedal::reportPresets (argc, argv);
}
