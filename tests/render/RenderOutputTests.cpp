/*
 * Renders generated signals through the tool and checks the files and summary lines it produces.
 * One table holds settings that must return the input unchanged, another the length, channels and
 * sample format of ordinary renders; single tests cover latency, tail, quiet mode and the version
 * line. Exact comparisons use 32-bit float output, so a difference comes from the rendering and
 * not from rounding on writing. Several tests read figures out of the summary line, so a change in
 * its wording breaks them.
 */
#include "RenderTestSupport.h"

#include <vector>

namespace
{
constexpr double outputTestRate = 44100.0;
// About 1.3 s at the rate above. In blocks of 512 it makes 111 whole blocks and 499 samples over,
// in blocks of 16 it makes 3583 and 3 over.
constexpr int outputTestLength = 57331; // not a whole number of blocks of any size the tests use

juce::StringArray renderArguments (const juce::File& input, const juce::File& output, const std::vector<const char*>& options)
{
    juce::StringArray arguments { input.getFullPathName(), output.getFullPathName() };
    for (const auto* option : options)
        arguments.add (option);
    return arguments;
}

// Settings under which the plug-in must hand back its input sample for sample, whatever the
// effect sounds like: the footswitch off, or the mix fully dry with the latency compensated.
struct UnchangedCase
{
    const char* name;
    int numChannels;
    const char* inputName;
    int inputBits;
    std::vector<const char*> options;
};

void PrintTo (const UnchangedCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}


// Adds nothing of its own; it gives the table below a suite name and a parameter type.
class RenderUnchanged : public testing::TestWithParam<UnchangedCase>
{
};

TEST_P (RenderUnchanged, ReproducesTheInputExactly)
{
    const auto& setting = GetParam();
    const ScratchFolder folder;
    // The name is stored as UTF-8 bytes and must be decoded as such, because juce::String's plain
    // constructor from a char pointer expects ASCII.
    const auto input = folder.file (juce::String::fromUTF8 (setting.inputName));
    writeAudioFile (input, makeTestSignal (setting.numChannels, outputTestLength, outputTestRate), outputTestRate, setting.inputBits);
    // The reference is read back from the file, not taken from the generator: writing at 16 or 24
    // bits has already rounded the signal, and the tool sees only the rounded one.
    const auto source = readAudioFile (input);

    auto options = setting.options;
    // A 32-bit float holds every 24-bit sample value exactly, so the chosen output format cannot
    // cause a difference.
    options.insert (options.end(), { "--bits", "32f" });
    const auto run = runTool (renderArguments (input, folder.file ("out.wav"), options));
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");

    const auto rendered = readAudioFile (folder.file ("out.wav"));
    EXPECT_EQ (rendered.sampleRate, outputTestRate);
    ASSERT_EQ (rendered.samples.getNumChannels(), setting.numChannels);
    // Exactly the input's length: with the effect off or fully dry nothing rings on, and the
    // compensated latency must not lengthen the file.
    ASSERT_EQ (rendered.samples.getNumSamples(), outputTestLength);
    EXPECT_EQ (firstDifference (source.samples, rendered.samples), -1);
}

// Most entries also set an audible mode, field or resonance, or an unusual block size, so an
// effect that leaks through, or a fault at a block boundary, would show as a difference.
INSTANTIATE_TEST_SUITE_P (
    EndToEnd, RenderUnchanged,
    testing::Values (UnchangedCase { "ActiveOffStereoWav", 2, "in.wav", 24, { "--active", "off", "--mode", "wardenclyffe", "--field", "0.9" } },
                     UnchangedCase { "ActiveOffMonoFlacSmallBlocks", 1, "in.flac", 24, { "--active", "0", "--block", "100" } },
                     UnchangedCase { "MixZeroStereoAiff", 2, "in.aif", 16, { "--mix", "0", "--mode", "Tower", "--resonance", "0.9" } },
                     UnchangedCase { "MixZeroMonoWavOddBlocks", 1, "in.wav", 24, { "--mix", "0", "--block", "333" } },
                     // The latency spans several blocks, so the compensation drops whole blocks.
                     UnchangedCase { "MixZeroStereoBlocksShorterThanTheLatency", 2, "in.wav", 24, { "--mix", "0", "--block", "16" } },
                     UnchangedCase { "ActiveOffNonAsciiFileName", 1, "gitarre-\xc3\xbc.wav", 24, { "--active", "off" } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The shape of the output follows the input and the options, whatever the effect does to it.
struct ShapeCase
{
    const char* name;
    int inputChannels;
    std::vector<const char*> options;
    int outputChannels;
    unsigned int bitsPerSample;
    bool floatingPoint;
};

void PrintTo (const ShapeCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}


class RenderShape : public testing::TestWithParam<ShapeCase>
{
};

TEST_P (RenderShape, KeepsLengthRateAndChannelsAndWritesTheChosenFormat)
{
    const auto& shape = GetParam();
    const ScratchFolder folder;
    const auto input = folder.file ("in.wav");
    writeAudioFile (input, makeTestSignal (shape.inputChannels, outputTestLength, outputTestRate), outputTestRate, 24);

    const auto run = runTool (renderArguments (input, folder.file ("out.wav"), shape.options));
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");

    // Not on a terminal: no progress bar, only the summary.
    ASSERT_EQ (run.lines.size(), 1) << run.lines.joinIntoString ("\n");
    EXPECT_TRUE (run.lines[0].startsWith ("out.wav: ")) << run.lines[0];
    EXPECT_TRUE (run.lines[0].contains ("x real time")) << run.lines[0];
    EXPECT_TRUE (run.lines[0].contains ("peak ")) << run.lines[0];

    const auto rendered = readAudioFile (folder.file ("out.wav"));
    EXPECT_EQ (rendered.sampleRate, outputTestRate);
    EXPECT_EQ (rendered.samples.getNumChannels(), shape.outputChannels);
    // Only a lower limit, since the length of the tail depends on the effect; RenderTail checks it
    // closely.
    EXPECT_GE (rendered.samples.getNumSamples(), outputTestLength) << "the input and the effect's tail";
    EXPECT_EQ (rendered.bitsPerSample, shape.bitsPerSample);
    EXPECT_EQ (rendered.floatingPoint, shape.floatingPoint);
    // Also shows that no temporary file stays behind.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "in.wav", "out.wav" }));
}

INSTANTIATE_TEST_SUITE_P (
    EndToEnd, RenderShape,
    testing::Values (ShapeCase { "MonoDefaultFormat", 1, {}, 1, 24, false },
                     ShapeCase { "Stereo16Bit", 2, { "--bits", "16", "--mode", "2" }, 2, 16, false },
                     ShapeCase { "StereoFloatUncompensated", 2, { "--bits=32f", "--no-latency-compensation" }, 2, 32, true },
                     ShapeCase { "MonoWidenedToStereo", 1, { "--stereo", "--mode", "tower" }, 2, 24, false }),
    [] (const auto& info) { return std::string (info.param.name); });

// Uncompensated, the input comes out delayed, and the tail holds what the delay still held at its end.
TEST (RenderLatency, UncompensatedOutputIsTheInputDelayedByTheReportedLatency)
{
    const ScratchFolder folder;
    const auto input = folder.file ("in.wav");
    writeAudioFile (input, makeTestSignal (2, outputTestLength, outputTestRate), outputTestRate, 24);
    const auto source = readAudioFile (input);

    const auto run = runTool (renderArguments (input, folder.file ("out.wav"), { "--mix", "0", "--bits", "32f", "--no-latency-compensation" }));
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    ASSERT_EQ (run.lines.size(), 1);

    // getIntValue stops at the first character that is not a digit and gives 0 if there is none.
    // The next two checks therefore confirm the full wording and rule out 0, so a changed summary
    // cannot pass unnoticed.
    const auto latency = run.lines[0].fromFirstOccurrenceOf ("latency ", false, false).getIntValue();
    ASSERT_TRUE (run.lines[0].contains ("latency " + juce::String (latency) + " samples kept")) << run.lines[0];
    ASSERT_GT (latency, 0);

    const auto rendered = readAudioFile (folder.file ("out.wav"));
    // With a dry mix there is no ring, so the tail is just the delayed end of the input.
    ASSERT_EQ (rendered.samples.getNumSamples(), outputTestLength + latency);
    EXPECT_EQ (rendered.samples.getMagnitude (0, latency), 0.0f);
    // The latency is passed as a shift: sample 0 of the source is compared with the rendered
    // sample at index latency.
    EXPECT_EQ (firstDifference (source.samples, rendered.samples, latency), -1);
}

// The effect rings on after the input ends, and the render keeps it: the file is the input's
// render followed by the ring, down to its last sample above -90 dBFS, and the summary says so.
TEST (RenderTail, KeepsTheRingUnlessToldNotTo)
{
    const ScratchFolder folder;
    const auto input = folder.file ("in.wav");
    writeAudioFile (input, makeTestSignal (2, outputTestLength, outputTestRate), outputTestRate, 24);
    // Field and mix at their top, so the output is all effect and the ring is long enough to
    // measure.
    const std::vector<const char*> ringing { "--mode", "wardenclyffe", "--field", "1", "--mix", "1", "--bits", "32f" };

    auto withTail = renderArguments (input, folder.file ("tail.wav"), ringing);
    const auto run = runTool (withTail);
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    auto withoutTail = renderArguments (input, folder.file ("cut.wav"), ringing);
    withoutTail.add ("--no-tail");
    const auto cutRun = runTool (withoutTail);
    ASSERT_EQ (cutRun.exitCode, 0) << cutRun.lines.joinIntoString ("\n");

    const auto tail = readAudioFile (folder.file ("tail.wav")).samples;
    const auto cut = readAudioFile (folder.file ("cut.wav")).samples;
    ASSERT_EQ (cut.getNumSamples(), outputTestLength);
    EXPECT_TRUE (cutRun.lines[0].contains ("no tail")) << cutRun.lines[0];

    const auto tailLength = tail.getNumSamples() - outputTestLength;
    // 0.2 s is 8820 samples here and the upper limit of 4 s is 176400, which catches a render that
    // never stops at the threshold.
    ASSERT_GT (tailLength, (int) (0.2 * outputTestRate)) << "the Schumann resonators ring for well over a second";
    EXPECT_LT (tailLength, (int) (4.0 * outputTestRate));
    // The summary gives the tail in seconds with two decimals: 66150 extra samples would read
    // "tail 1.50 s".
    EXPECT_TRUE (run.lines[0].contains ("tail " + juce::String ((double) tailLength / outputTestRate, 2) + " s")) << run.lines[0];

    // The comparison covers the shorter file, so the longer one must begin with the very same
    // samples.
    EXPECT_EQ (firstDifference (cut, tail), -1) << "the tail only adds to the end";
    // A gain of about 0.0000316. The last sample must exceed it in at least one channel; silence
    // kept beyond the ring would fail here.
    const auto floor = juce::Decibels::decibelsToGain (-90.0f);
    const auto last = tail.getNumSamples() - 1;
    EXPECT_GT (std::max (std::abs (tail.getSample (0, last)), std::abs (tail.getSample (1, last))), floor);
}

TEST (RenderQuiet, PrintsNothingAndStillRenders)
{
    const ScratchFolder folder;
    writeAudioFile (folder.file ("in.wav"), makeTestSignal (1, outputTestLength, outputTestRate), outputTestRate, 24);

    const auto run = runTool (renderArguments (folder.file ("in.wav"), folder.file ("out.wav"), { "--quiet" }));
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.lines.isEmpty()) << run.lines.joinIntoString ("\n");
    EXPECT_GE (readAudioFile (folder.file ("out.wav")).samples.getNumSamples(), outputTestLength);
}

// help2man reads the manual page's title from the first word and its version from the last.
TEST (RenderVersion, OneLineWithTheCommandTheProductAndItsVersion)
{
    const auto run = runTool ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.lines, juce::StringArray { "vornhale-render (Vornhale) 0.3.0" });
}
} // namespace
