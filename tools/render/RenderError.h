#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace pedal
{
// Exit statuses by kind of failure, so that scripts can tell a typing mistake from a missing file.
enum class ExitCode
{
    success = 0,
    failure = 1,
    usage = 2,
    input = 3,
    plugin = 4,
    output = 5,
    interrupted = 130
};

// A failure the user can act on. The message is one line, without the program's name.
class RenderError : public std::runtime_error
{
public:
    RenderError (ExitCode code, const juce::String& message)
        : std::runtime_error (message.toStdString()), exitCode (code)
    {
    }

    const ExitCode exitCode;
};

inline juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace pedal
