/*
 * Reports each disk failure as a juce::Result and leaves stopping to the caller: commit() does not
 * check that the temporary file was filled, so call it only after a write that succeeded.
 */
#include "ReplacingFile.h"

#include <filesystem>

namespace pedal
{
ReplacingFile::ReplacingFile (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

juce::Result ReplacingFile::write (const juce::MemoryBlock& bytes)
{
    if (! getTemporaryFile().replaceWithData (bytes.getData(), bytes.getSize()))
        return juce::Result::fail ("the disk refused the data");

    return juce::Result::ok();
}

juce::Result ReplacingFile::commit()
{
    // std::filesystem's rename replaces the target in one step where the system allows it.
    std::error_code error;
    // With an error_code argument the rename reports failure in `error` instead of throwing.
    std::filesystem::rename (getTemporaryFile().getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);

    if (error)
        return juce::Result::fail (error.message());

    return juce::Result::ok();
}
} // namespace pedal
