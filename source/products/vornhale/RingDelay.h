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

    void write (float sample);

    // Catmull-Rom interpolated read `delay` samples behind the next write position.
    float read (float delay) const;
};
