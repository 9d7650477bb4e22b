#include "RenderTestSupport.h"

#include <array>
#include <cmath>

// vornhale-render --benchmark prints a table of how many times real time the plug-in runs: a row
// per mode, a column per block size, through whichever form the renderer loads. How fast is the
// machine's business and never asserted; every figure must be a measurement: positive and finite.
namespace
{
const std::array<const char*, 3> benchmarkModes { "Coil", "Tower", "Wardenclyffe" };

juce::StringArray wordsOf (const juce::String& line)
{
    auto words = juce::StringArray::fromTokens (line, false);
    words.removeEmptyStrings();
    return words;
}

void expectABenchmarkTable (const ToolRun& run, const juce::String& formatName)
{
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");

    const auto& lines = run.lines;
    EXPECT_TRUE (lines[0].startsWith ("Vornhale")) << lines[0];
    EXPECT_TRUE (lines[0].contains (", " + formatName + " /")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("at 48000 Hz in stereo")) << lines[1];

    int headingIndex = -1;
    for (int index = 0; index < lines.size() && headingIndex < 0; ++index)
        if (wordsOf (lines[index]) == juce::StringArray { "Mode", "64", "samples", "128", "samples" })
            headingIndex = index;
    ASSERT_GE (headingIndex, 0) << lines.joinIntoString ("\n");
    ASSERT_EQ (lines.size(), headingIndex + 1 + (int) benchmarkModes.size() + 1) << lines.joinIntoString ("\n");

    for (size_t mode = 0; mode < benchmarkModes.size(); ++mode)
    {
        const auto row = wordsOf (lines[headingIndex + 1 + (int) mode]);
        ASSERT_EQ (row.size(), 3) << lines[headingIndex + 1 + (int) mode];
        EXPECT_EQ (row[0], benchmarkModes[mode]);

        for (const auto& figure : { row[1], row[2] })
        {
            EXPECT_TRUE (figure.containsOnly ("0123456789.") && figure.containsChar ('.')) << row[0] << ": " << figure;
            EXPECT_TRUE (std::isfinite (figure.getDoubleValue()) && figure.getDoubleValue() > 0.0) << row[0] << ": " << figure;
        }
    }

    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("A figure of N: one core runs about N instances")) << lines[lines.size() - 1];
}

TEST (RenderBenchmark, TimesEachModeInBothBlockSizesThroughTheVst3)
{
    expectABenchmarkTable (runTool ({ "--benchmark" }), "VST3");
}

// Quiet leaves out only the progress bar, which a pipe never shows anyway: the table is the output.
TEST (RenderBenchmark, QuietStillPrintsTheTable)
{
    expectABenchmarkTable (runTool ({ "--benchmark", "--quiet" }), "VST3");
}

#ifdef VORNHALE_BUILT_LV2
TEST (RenderBenchmark, TimesTheLv2WhenGivenIt)
{
    expectABenchmarkTable (runTool ({ "--benchmark", "--plugin", VORNHALE_BUILT_LV2 }), "LV2");
}
#endif
} // namespace
