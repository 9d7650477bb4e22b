#pragma once

#include "../common/AudioFiles.h"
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
