#include "Spectrogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

float Spectrogram::loudest() const
{
    return decibels.empty() ? 0.0f : *std::max_element (decibels.begin(), decibels.end());
}

void fourierTransform (std::vector<std::complex<float>>& data)
{
    const auto size = data.size();

    for (std::size_t i = 1, j = 0; i < size; ++i)
    {
        auto bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (std::size_t length = 2; length <= size; length <<= 1)
    {
        const auto angle = -2.0 * std::numbers::pi / (double) length;
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (std::size_t start = 0; start < size; start += length)
        {
            std::complex<double> twiddle (1.0, 0.0);

            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * std::complex<float> (twiddle);
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

Spectrogram computeSpectrogram (const std::vector<const float*>& channels, int numSamples, double sampleRate,
                                int fftOrder, int hop)
{
    const auto size = 1 << fftOrder;

    std::vector<float> window ((std::size_t) size);
    for (int i = 0; i < size; ++i)
        window[(std::size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / size));

    Spectrogram result;
    result.numBins = size / 2;
    result.binHz = sampleRate / size;
    result.numFrames = std::max (1, 1 + (numSamples - 1) / hop);
    result.decibels.resize ((std::size_t) (result.numFrames * result.numBins));

    std::vector<std::complex<float>> frame ((std::size_t) size);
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
                const auto sample = at >= 0 && at < numSamples ? channel[at] : 0.0f;
                frame[(std::size_t) i] = { sample * window[(std::size_t) i], 0.0f };
            }

            fourierTransform (frame);

            for (int bin = 0; bin < result.numBins; ++bin)
                power[(std::size_t) bin] += std::norm (frame[(std::size_t) bin]);
        }

        for (int bin = 0; bin < result.numBins; ++bin)
            result.decibels[(std::size_t) (index * result.numBins + bin)] = (float) (10.0 * std::log10 (power[(std::size_t) bin] + 1.0e-12));
    }

    return result;
}
