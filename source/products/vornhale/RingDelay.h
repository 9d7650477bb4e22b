#pragma once

#include <cstddef>
#include <vector>

// A circular delay read at a fractional, moving position, which is what gives a rotating
// element its Doppler shift.
struct RingDelay
{
    std::vector<float> buffer;
    int size = 0;
    int writePos = 0;

    void reset (int newSize);

    // Silence throughout, without changing the size.
    void clear();

    void write (float sample);

    // Catmull-Rom interpolated read `delay` samples behind the next write position.
    float read (float delay) const;
};

// Inline: the rotary stage reads four times per sample.
inline void RingDelay::write (float sample)
{
    buffer[(std::size_t) writePos] = sample;
    if (++writePos == size)
        writePos = 0;
}

inline float RingDelay::read (float delay) const
{
    float position = (float) writePos - delay;
    while (position < 0.0f)
        position += (float) size;

    const int index = (int) position;
    const float fraction = position - (float) index;

    const auto wrapped = [this] (int i) {
        if (i < 0)
            return i + size;
        return i >= size ? i - size : i;
    };

    const float yMinus1 = buffer[(std::size_t) wrapped (index - 1)];
    const float y0 = buffer[(std::size_t) wrapped (index)];
    const float y1 = buffer[(std::size_t) wrapped (index + 1)];
    const float y2 = buffer[(std::size_t) wrapped (index + 2)];

    const float a3 = 1.5f * (y0 - y1) + 0.5f * (y2 - yMinus1);
    const float a2 = yMinus1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float a1 = 0.5f * (y1 - yMinus1);

    return ((a3 * fraction + a2) * fraction + a1) * fraction + y0;
}
