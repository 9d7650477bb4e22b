#pragma once

#include <juce_core/juce_core.h>

namespace pedal
{
// A file written under a hidden temporary name beside its target and renamed over the target on
// commit, so that the target never holds a half-written file: a reader sees the old one or the
// new one. Uncommitted, the temporary file is deleted.
class ReplacingFile
{
public:
    explicit ReplacingFile (const juce::File& target);

    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getTemporaryFile() const { return temporary.getFile(); }

    // Fills the temporary file.
    juce::Result write (const juce::MemoryBlock& bytes);

    // Renames the temporary file over the target.
    juce::Result commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
};
} // namespace pedal
