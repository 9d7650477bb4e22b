#pragma once

#include "../common/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

// A fresh folder under the system's temporary folder, removed with everything in it. The name is
// unique, since ctest runs the tests in parallel processes.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vornhale-render-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Hidden files too, so that a temporary file left behind shows.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (entry.getFileName());

        names.sort (false);
        return names;
    }

private:
    juce::File folder;
};

struct DecodedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
};

// Writes with the format the file's extension names: .wav, .aif or .flac.
inline void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFileName();

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFileName();
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

inline DecodedAudio readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    DecodedAudio decoded;
    if (reader == nullptr)
        return decoded;

    decoded.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&decoded.samples, 0, decoded.samples.getNumSamples(), 0, true, true);
    decoded.sampleRate = reader->sampleRate;
    decoded.bitsPerSample = reader->bitsPerSample;
    decoded.floatingPoint = reader->usesFloatingPointData;
    return decoded;
}

// Index of the first sample that differs between two equally shaped buffers, or -1.
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int offsetInB = 0)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i + offsetInB))
                return i;

    return -1;
}

struct ToolRun
{
    int exitCode = -1;
    juce::StringArray lines; // standard output and standard error together, as a user sees them
};

inline ToolRun runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { VORNHALE_RENDER_TOOL };
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    run.exitCode = (int) process.getExitCode();
    run.lines.addLines (output.trimEnd());
    run.lines.removeEmptyStrings();
    return run;
}
