#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// How a delay line reads between its samples.
enum class DelayInterpolation
{
    none,        // whole samples only
    linear,      // a straight line between the two nearest samples
    catmullRom   // the Catmull-Rom cubic through the four nearest, for a delay that moves smoothly
};

// A circular delay line: samples go in at the write position, which then moves on, and are read
// back a number of samples behind the next write. Sized before use; writing and reading allocate
// nothing.
template <DelayInterpolation interpolation>
class DelayLine
{
public:
    // Obtains the line and fills it with silence.
    void setSize (int newSize)
    {
        buffer.assign ((std::size_t) newSize, 0.0f);
        size = newSize;
        writePosition = 0;
    }

    // Silence throughout, at the same size.
    void clear()
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePosition = 0;
    }

    int getSize() const noexcept { return size; }
    int getWritePosition() const noexcept { return writePosition; }

    void write (float sample)
    {
        buffer[(std::size_t) writePosition] = sample;
        if (++writePosition == size)
            writePosition = 0;
    }

    // The sample `delay` samples behind the next write, so that a delay of 1 is the sample written
    // last; between samples as the interpolation reads. A whole delay must lie in 1 to the size; a
    // fractional one behind the write by up to the size, less the interpolation's reach.
    float read (float delay) const
    {
        if constexpr (interpolation == DelayInterpolation::none)
        {
            int index = writePosition - (int) delay;
            if (index < 0)
                index += size;
            return buffer[(std::size_t) index];
        }
        else
        {
            float position = (float) writePosition - delay;
            while (position < 0.0f)
                position += (float) size;

            const int index = (int) position;
            const float fraction = position - (float) index;

            // Most reads lie clear of the line's ends and take their samples as they are; only
            // those that reach across an end wrap each sample.
            constexpr int reachBehind = interpolation == DelayInterpolation::linear ? 0 : 1;
            constexpr int reachAhead = interpolation == DelayInterpolation::linear ? 1 : 2;

            if (index >= reachBehind && index + reachAhead < size)
            {
                const float* const samples = buffer.data() + index;
                return interpolate (samples[-reachBehind], samples[0], samples[1], samples[reachAhead], fraction);
            }

            return interpolate (at (index - reachBehind), at (index), at (index + 1), at (index + reachAhead), fraction);
        }
    }

    // Hands the last `count` samples written, in at most two runs (the line may have wrapped
    // between them), to process (float* samples, int numSamples) to change them in place.
    template <typename Process>
    void processLastWritten (int count, Process&& process)
    {
        const int first = writePosition - count < 0 ? writePosition - count + size : writePosition - count;
        const int beforeEnd = std::min (count, size - first);
        process (buffer.data() + first, beforeEnd);
        process (buffer.data(), count - beforeEnd);
    }

    const std::vector<float>& getSamples() const noexcept { return buffer; }

private:
    // The value `fraction` of the way from y0 to y1; yMinus1 and y2 are the samples either side,
    // which only the cubic reads.
    static float interpolate ([[maybe_unused]] float yMinus1, float y0, float y1, [[maybe_unused]] float y2, float fraction)
    {
        if constexpr (interpolation == DelayInterpolation::linear)
        {
            return y0 + (y1 - y0) * fraction;
        }
        else
        {
            const float a3 = 1.5f * (y0 - y1) + 0.5f * (y2 - yMinus1);
            const float a2 = yMinus1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const float a1 = 0.5f * (y1 - yMinus1);

            return ((a3 * fraction + a2) * fraction + a1) * fraction + y0;
        }
    }

    // A sample by its index, taken round the line once in either direction.
    float at (int index) const
    {
        if (index < 0)
            index += size;
        else if (index >= size)
            index -= size;
        return buffer[(std::size_t) index];
    }

    std::vector<float> buffer;
    int size = 0;
    int writePosition = 0;
};
