#pragma once

#include "pedal/dsp/simd/Lanes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pedal
{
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
    float read (float delay) const { return readBehind (writePosition, delay); }

    // What read (delay) will give after each of the next numSamples writes, into out: for a delay
    // longer than numSamples + 1, so that none of the reads reaches a sample those writes will
    // write. The linear interpolation's reads run four at a time in lanes where none of the four
    // reaches across the line's end, through read()'s operations in its order.
    void readAhead (float delay, int numSamples, float* out) const
    {
        int i = 0;
        if constexpr (interpolation == DelayInterpolation::linear)
        {
            const IntQuad laneOffsets = IntQuad::of (0, 1, 2, 3);
            for (; i + 4 <= numSamples; i += 4)
            {
                const IntQuad writes = (writePosition + i) + laneOffsets;
                const IntQuad wrappedWrites = writes - select (writes > size - 1, size, 0);
                const auto lanes = lanePositions (FloatQuad::convertedFrom (wrappedWrites), delay, size);
                if (! lanes.clearOfEnds)
                {
                    for (int lane = 0; lane < 4; ++lane)
                        out[i + lane] = readBehind (wrapped (writePosition + i + lane), delay);
                    continue;
                }

                // Each lane's two samples, y0 and y1; a straight line reads no others.
                alignas (16) std::int32_t indices[4];
                lanes.index.store (indices);
                const float* const samples = buffer.data();
                const auto [y0, y1] = FloatQuad::gatherPairs ({ samples + indices[0], samples + indices[1], samples + indices[2], samples + indices[3] });
                interpolate (y0, y0, y1, y1, lanes.fraction).store (out + i);
            }
        }
        for (; i < numSamples; ++i)
            out[i] = readBehind (wrapped (writePosition + i), delay);
    }

    // Four reads at once, the k-th from lines[k] at delays[k], each as read() gives it. The lines
    // must be written in step, with the same size and write position (one line may appear more
    // than once). The cubic's reads that all lie clear of the lines' ends run in four lanes,
    // through read()'s operations in its order.
    static std::array<float, 4> readFour (const std::array<const DelayLine*, 4>& lines, const std::array<float, 4>& delays)
    {
        if constexpr (interpolation == DelayInterpolation::catmullRom)
        {
            const DelayLine& first = *lines[0];
            const auto lanes = lanePositions ((float) first.writePosition, FloatQuad::load (delays.data()), first.size);
            if (lanes.clearOfEnds)
            {
                // Each lane's four samples, yMinus1 to y2, loaded as a row and turned into columns.
                alignas (16) std::int32_t indices[4];
                lanes.index.store (indices);
                FloatQuad yMinus1 = FloatQuad::load (lines[0]->buffer.data() + indices[0] - 1);
                FloatQuad y0 = FloatQuad::load (lines[1]->buffer.data() + indices[1] - 1);
                FloatQuad y1 = FloatQuad::load (lines[2]->buffer.data() + indices[2] - 1);
                FloatQuad y2 = FloatQuad::load (lines[3]->buffer.data() + indices[3] - 1);
                FloatQuad::transpose (yMinus1, y0, y1, y2);

                std::array<float, 4> heard;
                interpolate (yMinus1, y0, y1, y2, lanes.fraction).store (heard.data());
                return heard;
            }
        }
        return { lines[0]->read (delays[0]), lines[1]->read (delays[1]), lines[2]->read (delays[2]), lines[3]->read (delays[3]) };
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
    // How many samples an interpolated read takes behind and ahead of the sample below its
    // position.
    static constexpr int reachBehind = interpolation == DelayInterpolation::catmullRom ? 1 : 0;
    static constexpr int reachAhead = interpolation == DelayInterpolation::catmullRom ? 2 : 1;

    // Four interpolated reads' positions, one per lane, as readBehind works them out from the
    // write positions and delays: the sample below each position, the fraction beyond it, and
    // whether every lane's samples lie clear of the line's ends.
    struct LanePositions
    {
        IntQuad index;
        FloatQuad fraction;
        bool clearOfEnds;
    };

    static LanePositions lanePositions (FloatQuad writePositions, FloatQuad delays, int size)
    {
        const FloatQuad unwrapped = writePositions - delays;
        const FloatQuad position = select (unwrapped < 0.0f, unwrapped + (float) size, unwrapped);
        const IntQuad index = IntQuad::convertedFrom (position);
        const bool clearOfEnds = ((index > reachBehind - 1) & (index < size - reachAhead)).all();
        return { index, position - FloatQuad::convertedFrom (index), clearOfEnds };
    }

    // read() as if the next write were at `position`.
    float readBehind (int position, float delay) const
    {
        if constexpr (interpolation == DelayInterpolation::none)
        {
            int index = position - (int) delay;
            if (index < 0)
                index += size;
            return buffer[(std::size_t) index];
        }
        else
        {
            float behind = (float) position - delay;
            while (behind < 0.0f)
                behind += (float) size;

            const int index = (int) behind;
            const float fraction = behind - (float) index;

            // Most reads lie clear of the line's ends and take their samples as they are; only
            // those that reach across an end wrap each sample.
            if (index >= reachBehind && index + reachAhead < size)
            {
                const float* const samples = buffer.data() + index;
                return interpolate (samples[-reachBehind], samples[0], samples[1], samples[reachAhead], fraction);
            }

            return interpolate (at (index - reachBehind), at (index), at (index + 1), at (index + reachAhead), fraction);
        }
    }

    // A write position taken round the line once.
    int wrapped (int position) const noexcept { return position >= size ? position - size : position; }

    // The value `fraction` of the way from y0 to y1; yMinus1 and y2 are the samples either side,
    // which only the cubic reads. Sample is a float, or a FloatQuad for four reads at once.
    template <typename Sample>
    static Sample interpolate ([[maybe_unused]] Sample yMinus1, Sample y0, Sample y1, [[maybe_unused]] Sample y2, Sample fraction)
    {
        if constexpr (interpolation == DelayInterpolation::linear)
        {
            return y0 + (y1 - y0) * fraction;
        }
        else
        {
            const Sample a3 = 1.5f * (y0 - y1) + 0.5f * (y2 - yMinus1);
            const Sample a2 = yMinus1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const Sample a1 = 0.5f * (y1 - yMinus1);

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
} // namespace pedal
