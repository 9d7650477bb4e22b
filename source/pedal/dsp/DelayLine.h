#pragma once

#include "pedal/dsp/simd/Sse2.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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
    float read (float delay) const { return readBehind (writePosition, delay); }

    // What read (delay) will give after each of the next numSamples writes, into out: for a delay
    // longer than numSamples + 1, so that none of the reads reaches a sample those writes will
    // write. The linear interpolation's reads run four at a time in SSE2 lanes where none of the
    // four reaches across the line's end, through read()'s operations in its order.
    void readAhead (float delay, int numSamples, float* out) const
    {
        int i = 0;
#if PEDAL_HAS_SSE2
        if constexpr (interpolation == DelayInterpolation::linear)
        {
            const __m128i laneOffsets = _mm_setr_epi32 (0, 1, 2, 3);
            for (; i + 4 <= numSamples; i += 4)
            {
                const __m128i writes = _mm_add_epi32 (_mm_set1_epi32 (writePosition + i), laneOffsets);
                const __m128i wrappedWrites = _mm_sub_epi32 (writes, _mm_and_si128 (_mm_cmpgt_epi32 (writes, _mm_set1_epi32 (size - 1)),
                                                                                     _mm_set1_epi32 (size)));
                const auto lanes = lanePositions (_mm_cvtepi32_ps (wrappedWrites), _mm_set1_ps (delay), size);
                if (! lanes.clearOfEnds)
                {
                    for (int lane = 0; lane < 4; ++lane)
                        out[i + lane] = readBehind (wrapped (writePosition + i + lane), delay);
                    continue;
                }

                alignas (16) std::int32_t indices[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (indices), lanes.index);

                // Each lane's two samples, y0 and y1, side by side, then gathered into columns.
                const auto pairAt = [this] (std::int32_t at) {
                    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (buffer.data() + at)));
                };
                const __m128 lanes01 = _mm_movelh_ps (pairAt (indices[0]), pairAt (indices[1]));
                const __m128 lanes23 = _mm_movelh_ps (pairAt (indices[2]), pairAt (indices[3]));
                const __m128 y0 = _mm_shuffle_ps (lanes01, lanes23, _MM_SHUFFLE (2, 0, 2, 0));
                const __m128 y1 = _mm_shuffle_ps (lanes01, lanes23, _MM_SHUFFLE (3, 1, 3, 1));

                _mm_storeu_ps (out + i, _mm_add_ps (y0, _mm_mul_ps (_mm_sub_ps (y1, y0), lanes.fraction)));
            }
        }
#endif
        for (; i < numSamples; ++i)
            out[i] = readBehind (wrapped (writePosition + i), delay);
    }

    // Four reads at once, the k-th from lines[k] at delays[k], each as read() gives it. The lines
    // must be written in step, with the same size and write position (one line may appear more
    // than once). With SSE2, the cubic's reads that all lie clear of the lines' ends run in the
    // four lanes of one register, through read()'s operations in its order.
    static std::array<float, 4> readFour (const std::array<const DelayLine*, 4>& lines, const std::array<float, 4>& delays)
    {
#if PEDAL_HAS_SSE2
        if constexpr (interpolation == DelayInterpolation::catmullRom)
        {
            const DelayLine& first = *lines[0];
            const auto lanes = lanePositions (_mm_set1_ps ((float) first.writePosition), _mm_loadu_ps (delays.data()), first.size);
            if (lanes.clearOfEnds)
            {
                alignas (16) std::int32_t indices[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (indices), lanes.index);

                // Each lane's four samples, yMinus1 to y2, loaded as a row and turned into columns.
                __m128 yMinus1 = _mm_loadu_ps (lines[0]->buffer.data() + indices[0] - 1);
                __m128 y0 = _mm_loadu_ps (lines[1]->buffer.data() + indices[1] - 1);
                __m128 y1 = _mm_loadu_ps (lines[2]->buffer.data() + indices[2] - 1);
                __m128 y2 = _mm_loadu_ps (lines[3]->buffer.data() + indices[3] - 1);
                _MM_TRANSPOSE4_PS (yMinus1, y0, y1, y2);

                const auto times = [] (float a, __m128 b) { return _mm_mul_ps (_mm_set1_ps (a), b); };
                const __m128 a3 = _mm_add_ps (times (1.5f, _mm_sub_ps (y0, y1)), times (0.5f, _mm_sub_ps (y2, yMinus1)));
                const __m128 a2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (yMinus1, times (2.5f, y0)), times (2.0f, y1)), times (0.5f, y2));
                const __m128 a1 = times (0.5f, _mm_sub_ps (y1, yMinus1));
                const __m128 fraction = lanes.fraction;
                const __m128 cubic = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (a3, fraction), a2), fraction), a1), fraction), y0);

                std::array<float, 4> heard;
                _mm_storeu_ps (heard.data(), cubic);
                return heard;
            }
        }
#endif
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

#if PEDAL_HAS_SSE2
    // Four interpolated reads' positions, one per lane, as readBehind works them out from the
    // write positions and delays: the sample below each position, the fraction beyond it, and
    // whether every lane's samples lie clear of the line's ends.
    struct LanePositions
    {
        __m128i index;
        __m128 fraction;
        bool clearOfEnds;
    };

    static LanePositions lanePositions (__m128 writePositions, __m128 delays, int size)
    {
        const __m128 unwrapped = _mm_sub_ps (writePositions, delays);
        const __m128 behindStart = _mm_cmplt_ps (unwrapped, _mm_setzero_ps());
        const __m128 position = _mm_or_ps (_mm_and_ps (behindStart, _mm_add_ps (unwrapped, _mm_set1_ps ((float) size))),
                                           _mm_andnot_ps (behindStart, unwrapped));
        const __m128i index = _mm_cvttps_epi32 (position);

        const __m128i clearOfStart = _mm_cmpgt_epi32 (index, _mm_set1_epi32 (reachBehind - 1));
        const __m128i clearOfEnd = _mm_cmplt_epi32 (index, _mm_set1_epi32 (size - reachAhead));
        return { index, _mm_sub_ps (position, _mm_cvtepi32_ps (index)),
                 _mm_movemask_ps (_mm_castsi128_ps (_mm_and_si128 (clearOfStart, clearOfEnd))) == 0xf };
    }
#endif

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
