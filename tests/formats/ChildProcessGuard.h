#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// A program the test starts and owns: it is stopped when the guard goes, also when the test fails
// on its way. Its standard input stays open until then (some programs end at its end), and its
// output goes to a log file the test can read.
class ChildProcessGuard
{
public:
    ChildProcessGuard (const juce::StringArray& command, const juce::File& log);
    ~ChildProcessGuard();

    bool isRunning();
    bool started() const noexcept { return pid > 0; }

    // Sends the signal and waits up to the given time for the program to end; true when it did.
    bool signalAndWait (int signalNumber, int timeoutMilliseconds);

    // The exit status once ended by signalAndWait, or -1.
    int getExitStatus() const noexcept { return exitStatus; }

    ChildProcessGuard (const ChildProcessGuard&) = delete;
    ChildProcessGuard& operator= (const ChildProcessGuard&) = delete;

private:
    pid_t pid = -1;
    int standardInput = -1;
    int exitStatus = -1;
};

// Waits until the condition holds or the time is up; true when it held.
bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds);
