#include "RingDelay.h"

#include <cstddef>

void RingDelay::reset (int newSize)
{
    size = newSize;
    buffer.assign ((std::size_t) newSize, 0.0f);
    writePos = 0;
}

void RingDelay::write (float sample)
{
    buffer[(std::size_t) writePos] = sample;
    if (++writePos == size)
        writePos = 0;
}

float RingDelay::read (float delay) const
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
