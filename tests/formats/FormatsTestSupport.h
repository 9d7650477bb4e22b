/*
 * Lets a test run a command to its end and judge it by its text and exit code.
 */
#pragma once

#include "../common/AudioAssertions.h"
#include "../common/BundleUnderTest.h"
#include "../common/TestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>

// Runs a short command and gives back its output, standard error included.
inline juce::String outputOf (const juce::StringArray& command, int* exitCode = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    // Reading comes before waiting: a program that fills the output pipe would otherwise block and
    // never finish.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    if (exitCode != nullptr)
        *exitCode = (int) process.getExitCode();
    return output;
}
