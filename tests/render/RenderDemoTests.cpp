/*
 * Runs the tool with --demo in a scratch folder and reads back the audio files and the picture it
 * leaves there. The length of the dry phrase is the yardstick for the three rendered files, and
 * its bytes from the first run are kept for comparison with a second run.
 */
#include "RenderTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
TEST (RenderDemo, WritesTheDryPhraseTheThreeModesAndThePicture)
{
    const ScratchFolder folder;
    const auto demo = folder.file ("demo");

    const auto run = runTool ({ "--demo", demo.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.lines.size(), 5) << run.lines.joinIntoString ("\n");

    const auto dry = readAudioFile (demo.getChildFile ("dry.wav"));
    EXPECT_EQ (dry.sampleRate, 48000.0);
    EXPECT_EQ (dry.samples.getNumChannels(), 1);
    EXPECT_GE (dry.samples.getNumSamples(), 3 * 48000);

    for (const auto* name : { "coil.wav", "tower.wav", "wardenclyffe.wav" })
    {
        const auto rendered = readAudioFile (demo.getChildFile (name));
        EXPECT_EQ (rendered.sampleRate, 48000.0) << name;
        EXPECT_EQ (rendered.samples.getNumChannels(), 2) << name;
        // Equal lengths mean that no tail is added here, unlike in a plain render.
        EXPECT_EQ (rendered.samples.getNumSamples(), dry.samples.getNumSamples()) << name;
    }

    const auto picture = juce::ImageFileFormat::loadFrom (demo.getChildFile ("overview.png"));
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (picture.getWidth(), picture.getHeight());

    // Run again over its own files: the dry phrase comes out the same, byte for byte.
    juce::MemoryBlock firstDry;
    ASSERT_TRUE (demo.getChildFile ("dry.wav").loadFileAsData (firstDry));
    // No --force is given: the demo replaces its earlier files without it, while a plain render
    // refuses an existing output.
    ASSERT_EQ (runTool ({ "--demo", demo.getFullPathName(), "--quiet" }).exitCode, 0);

    juce::MemoryBlock secondDry;
    ASSERT_TRUE (demo.getChildFile ("dry.wav").loadFileAsData (secondDry));
    EXPECT_EQ (firstDry, secondDry);
}
} // namespace
