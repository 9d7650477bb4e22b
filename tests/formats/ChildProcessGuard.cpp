/*
 * Starts a program with posix_spawnp, holds the write end of its input pipe, and polls waitpid to
 * learn of its end. Once the end is seen the process id is dropped, so later calls send no signal
 * to an id the system may have given to another process.
 */
#include "ChildProcessGuard.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

ChildProcessGuard::ChildProcessGuard (const juce::StringArray& command, const juce::File& log)
{
    int inputPipe[2] = { -1, -1 };
    if (pipe (inputPipe) != 0)
        return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, inputPipe[0], STDIN_FILENO);
    // The child must not keep the write end itself, or it would never see its input end.
    posix_spawn_file_actions_addclose (&actions, inputPipe[1]);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    std::vector<std::string> arguments;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    // argv points into the strings in arguments, which therefore stay unchanged until the spawn;
    // the null marks the end of the list.
    argv.push_back (nullptr);

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    close (inputPipe[0]);
    standardInput = inputPipe[1];
}

ChildProcessGuard::~ChildProcessGuard()
{
    // Asks first and kills only a program still there after three seconds.
    if (pid > 0 && ! signalAndWait (SIGTERM, 3000))
        signalAndWait (SIGKILL, 3000);

    if (standardInput >= 0)
        close (standardInput);
}

bool ChildProcessGuard::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        // A program ended by a signal reports as in a shell: SIGTERM, 15, gives 143.
        exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        pid = -1;
        return false;
    }

    return true;
}

bool ChildProcessGuard::signalAndWait (int signalNumber, int timeoutMilliseconds)
{
    if (! isRunning())
        return true;

    kill (pid, signalNumber);
    return waitUntil ([this] { return ! isRunning(); }, timeoutMilliseconds);
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // The condition is tried before the clock, so it gets one try even with a timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (20);
    }

    return true;
}
