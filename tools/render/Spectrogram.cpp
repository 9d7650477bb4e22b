/*
 * Computes one windowed FFT per hop and channel, adds up the channels' power bin by bin and stores
 * it as decibels, one frame after another. The window and work buffers are made once and reused,
 * so the power must be cleared for each frame.
 */
#include "Spectrogram.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace pedal
{
float Spectrogram::loudest() const
{
    // An empty range has no largest element to dereference.
    return decibels.empty() ? 0.0f : *std::max_element (decibels.begin(), decibels.end());
}

Spectrogram computeSpectrogram (const std::vector<const float*>& channels, int numSamples, double sampleRate,
                                int fftOrder, int hop)
{
    const auto size = 1 << fftOrder;

    std::vector<float> window ((std::size_t) size);
    for (int i = 0; i < size; ++i)
        window[(std::size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / size));

    Spectrogram result;
    // Only the lower half is kept, without the Nyquist bin, since a real signal's upper half
    // mirrors it. Order 10 at 48 kHz gives 512 bins, 46.875 Hz apart.
    result.numBins = size / 2;
    result.binHz = sampleRate / size;
    // 1000 samples with a hop of 256 give 4 frames; an empty signal still gives one.
    result.numFrames = std::max (1, 1 + (numSamples - 1) / hop);
    result.decibels.resize ((std::size_t) (result.numFrames * result.numBins));

    const juce::dsp::FFT fft (fftOrder);
    std::vector<std::complex<float>> frame ((std::size_t) size), spectrum ((std::size_t) size);
    std::vector<double> power ((std::size_t) result.numBins);

    for (int index = 0; index < result.numFrames; ++index)
    {
        // Frames are centred on their hop position, so the first one sees the very start.
        const auto first = index * hop - size / 2;
        std::fill (power.begin(), power.end(), 0.0);

        for (const auto* channel : channels)
        {
            for (int i = 0; i < size; ++i)
            {
                const auto at = first + i;
                // Positions outside the signal count as silence.
                const auto sample = at >= 0 && at < numSamples ? channel[at] : 0.0f;
                frame[(std::size_t) i] = { sample * window[(std::size_t) i], 0.0f };
            }

            fft.perform (frame.data(), spectrum.data(), false);

            for (int bin = 0; bin < result.numBins; ++bin)
                power[(std::size_t) bin] += std::norm (spectrum[(std::size_t) bin]);
        }

        // The small offset avoids the logarithm of zero and puts silence at -120 dB.
        for (int bin = 0; bin < result.numBins; ++bin)
            result.decibels[(std::size_t) (index * result.numBins + bin)] = (float) (10.0 * std::log10 (power[(std::size_t) bin] + 1.0e-12));
    }

    return result;
}
} // namespace pedal
