#pragma once

#include "CommandLine.h"
#include "ReplacingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace pedal
{
// An input file opened for reading, checked for what the renderer can take: a WAV, AIFF or FLAC
// file with one or two channels. Throws RenderError (input) saying what is wrong.
class AudioInput
{
public:
    explicit AudioInput (const juce::File& file);

    juce::AudioFormatReader& getReader() { return *reader; }
    int getNumChannels() const { return (int) reader->numChannels; }
    double getSampleRate() const { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const { return reader->lengthInSamples; }

    juce::AudioBuffer<float> readAll();

private:
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// Throws RenderError when `target` may not be written: it is the input, it is a folder, its
// folder is missing, or it exists and `force` is not set.
void checkOutputTarget (const juce::File& target, const juce::File& input, bool force);

// A ReplacingFile (written beside its target, renamed over it on commit) whose failures end the
// render: they throw RenderError (output) naming the target.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target) : file (target) {}

    const juce::File& getTemporaryFile() const { return file.getTemporaryFile(); }

    void write (const juce::MemoryBlock& bytes);
    void commit();

private:
    ReplacingFile file;
};

int bitsPerSample (SampleFormat format);

// Throws RenderError (output) when the file cannot be opened for writing.
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, double sampleRate,
                                                          int numChannels, SampleFormat format);

// Throws RenderError (output) naming `target` when the writer fails.
void writeAudio (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio, int startSample, int numSamples,
                 const juce::File& target);

// A whole-file write through a PendingFile; it replaces the target.
void writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format);
} // namespace pedal
