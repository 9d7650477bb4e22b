/*
 * Tests three building blocks of the renderer directly, without starting the tool: the
 * spectrogram, the synthesised demo phrase and the command-line parser. Expected values come from
 * theory or from the notes' nominal pitches, not from stored output. pitchOf measures the phrase
 * independently of the code that makes it.
 */
#include "CommandLine.h"
#include "DemoPhrase.h"
#include "Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pedal;

namespace
{
TEST (Spectrogram, PutsASineInItsBinAtFullScaleLevel)
{
    constexpr double sampleRate = 48000.0;
    constexpr int fftOrder = 10;
    constexpr int hop = 512;
    const auto binHz = sampleRate / (1 << fftOrder);
    // A whole number of bins, 20 * 46.875 = 937.5 Hz, so the window spreads the sine only into the
    // neighbouring bins and bin 40 stays practically empty.
    const auto frequency = 20.0 * binHz;

    std::vector<float> sine (8192);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) std::sin (2.0 * std::numbers::pi * frequency * (double) i / sampleRate);

    const auto spectrogram = computeSpectrogram ({ sine.data() }, (int) sine.size(), sampleRate, fftOrder, hop);
    EXPECT_EQ (spectrogram.numBins, 512);
    EXPECT_DOUBLE_EQ (spectrogram.binHz, binHz);
    // One frame per hop, 8192 / 512, which is one more than the 15 whose full 1024 samples would
    // fit into the signal.
    EXPECT_EQ (spectrogram.numFrames, 16);

    // A frame well inside the signal: a unit sine under a Hann window of N samples has the
    // amplitude N/4 in its bin, so the power there is (N/4)^2.
    const auto frame = 8;
    // 1024 / 4 is 256, or about 48.16 dB.
    const auto expectedDecibels = 20.0 * std::log10 ((1 << fftOrder) / 4.0);
    EXPECT_NEAR (spectrogram.at (frame, 20), expectedDecibels, 0.01);
    EXPECT_LT (spectrogram.at (frame, 40), expectedDecibels - 100.0);
}

// The pitch of a stretch of the phrase by autocorrelation, refined between lags by a parabola.
double pitchOf (const float* samples, int numSamples, double sampleRate, double lowestHz, double highestHz)
{
    const auto correlation = [&] (int lag)
    {
        double sum = 0.0;
        for (int i = 0; i + lag < numSamples; ++i)
            sum += (double) samples[i] * samples[i + lag];
        return sum;
    };

    // The highest pitch gives the shortest lag. For 164.81 Hz at 48000 Hz the callers' limits give
    // lags 232 to 364 around a true period of 291.2.
    auto bestLag = (int) (sampleRate / highestHz);
    for (auto lag = bestLag; lag <= (int) (sampleRate / lowestHz); ++lag)
        if (correlation (lag) > correlation (bestLag))
            bestLag = lag;

    // The vertex of the parabola through the three points lies within half a lag of the best one:
    // 8, 10 and 9 give an offset of 1/6 towards the larger neighbour. Whole lags are too coarse
    // here: 293.66 Hz has a period of 163.45 samples at 48000 Hz, and 163 would read 0.28 % sharp.
    // The stretch must hold sound, as three equal values make the divisor zero.
    const auto before = correlation (bestLag - 1);
    const auto at = correlation (bestLag);
    const auto after = correlation (bestLag + 1);
    const auto offset = 0.5 * (before - after) / (before - 2.0 * at + after);
    return sampleRate / (bestLag + offset);
}

TEST (DemoPhrase, IsTheSameEveryTimeAtMinusSixDecibelsPeak)
{
    const auto first = synthesiseDemoPhrase (48000.0);
    const auto second = synthesiseDemoPhrase (48000.0);

    ASSERT_EQ (first.getNumChannels(), 1);
    EXPECT_EQ (first.getNumSamples(), 7 * 48000);
    // 0.5 is -6.02 dB.
    EXPECT_NEAR (first.getMagnitude (0, 0, first.getNumSamples()), 0.5f, 1.0e-6f);

    for (int i = 0; i < first.getNumSamples(); ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i)) << "sample " << i;
}

TEST (DemoPhrase, PlaysItsNotesInTune)
{
    // Each single note alone, after its pick attack and before the next note: E3, G3, A3, B3, D4.
    struct Stretch { double startSeconds; double frequency; };
    const Stretch stretches[] { { 0.05, 164.81 }, { 0.40, 196.00 }, { 0.75, 220.00 }, { 1.10, 246.94 }, { 1.65, 293.66 } };

    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        const auto phrase = synthesiseDemoPhrase (sampleRate);

        for (const auto& stretch : stretches)
        {
            const auto start = (int) (stretch.startSeconds * sampleRate);
            // The limits span a ratio of about 1.56, less than an octave, so the search cannot
            // settle on double or half the period.
            const auto measured = pitchOf (phrase.getReadPointer (0, start), (int) (0.25 * sampleRate), sampleRate,
                                           stretch.frequency * 0.8, stretch.frequency * 1.25);
            // 0.1 % is less than two hundredths of a semitone.
            EXPECT_NEAR (measured / stretch.frequency, 1.0, 0.001) << stretch.frequency << " Hz at " << sampleRate;
        }
    }
}

// Valid command lines; the invalid ones are covered by the end-to-end error tests.
TEST (CommandLine, ReadsOptionsAnywhereAroundTheFileNames)
{
    // Mixes "--name=value" with "--name value" and puts options before, between and after the
    // files; the first bare name is the input, the second the output.
    const auto parsed = parseCommandLine ({ "--bits=32f", "in.wav", "--mode", "tower", "out.wav", "--block", "128", "--quiet",
                                            "--no-latency-compensation", "--stereo", "--field=0.25" });

    EXPECT_EQ (parsed.command, Command::render);
    const auto& options = parsed.options;
    EXPECT_EQ (options.input, juce::File::getCurrentWorkingDirectory().getChildFile ("in.wav"));
    EXPECT_EQ (options.output, juce::File::getCurrentWorkingDirectory().getChildFile ("out.wav"));
    EXPECT_EQ (options.sampleFormat, SampleFormat::float32);
    EXPECT_EQ (options.blockSize, 128);
    EXPECT_TRUE (options.quiet);
    EXPECT_TRUE (options.widenToStereo);
    EXPECT_FALSE (options.compensateLatency);
    EXPECT_FALSE (options.force);

    // Parameters keep the order of the command line, with the dashes removed and the values still
    // as text.
    ASSERT_EQ (options.parameters.size(), 2u);
    EXPECT_EQ (options.parameters[0].id, "mode");
    EXPECT_EQ (options.parameters[0].value, "tower");
    EXPECT_EQ (options.parameters[1].id, "field");
    EXPECT_EQ (options.parameters[1].value, "0.25");
}

TEST (CommandLine, DefaultsToA24BitCompensatedRenderWithTheDefaultPlugin)
{
    const auto options = parseCommandLine ({ "/a/in.flac", "/b/out.wav" }).options;

    EXPECT_EQ (options.sampleFormat, SampleFormat::int24);
    EXPECT_EQ (options.blockSize, 512);
    EXPECT_TRUE (options.compensateLatency);
    // An empty juce::File stands for an option that was not given.
    EXPECT_EQ (options.plugin, juce::File());
    EXPECT_EQ (options.preset, juce::File());
    EXPECT_EQ (options.savePreset, juce::File());
    EXPECT_TRUE (options.parameters.empty());
}
} // namespace
