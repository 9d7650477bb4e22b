/*
 * Opens and checks the audio files that go in and writes the WAV files that come out, turning each
 * failure into a RenderError whose exit code tells input from output. On the way out,
 * writeWavFile() shows the order the other functions need: a PendingFile supplies a temporary
 * name, createWavWriter() opens it, writeAudio() fills it, the writer is destroyed, and commit()
 * puts the result in place.
 */
#include "AudioFiles.h"

#include "RenderError.h"

#include <filesystem>

namespace pedal
{
namespace
{
// Never returns, so the checks that call it need no else branch or return after it.
[[noreturn]] void inputError (const juce::File& file, const juce::String& problem)
{
    throw RenderError (ExitCode::input, "the input " + quoted (file) + " " + problem);
}

[[noreturn]] void outputError (const juce::File& file, const juce::String& problem)
{
    throw RenderError (ExitCode::output, "cannot write " + quoted (file) + ": " + problem);
}

// Comparing paths misses a link to the same file, so the file system is asked as well.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    // An output that does not exist yet cannot be compared; with `error` passed in, that counts as
    // "not the same" instead of throwing.
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}
} // namespace

AudioInput::AudioInput (const juce::File& file)
{
    // Comes before the existence test, which a folder would also fail, but with a misleading
    // message.
    if (file.isDirectory())
        inputError (file, "is a folder, not an audio file");

    if (! file.existsAsFile())
        inputError (file, "does not exist");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        inputError (file, "cannot be read: " + stream->getStatus().getErrorMessage());

    formats.registerBasicFormats();
    // The manager takes over the stream and tries the registered formats; it gives null when none
    // of them recognises the content.
    reader.reset (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        inputError (file, "is not a WAV, AIFF or FLAC file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        inputError (file, "has " + juce::String (reader->numChannels) + " channels; only mono and stereo files can be rendered");

    if (reader->sampleRate <= 0.0)
        inputError (file, "has no valid sample rate");
}

juce::AudioBuffer<float> AudioInput::readAll()
{
    juce::AudioBuffer<float> audio (getNumChannels(), (int) getLengthInSamples());
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

void checkOutputTarget (const juce::File& target, const juce::File& input, bool force)
{
    // Comes first and ignores `force`, so that --force can never replace the input with its own
    // render.
    if (isSameFile (target, input))
        throw RenderError (ExitCode::output, "the output " + quoted (target) + " is the input; choose another name");

    if (target.isDirectory())
        outputError (target, "it is a folder");

    // A missing folder is an error; it is not created.
    if (! target.getParentDirectory().isDirectory())
        outputError (target, "its folder does not exist");

    if (target.exists() && ! force)
        throw RenderError (ExitCode::output, quoted (target) + " already exists; use --force to replace it");
}

// Turns the Result into an exception that names the target, since the user never chose the
// temporary name.
void PendingFile::commit()
{
    if (const auto result = file.commit(); result.failed())
        outputError (file.getTarget(), result.getErrorMessage());
}

int bitsPerSample (SampleFormat format)
{
    switch (format)
    {
        case SampleFormat::int16:   return 16;
        case SampleFormat::int24:   return 24;
        case SampleFormat::float32: return 32;
    }

    // Reached only by a value that is none of the enumerators.
    return 24;
}

std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, double sampleRate,
                                                          int numChannels, SampleFormat format)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        outputError (file, stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    // The writer takes the stream only on success. After a null return the unique_ptr still owns
    // it and closes it as the error is thrown.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample (format), {}, 0));

    if (writer == nullptr)
        outputError (file, "WAV cannot hold " + juce::String (sampleRate) + " Hz audio at " + juce::String (bitsPerSample (format)) + " bits");

    // The writer owns the stream from here on.
    stream.release();
    return writer;
}

void writeAudio (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio, int startSample, int numSamples,
                 const juce::File& target)
{
    if (! writer.writeFromAudioSampleBuffer (audio, startSample, numSamples))
        outputError (target, "the disk refused the data");
}

void writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format)
{
    PendingFile pending (target);
    {
        // Destroying the writer completes the WAV header and closes the file, so its scope must
        // end before commit() renames the file.
        const auto writer = createWavWriter (pending.getTemporaryFile(), sampleRate, audio.getNumChannels(), format);
        writeAudio (*writer, audio, 0, audio.getNumSamples(), target);
    }
    pending.commit();
}

void PendingFile::write (const juce::MemoryBlock& bytes)
{
    if (const auto result = file.write (bytes); result.failed())
        outputError (file.getTarget(), result.getErrorMessage());
}
} // namespace pedal
