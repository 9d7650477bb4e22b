#include "RingDelay.h"

#include <cstddef>

void RingDelay::reset (int newSize)
{
    size = newSize;
    buffer.assign ((std::size_t) newSize, 0.0f);
    writePos = 0;
}
