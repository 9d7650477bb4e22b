/*
 * Checks a command-line tool's preset handling from outside, running it as a child process and
 * comparing the files it leaves behind. The fixture writes a short input file into a scratch
 * folder; each test then renders it several times with different options. A preset has to be saved
 * by one render before a later one can load it, so the order of the calls matters. Results are
 * judged by decoded samples and by the presets' raw bytes.
 */
#include "RenderTestSupport.h"

namespace
{
constexpr double presetTestRate = 48000.0;
constexpr int presetTestLength = 24000;

class RenderPreset : public testing::Test
{
protected:
    void SetUp() override
    {
        writeAudioFile (input(), makeTestSignal (2, presetTestLength, presetTestRate), presetTestRate, 24);
    }

    juce::File input() const { return folder.file ("in.wav"); }

    // Renders the input into `outputName` as 32-bit float, so that no rounding hides a difference.
    DecodedAudio render (const juce::String& outputName, const juce::StringArray& options) const
    {
        juce::StringArray arguments { input().getFullPathName(), folder.file (outputName).getFullPathName(), "--bits", "32f" };
        arguments.addArray (options);
        const auto run = runTool (arguments);
        // EXPECT rather than ASSERT, since ASSERT returns void and cannot be used in a function
        // that returns a value.
        EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
        return readAudioFile (folder.file (outputName));
    }

    juce::String path (const juce::String& name) const { return folder.file (name).getFullPathName(); }

    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (folder.file (name).loadFileAsData (bytes)) << name;
        return bytes;
    }

    ScratchFolder folder;
};

TEST_F (RenderPreset, RestoresTheSavedSettingsAndTheirRender)
{
    const auto saved = render ("saved.wav", { "--field", "0.27", "--arc", "0.81", "--frequency", "0.33", "--resonance", "0.71",
                                              "--mix", "0.64", "--mode", "wardenclyffe", "--save-preset", path ("chosen.vstpreset") });
    const auto restored = render ("restored.wav", { "--preset", path ("chosen.vstpreset"), "--save-preset", path ("again.vstpreset") });
    render ("default.wav", { "--save-preset", path ("default.vstpreset") });

    // A fatal check, because firstDifference loops over the first buffer's length and would read
    // past the end of a shorter second one.
    ASSERT_EQ (restored.samples.getNumSamples(), saved.samples.getNumSamples());
    EXPECT_EQ (firstDifference (saved.samples, restored.samples), -1);

    // Loading a preset and saving it again gives the same bytes, which differ from the defaults'.
    EXPECT_FALSE (bytesOf ("chosen.vstpreset").isEmpty());
    EXPECT_EQ (bytesOf ("chosen.vstpreset"), bytesOf ("again.vstpreset"));
    EXPECT_NE (bytesOf ("chosen.vstpreset"), bytesOf ("default.vstpreset"));
}

TEST_F (RenderPreset, AppliesTheFootswitchItStores)
{
    render ("saving.wav", { "--active", "off", "--mix", "0.9", "--save-preset", path ("off.vstpreset") });
    const auto restored = render ("restored.wav", { "--preset", path ("off.vstpreset") });

    // Float holds 24-bit samples exactly, so a bypassed render must equal the input bit for bit,
    // with no latency offset.
    EXPECT_EQ (firstDifference (readAudioFile (input()).samples, restored.samples), -1);
}

TEST_F (RenderPreset, ParameterOptionsOverrideThePreset)
{
    render ("saving.wav", { "--active", "off", "--save-preset", path ("off.vstpreset") });
    render ("overridden.wav", { "--preset", path ("off.vstpreset"), "--active", "on", "--save-preset", path ("on.vstpreset") });
    render ("default.wav", { "--save-preset", path ("default.vstpreset") });

    // Only the footswitch differed from the defaults in off.vstpreset, so switching it back on
    // must give the default bytes.
    EXPECT_EQ (bytesOf ("on.vstpreset"), bytesOf ("default.vstpreset"));
}
} // namespace
