/*
 * Sizes and silences the ring; reset must come before write, which indexes buffer unchecked.
 */
#include "RingDelay.h"

#include <algorithm>
#include <cstddef>

void RingDelay::reset (int newSize)
{
    size = newSize;
    buffer.assign ((std::size_t) newSize, 0.0f);
    writePos = 0;
}

void RingDelay::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
}
