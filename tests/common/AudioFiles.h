/*
 * Writes a buffer to an audio file and decodes a file back into a buffer, using JUCE's basic
 * formats.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

// Audio files as the tests write them for a program to read, and read what it wrote.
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

    // FileOutputStream opens an existing file at its end, so old contents would stay in front of
    // the new audio.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFileName();
    // Once made, the writer owns the stream and deletes it; if none is made, the unique_ptr still
    // does. The release therefore has to follow the check.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

inline DecodedAudio readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    DecodedAudio decoded;
    // A file that is missing or in no known format gives no channels, no samples and a rate of 0,
    // and the caller has to look for that.
    if (reader == nullptr)
        return decoded;

    decoded.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&decoded.samples, 0, decoded.samples.getNumSamples(), 0, true, true);
    decoded.sampleRate = reader->sampleRate;
    decoded.bitsPerSample = reader->bitsPerSample;
    decoded.floatingPoint = reader->usesFloatingPointData;
    return decoded;
}
