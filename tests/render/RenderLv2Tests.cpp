/*
 * Built only where VORNHALE_BUILT_LV2 gives the path of an LV2 bundle. The first test renders one
 * input through that bundle and through the default plug-in with the same settings, and compares
 * the two files. The second breaks copies of the bundle in two ways and expects one line of error
 * and no output file.
 */
#include "RenderTestSupport.h"

// vornhale-render takes the LV2 plug-in as well as the VST3: the same input and settings give the
// same output, sample for sample, and a damaged bundle is refused with the reason. (LV2 has no
// way to tell a host of a tail, so the comparison leaves the tail out.)
#ifdef VORNHALE_BUILT_LV2
namespace
{
constexpr double lv2TestRate = 44100.0;

TEST (RenderLv2, SoundsLikeTheVst3SampleForSample)
{
    const ScratchFolder folder;
    writeAudioFile (folder.file ("in.wav"), makeTestSignal (2, 30000, lv2TestRate), lv2TestRate, 24);

    // 30000 samples make 468 blocks of 64 with 48 left over, but exactly 30 blocks of 1000, so the
    // comparison covers a partial last block as well as none.
    for (const auto* block : { "64", "1000" })
    {
        SCOPED_TRACE (block);
        // 32-bit float output keeps small differences that rounding to integers could hide.
        // --force is needed because the second pass writes over the files of the first.
        const juce::StringArray settings { "--mode", "wardenclyffe", "--field", "0.8", "--arc", "0.7", "--bits", "32f", "--block", block, "--force", "--no-tail" };
        auto viaLv2 = juce::StringArray { folder.file ("in.wav").getFullPathName(), folder.file ("lv2.wav").getFullPathName(),
                                          "--plugin", VORNHALE_BUILT_LV2 };
        viaLv2.addArray (settings);
        // Without --plugin the tool loads its default, the VST3.
        auto viaVst3 = juce::StringArray { folder.file ("in.wav").getFullPathName(), folder.file ("vst3.wav").getFullPathName() };
        viaVst3.addArray (settings);

        const auto lv2Run = runTool (viaLv2);
        ASSERT_EQ (lv2Run.exitCode, 0) << lv2Run.lines.joinIntoString ("\n");
        ASSERT_EQ (lv2Run.lines.size(), 1) << lv2Run.lines.joinIntoString ("\n");
        ASSERT_EQ (runTool (viaVst3).exitCode, 0);

        const auto lv2 = readAudioFile (folder.file ("lv2.wav")).samples;
        const auto vst3 = readAudioFile (folder.file ("vst3.wav")).samples;
        ASSERT_EQ (lv2.getNumSamples(), vst3.getNumSamples());
        EXPECT_EQ (firstDifference (vst3, lv2), -1);
    }
}

TEST (RenderLv2, ADamagedBundleIsRefusedWithItsReason)
{
    const ScratchFolder folder;
    writeAudioFile (folder.file ("in.wav"), makeTestSignal (2, 4800, lv2TestRate), lv2TestRate, 24);

    // Works on copies, so the built bundle stays intact for the other tests.
    const auto damagedCopy = [&] (const juce::String& name)
    {
        const auto copy = folder.file (name + ".lv2");
        EXPECT_TRUE (juce::File (VORNHALE_BUILT_LV2).copyDirectoryTo (copy));
        return copy;
    };

    const auto withoutDescription = damagedCopy ("NoDescription");
    // The library is still whole here, so the refusal can only come from the missing description.
    withoutDescription.getChildFile ("dsp.ttl").deleteFile();
    const auto withoutLibrary = damagedCopy ("NoLibrary");
    // The text is 20 bytes long, less than an ELF header, so the system's loader reports "file too
    // short", the reason expected below.
    for (const auto& library : withoutLibrary.findChildFiles (juce::File::findFiles, false, "*.so"))
        library.replaceWithText ("not a shared library");

    for (const auto& bundle : { withoutDescription, withoutLibrary })
    {
        SCOPED_TRACE (bundle.getFileName());
        const auto run = runTool ({ folder.file ("in.wav").getFullPathName(), folder.file ("out.wav").getFullPathName(),
                                    "--plugin", bundle.getFullPathName() });
        EXPECT_EQ (run.exitCode, 4);
        ASSERT_EQ (run.lines.size(), 1) << run.lines.joinIntoString ("\n");
        EXPECT_TRUE (run.lines[0].contains ("cannot load the plug-in")) << run.lines[0];
        EXPECT_TRUE (run.lines[0].contains (bundle == withoutLibrary ? "file too short" : "dsp.ttl' is missing")) << run.lines[0];
        EXPECT_FALSE (folder.file ("out.wav").exists());
    }
}
} // namespace
#endif
