/*
 * Runs the command-line tool once per table entry, each time against a freshly filled folder, and
 * checks the exit status, the single message line and the folder's contents afterwards. SetUp
 * writes the good, odd and broken files that the entries refer to, the test body turns each entry
 * into real arguments, and the table at the end supplies the entries. A new case needs only a new
 * entry, plus a file in SetUp if it refers to one that is not there yet.
 */
#include "RenderTestSupport.h"
#include "pedal/plugin/Vst3BundleLayout.h"

#include <vector>

namespace
{
constexpr double errorTestRate = 48000.0;

// Each case runs the tool in a folder holding the files below; "{}" in an argument stands for
// that folder. The tool must fail with its status and a one-line message, and leave the folder
// exactly as it was.
struct ErrorCase
{
    const char* name;
    std::vector<const char*> arguments;
    // A part of the expected line, not the whole of it, so paths and system texts around it may
    // vary.
    const char* message;
    // In the table, 2 stands for a command line that makes no sense, 3 for an input or preset that
    // cannot be read, 4 for a plug-in that does not load and 5 for an output that may not be
    // written.
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo (const ErrorCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}


class RenderErrors : public testing::TestWithParam<ErrorCase>
{
protected:
    void SetUp() override
    {
        writeAudioFile (folder.file ("in.wav"), makeTestSignal (2, 4800, errorTestRate), errorTestRate, 24);
        // The file that the overwrite cases aim at; the test compares its samples before and after
        // the run.
        writeAudioFile (folder.file ("existing.wav"), makeTestSignal (1, 480, errorTestRate), errorTestRate, 16);
        writeAudioFile (folder.file ("surround.wav"), makeTestSignal (3, 480, errorTestRate), errorTestRate, 24);
        folder.file ("text.wav").replaceWithText ("not audio at all");
        folder.file ("text.vstpreset").replaceWithText ("not a preset");
        folder.file ("folder.wav").createDirectory();
        folder.file ("Empty.vst3").createDirectory();
        // The module sits where a VST3 bundle keeps it, so the tool finds it and fails only on
        // loading it. Empty.vst3 covers the earlier failure, where there is no module to find.
        // create() also makes the missing parent folders.
        const auto brokenModule = folder.file (juce::String ("Broken.vst3/Contents/") + pedal::vst3ArchitectureFolder + "/Broken.so");
        brokenModule.create();
        brokenModule.replaceWithText ("not a shared library");
    }

    // GoogleTest builds a new fixture object for each case, so no case sees files left by another.
    ScratchFolder folder;
};

TEST_P (RenderErrors, FailsWithOneClearLineAndLeavesNoOutput)
{
    const auto& failure = GetParam();
    // Taken after SetUp and before the run: a half-written output or a forgotten temporary file
    // would show up as an extra name.
    const auto filesBefore = folder.fileNames();
    // The list of names would not reveal that a file was overwritten, so the samples are compared
    // as well.
    const auto existingBefore = readAudioFile (folder.file ("existing.wav"));

    juce::StringArray arguments;
    // "{}/in.wav" becomes an absolute path, so the result does not depend on the directory the
    // tests run in. Arguments without "{}" pass through unchanged.
    for (const auto* argument : failure.arguments)
        arguments.add (juce::String (argument).replace ("{}", folder.file ("").getFullPathName()));

    const auto run = runTool (arguments);

    EXPECT_EQ (run.exitCode, failure.exitCode);
    // Just one line, so a usage text or a second message after the error fails the test too.
    ASSERT_EQ (run.lines.size(), 1) << run.lines.joinIntoString ("\n");
    EXPECT_TRUE (run.lines[0].startsWith ("vornhale-render: ")) << run.lines[0];
    EXPECT_TRUE (run.lines[0].contains (failure.message)) << run.lines[0];

    EXPECT_EQ (folder.fileNames(), filesBefore);
    EXPECT_EQ (firstDifference (existingBefore.samples, readAudioFile (folder.file ("existing.wav")).samples), -1);
}

// Case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. OutputIsTheInput passes --force on purpose: it lifts the refusal to replace an
// existing file, but not the one to write over the input. Both spellings of an option appear,
// "--mix 1.5" and "--field=loud". A --preset value that looks like a path and is missing gives
// status 3, while a bare unknown name such as "Thunderclap Nine" gives 2.
INSTANTIATE_TEST_SUITE_P (
    EndToEnd, RenderErrors,
    testing::Values (
        ErrorCase { "MissingInput", { "{}/missing.wav", "{}/out.wav" }, "the input '", 3 },
        ErrorCase { "InputIsAFolder", { "{}/folder.wav", "{}/out.wav" }, "is a folder, not an audio file", 3 },
        ErrorCase { "InputIsNotAudio", { "{}/text.wav", "{}/out.wav" }, "is not a WAV, AIFF or FLAC file", 3 },
        ErrorCase { "InputHasThreeChannels", { "{}/surround.wav", "{}/out.wav" }, "has 3 channels; only mono and stereo", 3 },
        ErrorCase { "UnknownParameter", { "{}/in.wav", "{}/out.wav", "--drive", "0.5" },
                    "unknown option or parameter --drive (Vornhale has --field, --arc, --frequency, --resonance, --mix, --mode, --active)", 2 },
        ErrorCase { "KnobAboveItsRange", { "{}/in.wav", "{}/out.wav", "--mix", "1.5" }, "--mix must be a number from 0 to 1, not '1.5'", 2 },
        ErrorCase { "KnobNotANumber", { "{}/in.wav", "{}/out.wav", "--field=loud" }, "--field must be a number from 0 to 1, not 'loud'", 2 },
        ErrorCase { "UnknownMode", { "{}/in.wav", "{}/out.wav", "--mode", "plasma" },
                    "--mode must be Coil, Tower or Wardenclyffe (or 0 to 2), not 'plasma'", 2 },
        ErrorCase { "ModeIndexOutOfRange", { "{}/in.wav", "{}/out.wav", "--mode", "3" }, "(or 0 to 2), not '3'", 2 },
        ErrorCase { "FootswitchNotOnOrOff", { "{}/in.wav", "{}/out.wav", "--active", "maybe" }, "--active must be Off or On (or 0 to 1)", 2 },
        ErrorCase { "UnknownBitDepth", { "{}/in.wav", "{}/out.wav", "--bits", "20" }, "--bits must be 16, 24 or 32f, not '20'", 2 },
        ErrorCase { "BlockOfNoSamples", { "{}/in.wav", "{}/out.wav", "--block", "0" }, "--block must be a whole number from 1 to 65536", 2 },
        ErrorCase { "OptionWithoutValue", { "{}/in.wav", "{}/out.wav", "--block" }, "--block needs a value", 2 },
        ErrorCase { "ParameterWithoutValue", { "{}/in.wav", "{}/out.wav", "--mix" }, "unknown option --mix, or a parameter without its value", 2 },
        ErrorCase { "OneFileName", { "{}/in.wav" }, "expected an INPUT and an OUTPUT file, got 1", 2 },
        ErrorCase { "OutputNotWav", { "{}/in.wav", "{}/out.flac" }, "its name must end in .wav", 2 },
        ErrorCase { "PluginMissing", { "{}/in.wav", "{}/out.wav", "--plugin", "{}/Nowhere.vst3" }, "there is no such bundle", 4 },
        ErrorCase { "PluginNotABundle", { "{}/in.wav", "{}/out.wav", "--plugin", "{}/in.wav" }, "it is not a VST3 or LV2 bundle", 4 },
        ErrorCase { "PluginWithoutModule", { "{}/in.wav", "{}/out.wav", "--plugin", "{}/Empty.vst3" }, "it has no module", 4 },
        ErrorCase { "PluginModuleBroken", { "{}/in.wav", "{}/out.wav", "--plugin", "{}/Broken.vst3" }, "Broken.so: ", 4 },
        ErrorCase { "OutputIsTheInput", { "{}/in.wav", "{}/in.wav", "--force" }, "is the input; choose another name", 5 },
        ErrorCase { "OutputExists", { "{}/in.wav", "{}/existing.wav" }, "already exists; use --force to replace it", 5 },
        ErrorCase { "PresetToSaveExists", { "{}/in.wav", "{}/out.wav", "--save-preset", "{}/existing.wav" }, "already exists; use --force", 5 },
        ErrorCase { "OutputFolderMissing", { "{}/in.wav", "{}/nowhere/out.wav" }, "its folder does not exist", 5 },
        ErrorCase { "PresetMissing", { "{}/in.wav", "{}/out.wav", "--preset", "{}/missing.vstpreset" }, "cannot find the preset", 3 },
        ErrorCase { "DemoWithAParameter", { "--demo", "{}/demo", "--field", "0.5" }, "the demo sets the parameters itself; leave out --field", 2 },
        ErrorCase { "DemoSavingAPreset", { "--demo", "{}/demo", "--save-preset", "{}/existing.wav" },
                    "the demo writes its own files its own way; leave out --save-preset", 2 },
        ErrorCase { "DemoWithAFileName", { "--demo", "{}/demo", "{}/in.wav" }, "unexpected argument '", 2 },
        ErrorCase { "BenchmarkWithAParameter", { "--benchmark", "--mode", "tower" }, "the benchmark sets the parameters itself; leave out --mode", 2 },
        ErrorCase { "BenchmarkWithABlockSize", { "--benchmark", "--block", "256" }, "the benchmark plays its own block sizes; leave out --block", 2 },
        ErrorCase { "BenchmarkWritingFiles", { "--benchmark", "--bits", "16" }, "the benchmark writes no files and plays its own way; leave out --bits", 2 },
        ErrorCase { "BenchmarkWithAFileName", { "--benchmark", "{}/in.wav" }, "unexpected argument '", 2 },
        ErrorCase { "BenchmarkPluginMissing", { "--benchmark", "--plugin", "{}/Nowhere.vst3" }, "there is no such bundle", 4 },
        ErrorCase { "BenchmarkTakesNoValue", { "--benchmark=3" }, "--benchmark takes no value", 2 },
        ErrorCase { "PresetNeitherAFileNorAFactoryPreset", { "{}/in.wav", "{}/out.wav", "--preset", "Thunderclap Nine" },
                    "no preset file or factory preset is called 'Thunderclap Nine'", 2 },
        ErrorCase { "PresetNotAPreset", { "{}/in.wav", "{}/out.wav", "--preset", "{}/text.vstpreset" }, "is not a preset of Vornhale", 3 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
